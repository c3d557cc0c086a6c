// XMatrix: layout, products, building operations, determinant, inverse and
// text input and output.
#include "libmath/matrix.h"

#include "points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace testkit;

namespace
{
    // Tolerance for results that pass through sine and cosine.
    const float EPS = 1e-6f;

    // Checks only as many elements as are listed, and the default eps of 0 demands exact values.
    void ExpectElements(const float* m, std::initializer_list<float> expected, float eps = 0.0f)
    {
        int i = 0;
        for (float e : expected)
        {
            EXPECT_NEAR(m[i], e, eps) << "element " << i;
            ++i;
        }
    }

    // Column-major from rows, as written on paper.
    XMatrix FromRows(std::initializer_list<std::initializer_list<float>> rows)
    {
        // Starts from identity, so any entry the rows leave out keeps its identity value. Entry
        // (r, c) is stored at m[4c + r]; for example, row 0's last value lands at m[12].
        XMatrix mat;
        int r = 0;
        for (const auto& row : rows)
        {
            int c = 0;
            for (float value : row)
                mat.m[4 * c++ + r] = value;
            ++r;
        }
        return mat;
    }
}

TEST(XMatrix, DefaultIsIdentity)
{
    const XMatrix id;
    ExpectElements(id.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_PRED_FORMAT2(SamePoint, id * XVector(1, 2, 3, 1), XVector(1, 2, 3, 1));
    // The identity's determinant must be exactly 1.
    EXPECT_EQ(id.Determinant(), 1.0f);
}

TEST(XMatrix, TranslationSitsInLastColumnAndSkipsDirections)
{
    XMatrix t;
    XMatrix& self = t.Translate(1, 2, 3);
    EXPECT_EQ(&self, &t);
    ExpectElements(t.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    // The translation lives in m[12], m[13] and m[14], so a point with w 1 moves while a direction
    // with w 0 does not.
    EXPECT_PRED_FORMAT2(SamePoint, t * XVector(0, 0, 0, 1), XVector(1, 2, 3, 1));
    EXPECT_PRED_FORMAT2(SamePoint, t * XVector(0, 0, 0, 0), XVector(0, 0, 0, 0));

    XMatrix tv;
    // The vector overload ignores the vector's w: the result still has 1 at m[15].
    tv.Translate(XVector(1, 2, 3, 0));
    ExpectElements(tv.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
}

TEST(XMatrix, VectorProductUsesAllFourComponents)
{
    // The bottom row reaches w, the last column is weighted by w.
    const XMatrix a = FromRows({{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 4}});
    // Row 0 gives 1 + 10 * 2 = 21, and the bottom row gives 1 + 2 + 3 + 4 * 2 = 14.
    EXPECT_PRED_FORMAT2(SamePoint, a * XVector(1, 1, 1, 2), XVector(21, 1, 1, 14));
}

TEST(XMatrix, BuildingOperationsPostMultiply)
{
    // Translate then Scale: the scale acts on the vector first.
    XMatrix ts;
    ts.Translate(1, 2, 3).Scale(2, 2, 2);
    // The scale turns (1, 1, 1) into (2, 2, 2), and the translation then adds (1, 2, 3). In the
    // reverse build, translating first gives (2, 3, 4), which the scale doubles to (4, 6, 8).
    EXPECT_PRED_FORMAT2(SamePoint, ts * XVector(1, 1, 1, 1), XVector(3, 4, 5, 1));

    XMatrix st;
    st.Scale(XVector(2, 2, 2, 1)).Translate(1, 2, 3);
    EXPECT_PRED_FORMAT2(SamePoint, st * XVector(1, 1, 1, 1), XVector(4, 6, 8, 1));

    // RotateX then RotateY: Y turns first. (1,0,0) -Y90-> (0,0,-1) -X90-> (0,1,0).
    XMatrix xy;
    xy.RotateX(90).RotateY(90);
    EXPECT_PRED_FORMAT3(NearPoint, xy * XVector(1, 0, 0, 1), XVector(0, 1, 0, 1), EPS);
}

TEST(XMatrix, ProductFollowsColumnMajorRule)
{
    const XMatrix a = FromRows({{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {0, 0, 0, 1}});
    const XMatrix b = FromRows({{0, 1, 0, 5}, {1, 0, 0, 6}, {0, 0, 2, 7}, {0, 0, 0, 1}});

    const XMatrix ab = a * b;
    const XMatrix ba = b * a;
    const XVector v(1, 2, 3, 1);
    // (A B) v = A (B v), and the product does not commute.
    const XVector abv = ab * v, a_bv = a * (b * v), bav = ba * v;
    EXPECT_PRED_FORMAT2(SamePoint, abv, a_bv);
    // Applied to v, AB's row 0 is (2, 1, 0, 17) and gives 21, while BA's row 0 is (0, 1, 3, 5) and
    // gives 16.
    EXPECT_NE(abv.x, bav.x);

    // A *= A squares A (A is read from a copy).
    XMatrix sq = a;
    // First column: A's rows times A's column (1, 0, 4, 0) give 1, 3 * 4 = 12 and 4 + 4 = 8.
    XMatrix& self = (sq *= sq);
    EXPECT_EQ(&self, &sq);
    ExpectElements(sq.m, {1, 12, 8, 0, 4, 1, 8, 0, 6, 6, 1, 0, 0, 0, 0, 1});

    // Worked by hand, row by column; stored column by column.
    const std::initializer_list<float> product = {2, 1, 0, 0, 1, 0, 4, 0, 0, 6, 2, 0, 17, 27, 27, 1};
    // Column 3 of AB, for example: 5 + 2 * 6 = 17, 6 + 3 * 7 = 27 and 4 * 5 + 7 = 27.
    ExpectElements(ab.m, product);
    XMatrix ab2 = a;
    ab2 *= b;
    ExpectElements(ab2.m, product);
    // The operands are unchanged by the binary product.
    ExpectElements(a.m, {1, 0, 4, 0, 2, 1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1});
}

struct RotationCase
{
    char axis;
    float degrees;
    XVector in, expected;
};

class XMatrixRotation : public testing::TestWithParam<RotationCase>
{
};

TEST_P(XMatrixRotation, TurnsRightHanded)
{
    const RotationCase& c = GetParam();
    XMatrix r;
    // Any axis letter other than 'x' or 'y' falls through to RotateZ.
    XMatrix& self = c.axis == 'x' ? r.RotateX(c.degrees) : c.axis == 'y' ? r.RotateY(c.degrees) : r.RotateZ(c.degrees);
    EXPECT_EQ(&self, &r);
    EXPECT_PRED_FORMAT3(NearPoint, r * c.in, c.expected, EPS);
    // A determinant of 1 within EPS shows each rotation keeps volume and handedness.
    EXPECT_NEAR(r.Determinant(), 1.0f, EPS);
}

INSTANTIATE_TEST_SUITE_P(Cases, XMatrixRotation,
                         testing::Values(RotationCase{'y', 90, XVector(0, 0, -1, 1), XVector(-1, 0, 0, 1)},
                                         RotationCase{'x', 90, XVector(0, 1, 0, 1), XVector(0, 0, 1, 1)},
                                         RotationCase{'y', 90, XVector(0, 0, 1, 1), XVector(1, 0, 0, 1)},
                                         RotationCase{'z', 90, XVector(1, 0, 0, 1), XVector(0, 1, 0, 1)},
                                         RotationCase{'z', -90, XVector(1, 0, 0, 1), XVector(0, -1, 0, 1)},
                                         RotationCase{'x', 180, XVector(0, 1, 2, 0), XVector(0, -1, -2, 0)},
                                         RotationCase{'y', 30, XVector(0, 0, -1, 1), XVector(-0.5f, 0, -0.8660254f, 1)},
                                         RotationCase{'x', 90, XVector(1, 0, 0, 1), XVector(1, 0, 0, 1)}));

TEST(XMatrix, RotationElementsUseSinglePrecisionDegreeFactor)
{
    // pi/180 rounded to single precision is a little more than pi/180, so 60
    // and 90 degrees turn a little further than a double-precision factor
    // would (which gives 0.5, 0.866025388 and 6.12323426e-17).
    const struct
    {
        float degrees, cosine, sine;
    } cases[] = {
        {30, 0.866025388f, 0.5f},
        {60, 0.49999997f, 0.866025448f},
        {90, -4.37113883e-08f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        XMatrix r;
        r.RotateZ(c.degrees);
        // Column-major storage puts the cosine at m[0] and m[5], the sine at m[1] and minus the
        // sine at m[4].
        ExpectElements(r.m, {c.cosine, c.sine, 0, 0, -c.sine, c.cosine, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
}

struct DeterminantCase
{
    XMatrix mat;
    float expected;
};

TEST(XMatrix, Determinant)
{
    XMatrix scale;
    scale.Scale(2, 3, 4);
    XMatrix swap = FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    XMatrix translated;
    translated.Translate(5, 6, 7);

    // Scale gives 2 * 3 * 4 = 24, swapping two rows gives -1 and translation keeps 1. The 3x3 part
    // of A expands to 1 * 1 - 2 * (0 - 12) = 25. The last matrix is 0 because its second row is
    // twice its first.
    const DeterminantCase cases[] = {
        {XMatrix(), 1},
        {scale, 24},
        {swap, -1},
        {translated, 1},
        {FromRows({{2, 0, 1, 0}, {1, 3, 0, 0}, {0, 1, 4, 1}, {0, 0, 1, 5}}), 119},
        {FromRows({{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {0, 0, 0, 1}}), 25},
        {FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 0, 1}}), 0},
    };
    for (const DeterminantCase& c : cases)
        EXPECT_EQ(c.mat.Determinant(), c.expected);
}

TEST(XMatrix, InverseOfScaleIsReciprocalDiagonal)
{
    XMatrix s;
    s.Scale(2, 2, 2);
    float out[16];
    ASSERT_TRUE(s.Inverse(out));
    // Inverting a uniform scale of 2 must give exactly 0.5 on the diagonal.
    ExpectElements(out, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1});
}

TEST(XMatrix, InverseTimesMatrixIsIdentity)
{
    XMatrix general = FromRows({{2, 0, 1, 3}, {1, 3, 0, -1}, {0, 1, 4, 2}, {0, 0, 0, 1}});
    // The rotations make every entry non-trivial before the inverse is checked on both sides.
    general.RotateY(37).RotateX(-12);
    XMatrix inverse;
    ASSERT_TRUE(general.Inverse(inverse.m));
    ExpectElements((general * inverse).m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    ExpectElements((inverse * general).m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);

    // The output may be the matrix's own storage.
    XMatrix inPlace = general;
    // Writing the inverse into the matrix's own storage must give the same values, exactly, as a
    // separate buffer.
    ASSERT_TRUE(inPlace.Inverse(inPlace.m));
    ExpectElements(inPlace.m, {inverse.m[0], inverse.m[1], inverse.m[2], inverse.m[3], inverse.m[4], inverse.m[5],
                               inverse.m[6], inverse.m[7], inverse.m[8], inverse.m[9], inverse.m[10], inverse.m[11],
                               inverse.m[12], inverse.m[13], inverse.m[14], inverse.m[15]});
}

TEST(XMatrix, InverseThreshold)
{
    struct Case
    {
        float sx;
        bool invertible;
    };
    // |determinant| = |sx|; the threshold 0.0005 is compared in double, and
    // 0.0005f lies just above it.
    const Case cases[] = {
        {0.0005f, true},
        {-0.0005f, true},
        {std::nextafter(0.0005f, 0.0f), false},
        {std::nextafter(-0.0005f, 0.0f), false},
        {0.0f, false},
    };
    for (const Case& c : cases)
    {
        XMatrix s;
        s.Scale(c.sx, 1, 1);
        float out[16];
        // Filled with 42 so that any write on a refused inverse shows up.
        for (float& o : out)
            o = 42.0f;
        EXPECT_EQ(s.Inverse(out), c.invertible) << c.sx;
        if (c.invertible)
            EXPECT_FLOAT_EQ(out[0], 1.0f / c.sx);
        else
            for (float o : out)
                EXPECT_EQ(o, 42.0f);
    }

    // Scale 0.05 on all axes: determinant 0.000125.
    XMatrix small;
    small.Scale(0.05f, 0.05f, 0.05f);
    EXPECT_NEAR(small.Determinant(), 0.000125f, 1e-9f);
    float out[16];
    for (int i = 0; i < 16; ++i)
        out[i] = float(i);
    // 0.05 cubed is 0.000125, below the 0.0005 threshold, so the inverse is refused even though no
    // axis scale is near zero, and the output stays as it was.
    EXPECT_FALSE(small.Inverse(out));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], float(i));
}

TEST(XMatrix, WritesOneColumnPerLine)
{
    std::ostringstream identity;
    identity << XMatrix();
    // Elements go out in index order, four per line, so each line is one column and the
    // translation comes last.
    EXPECT_EQ(identity.str(), "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n");

    XMatrix t;
    t.Translate(1, 2.5f, -3);
    std::ostringstream translated;
    std::ostream& same = (translated << t);
    EXPECT_EQ(&same, &translated);
    EXPECT_EQ(translated.str(), "1 0 0 0\n0 1 0 0\n0 0 1 0\n1 2.5 -3 1\n");

    // The stream's float format applies.
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed);
    fixed.precision(1);
    fixed << XMatrix();
    EXPECT_EQ(fixed.str(), "1.0 0.0 0.0 0.0\n0.0 1.0 0.0 0.0\n0.0 0.0 1.0 0.0\n0.0 0.0 0.0 1.0\n");
}

TEST(XMatrix, ReadsSixteenFloatsInIndexOrder)
{
    // Any whitespace separates the values; reading stops after the sixteenth, leaving 17 in the
    // stream.
    std::istringstream in("1 2 3 4\n5 6 7 8   9 10\t11 12 13 14 15 16 17");
    XMatrix mat;
    std::istream& same = (in >> mat);
    EXPECT_EQ(&same, &in);
    EXPECT_TRUE(in);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(mat.m[i], float(i + 1));
    int rest = 0;
    in >> rest;
    EXPECT_EQ(rest, 17);

    // What is written reads back.
    XMatrix original;
    original.RotateY(30).Translate(1, -2, 3);
    std::stringstream io;
    // Nine significant digits are enough for each float to read back exactly.
    io.precision(9);
    io << original;
    XMatrix back;
    io >> back;
    ExpectElements(back.m, {original.m[0], original.m[1], original.m[2], original.m[3], original.m[4], original.m[5],
                            original.m[6], original.m[7], original.m[8], original.m[9], original.m[10], original.m[11],
                            original.m[12], original.m[13], original.m[14], original.m[15]});
}

TEST(XMatrix, FailedReadLeavesMatrixUnchanged)
{
    // Too few values, a non-number in ninth place, and empty input must all fail the stream and
    // leave the translated matrix untouched.
    const char* inputs[] = {"1 2 3", "1 2 3 4 5 6 7 8 x 10 11 12 13 14 15 16", ""};
    for (const char* text : inputs)
    {
        std::istringstream in(text);
        XMatrix mat;
        mat.Translate(4, 5, 6);
        in >> mat;
        EXPECT_TRUE(in.fail()) << text;
        ExpectElements(mat.m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
    }
}
