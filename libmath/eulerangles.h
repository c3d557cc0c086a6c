// XEulerAngles: an orientation as three angles in degrees (about X, Y and Z)
// and the order in which their rotations are composed.
//
// AsMatrix builds Rx(x), Ry(y), Rz(z) and multiplies them left to right in
// the order the name spells; because vectors are columns multiplied on the
// right, the last letter acts first (XYZ turns about Z, then Y, then X).
// Angles are neither wrapped nor clamped.
#pragma once

#include "libmath/matrix.h"

#include <cstdint>

// A fixed 32-bit type, so that any stored value, valid or not, is a value of
// the enumeration and reaches AsMatrix's check.
enum RotationOrder : int32_t
{
    XYZ = 0,
    XZY = 1,
    YXZ = 2,
    YZX = 3,
    ZXY = 4,
    ZYX = 5
};

class XEulerAngles
{
public:
    float x, y, z; // degrees
    RotationOrder order;

    explicit XEulerAngles(RotationOrder o = XYZ) : x(0.0f), y(0.0f), z(0.0f), order(o) {}

    void SetX(float degrees) { x = degrees; }
    void SetY(float degrees) { y = degrees; }
    void SetZ(float degrees) { z = degrees; }

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }

    // Writable angles, so a caller can add a turn in place.
    float& X() { return x; }
    float& Y() { return y; }
    float& Z() { return z; }

    // Asserts on an order outside XYZ ... ZYX (identity if execution goes on).
    XMatrix AsMatrix() const;
};
