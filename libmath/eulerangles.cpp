// Euler angles to a rotation matrix.
#include "libmath/eulerangles.h"

#include <cassert>

XMatrix XEulerAngles::AsMatrix() const
{
    XMatrix rx, ry, rz;
    rx.RotateX(x);
    ry.RotateY(y);
    rz.RotateZ(z);

    // Pointers to the three rotations above, placed in the order the order's name spells.
    const XMatrix* sequence[3];
    // clang-format off
    switch (order)
    {
    case XYZ: sequence[0] = &rx; sequence[1] = &ry; sequence[2] = &rz; break;
    case XZY: sequence[0] = &rx; sequence[1] = &rz; sequence[2] = &ry; break;
    case YXZ: sequence[0] = &ry; sequence[1] = &rx; sequence[2] = &rz; break;
    case YZX: sequence[0] = &ry; sequence[1] = &rz; sequence[2] = &rx; break;
    case ZXY: sequence[0] = &rz; sequence[1] = &rx; sequence[2] = &ry; break;
    case ZYX: sequence[0] = &rz; sequence[1] = &ry; sequence[2] = &rx; break;
    default:
        assert(0 && "[XEulerAngles::AsMatrix] Invalid rotation order!");
        return XMatrix();
    }
    // clang-format on

    XMatrix result;
    // Starting from identity and post-multiplying, ZYX for example gives Rz * Ry * Rx, so a vector
    // is turned about X first.
    for (const XMatrix* pRotation : sequence)
        result *= *pRotation;
    return result;
}
