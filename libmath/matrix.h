// XMatrix: the 4x4 single-precision transform of the math library.
//
// Sixteen floats in OpenGL's column-major layout: element (row r, column c)
// sits at m[4c + r], so the translation of an affine matrix is m[12..14].
// Vectors are columns multiplied on the right. The building operations
// (RotateX ... Translate) post-multiply, so the last one called acts first on
// a vector. Rotation angles are in degrees; positive angles are right-handed.
#pragma once

#include "libmath/vector.h"

#include <cmath>
#include <iosfwd>

class XMatrix
{
public:
    float m[16];

    XMatrix(); // identity

    XMatrix& operator*=(const XMatrix& b);     // this = this * b; b may be this
    XMatrix operator*(const XMatrix& b) const; // this * b
    XVector operator*(const XVector& v) const; // all four components, w included

    XMatrix& RotateX(float degrees);              // this = this * Rx
    XMatrix& RotateY(float degrees);              // this = this * Ry
    XMatrix& RotateZ(float degrees);              // this = this * Rz
    XMatrix& Scale(float sx, float sy, float sz); // this = this * S
    XMatrix& Scale(const XVector& v);
    XMatrix& Translate(float tx, float ty, float tz); // this = this * T
    XMatrix& Translate(const XVector& v);

    float Determinant() const;
    // Writes the inverse to out and returns true; returns false and leaves out
    // untouched when the determinant is too small. out may be this->m.
    bool Inverse(float out[16]) const;

private:
    // Identity with the rotation block of an axis rotation filled in from
    // (cos, sin); a, b are the two indices that take cos, s the one that takes
    // +sin and n the one that takes -sin.
    static XMatrix Rotation(float degrees, int a, int b, int s, int n);
};

// One line per column: m[4k] m[4k+1] m[4k+2] m[4k+3] "\n", in the stream's
// current float format.
std::ostream& operator<<(std::ostream& os, const XMatrix& mat);
// Reads sixteen whitespace-separated floats into m[0] ... m[15]. If any of
// them fails to read, the stream is failed and the matrix is left as it was.
std::istream& operator>>(std::istream& is, XMatrix& mat);

// ---------------------------------------------------------------------------

inline XMatrix::XMatrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

inline XMatrix XMatrix::operator*(const XMatrix& b) const
{
    XMatrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = m[row] * b.m[4 * c] + m[4 + row] * b.m[4 * c + 1] + m[8 + row] * b.m[4 * c + 2] +
                               m[12 + row] * b.m[4 * c + 3];
    return r;
}

inline XMatrix& XMatrix::operator*=(const XMatrix& b)
{
    // The product is formed from a copy, so b may be this matrix itself.
    *this = *this * b;
    return *this;
}

inline XVector XMatrix::operator*(const XVector& v) const
{
    // clang-format off
    return XVector(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                   m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                   m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                   m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    // clang-format on
}

inline XMatrix XMatrix::Rotation(float degrees, int a, int b, int s, int n)
{
    // pi/180 rounded to single precision; the product stays single, the
    // trigonometry is done in double and rounded once.
    const float t = degrees * 0.0174532924f;
    const float c = float(std::cos(double(t)));
    const float sn = float(std::sin(double(t)));
    XMatrix r;
    r.m[a] = c;
    r.m[b] = c;
    r.m[s] = sn;
    r.m[n] = -sn;
    return r;
}

inline XMatrix& XMatrix::RotateX(float degrees) { return *this *= Rotation(degrees, 5, 10, 6, 9); }
inline XMatrix& XMatrix::RotateY(float degrees) { return *this *= Rotation(degrees, 0, 10, 8, 2); }
inline XMatrix& XMatrix::RotateZ(float degrees) { return *this *= Rotation(degrees, 0, 5, 1, 4); }

inline XMatrix& XMatrix::Scale(float sx, float sy, float sz)
{
    XMatrix s;
    s.m[0] = sx;
    s.m[5] = sy;
    s.m[10] = sz;
    return *this *= s;
}

inline XMatrix& XMatrix::Scale(const XVector& v) { return Scale(v.x, v.y, v.z); }

inline XMatrix& XMatrix::Translate(float tx, float ty, float tz)
{
    XMatrix t;
    t.m[12] = tx;
    t.m[13] = ty;
    t.m[14] = tz;
    return *this *= t;
}

inline XMatrix& XMatrix::Translate(const XVector& v) { return Translate(v.x, v.y, v.z); }
