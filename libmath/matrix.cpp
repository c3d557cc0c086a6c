// XMatrix routines too large to inline: cofactor determinant and inverse,
// and text input and output.
#include "libmath/matrix.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace
{
    // Determinant of the 3x3 minor that drops column `col` (index / 4) and
    // row `row` (index % 4); the nine remaining elements in increasing index
    // order are n[0..8].
    float MinorDeterminant(const float* m, int col, int row)
    {
        float n[9];
        int k = 0;
        for (int i = 0; i < 16; ++i)
            if (i / 4 != col && i % 4 != row)
                n[k++] = m[i];
        return n[0] * (n[4] * n[8] - n[7] * n[5]) - n[1] * (n[3] * n[8] - n[6] * n[5]) +
               n[2] * (n[3] * n[7] - n[6] * n[4]);
    }

    // Below this the matrix counts as singular. The comparison is made in
    // double, so a determinant of exactly 0.0005 is still inverted.
    const double INVERSE_MIN_DETERMINANT = 0.0005;
}

float XMatrix::Determinant() const
{
    float d = 0.0f;
    float sign = 1.0f;
    for (int j = 0; j < 4; ++j)
    {
        d += sign * m[j] * MinorDeterminant(m, 0, j);
        sign = -sign;
    }
    return d;
}

bool XMatrix::Inverse(float out[16]) const
{
    const float d = Determinant();
    if (std::fabs(double(d)) < INVERSE_MIN_DETERMINANT)
        return false;

    // Adjugate over the determinant; built aside so that out may alias m.
    float inverse[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const float cofactor = MinorDeterminant(m, i, j);
            inverse[4 * j + i] = ((i + j) % 2 == 0 ? cofactor : -cofactor) / d;
        }
    for (int i = 0; i < 16; ++i)
        out[i] = inverse[i];
    return true;
}

std::ostream& operator<<(std::ostream& os, const XMatrix& mat)
{
    for (int k = 0; k < 4; ++k)
        os << mat.m[4 * k] << " " << mat.m[4 * k + 1] << " " << mat.m[4 * k + 2] << " " << mat.m[4 * k + 3] << "\n";
    return os;
}

std::istream& operator>>(std::istream& is, XMatrix& mat)
{
    float values[16];
    for (float& value : values)
        if (!(is >> value))
            return is;
    for (int i = 0; i < 16; ++i)
        mat.m[i] = values[i];
    return is;
}
