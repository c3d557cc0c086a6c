// XVector: the one point and direction type of the system.
//
// Four single-precision floats with a homogeneous w. Every operation that
// makes a new vector gives w = 1; compound operations and assignment change
// x, y, z only and keep the target's w; copy construction copies all four.
// Only the matrix-vector product reads and produces a full four-component
// value (see matrix.h).
#pragma once

#include <cmath>

class XVector
{
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    XVector() = default;
    XVector(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit XVector(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(1.0f) {}
    explicit XVector(const double* p) : x(float(p[0])), y(float(p[1])), z(float(p[2])), w(1.0f) {}
    XVector(const XVector& v) = default;

    // Assignment keeps this vector's w.
    XVector& operator=(const XVector& v)
    {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }

    void Set(float fx, float fy, float fz, float fw)
    {
        x = fx;
        y = fy;
        z = fz;
        w = fw;
    }

    XVector operator+(const XVector& v) const { return XVector(x + v.x, y + v.y, z + v.z, 1.0f); }
    XVector operator-(const XVector& v) const { return XVector(x - v.x, y - v.y, z - v.z, 1.0f); }
    XVector operator*(const float& s) const { return XVector(x * s, y * s, z * s, 1.0f); }
    XVector operator*(const double& s) const { return XVector(float(x * s), float(y * s), float(z * s), 1.0f); }
    XVector operator/(const float& s) const { return XVector(x / s, y / s, z / s, 1.0f); }

    XVector& operator+=(const XVector& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }

    XVector& operator/=(const float& s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Scales to unit length and sets w = 1. A zero vector gives non-finite
    // components; callers that can meet one check first.
    XVector& Normalise()
    {
        const float r = float(1.0 / double(Length(*this)));
        x *= r;
        y *= r;
        z *= r;
        w = 1.0f;
        return *this;
    }

    friend float Dot(const XVector& a, const XVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    friend XVector Cross(const XVector& a, const XVector& b)
    {
        return XVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f);
    }

    friend float Length(const XVector& a)
    {
        const float sum = a.x * a.x + a.y * a.y + a.z * a.z;
        return std::sqrt(sum);
    }
};

// Declared again at namespace scope so that ordinary lookup finds them too
// (qualified calls, taking their address), not only argument-dependent lookup.
float Dot(const XVector& a, const XVector& b);
XVector Cross(const XVector& a, const XVector& b);
float Length(const XVector& a);

inline XVector operator*(const float& s, const XVector& v) { return XVector(s * v.x, s * v.y, s * v.z, 1.0f); }

// A normalised copy.
inline XVector Normalise(XVector v) { return v.Normalise(); }

// Whether two points are the very same position: x, y and z equal, w aside.
inline bool SamePosition(const XVector& a, const XVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
