/*
 * Pins the arithmetic and the edge cases of the double matrix: construction, copying, products,
 * inversion, scaling, export and comparison. Operands are mostly built from row-major arrays, and
 * results are compared either with the matrix's own operator== or through elements(), which
 * exports them so that a failing check prints the numbers. Comparison is exact except where a
 * matrix is multiplied by its inverse, which is held to 1e-12.
 */
#include "twbase/MatrixTmp.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

namespace {

using M = matrixtmp<double>;

std::vector<double> elements(const M& m, unsigned long n)
{
    // The -99 fill makes an element that copyToArray leaves unwritten stand out from a genuine
    // zero.
    std::vector<double> v(n, -99.0);
    EXPECT_TRUE(m.copyToArray(v.data(), n));
    return v;
}

M identity3()
{
    const double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return M(v, 3, 3);
}

TEST(MatrixTmp, ConstructsZerosAndFromRowMajorArray)
{
    EXPECT_EQ(elements(M(2, 3), 6), std::vector<double>(6, 0.0));
    const double v[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(elements(M(v, 2, 3), 6), std::vector<double>(v, v + 6));
}

TEST(MatrixTmp, NegativeDimensionFailsAllocation)
{
    // The other dimension is valid in each line, so each throw has a single cause.
    EXPECT_THROW(M(-1, 3), std::bad_alloc);
    EXPECT_THROW(M(3, -1), std::bad_alloc);
}

TEST(MatrixTmp, CopiesAreDeepAndSelfAssignmentKeepsTheMatrix)
{
    const double v[4] = {1, 2, 3, 4};
    M a(v, 2, 2);
    M b(a);
    // Starting as 1x1, c has to take over the shape of a as well as its values.
    M c(1, 1);
    c = a;
    a = a * 10.0;
    EXPECT_EQ(elements(b, 4), std::vector<double>(v, v + 4));
    EXPECT_EQ(elements(c, 4), std::vector<double>(v, v + 4));

    // Source and target are one object here; an operator= that released its buffer before copying
    // would lose the values.
    M& self = c;
    c = self;
    EXPECT_TRUE(c == b);
}

TEST(MatrixTmp, Products)
{
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double x[3] = {1, 0, -1};
    const M m(a, 3, 3);
    const M v(x, 3, 1);

    // First row: 1*1 + 2*0 + 3*(-1) = -2; the others give 4 - 6 and 7 - 9, also -2.
    const M mv = m * v;
    EXPECT_TRUE(mv == M(std::vector<double>{-2, -2, -2}.data(), 3, 1));

    // Inner dimensions differ: a copy of the left operand.
    EXPECT_TRUE(v * m == v);

    const M mm = m * identity3();
    EXPECT_TRUE(mm == m);
    EXPECT_TRUE(m * 2.0 == M(std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16, 18}.data(), 3, 3));

    // 1x3 times 3x1 is 1x1.
    const M row(x, 1, 3);
    // 1*1 + 0*0 + (-1)*(-1) = 2.
    EXPECT_EQ(elements(row * v, 1), std::vector<double>{2.0});
}

TEST(MatrixTmp, InverseOfDiagonal)
{
    const double d[9] = {2, 0, 0, 0, 4, 0, 0, 0, 8};
    const double inv[9] = {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125};
    // The diagonal holds powers of two, whose reciprocals are exact in binary, so exact comparison
    // holds.
    EXPECT_TRUE(~M(d, 3, 3) == M(inv, 3, 3));
}

TEST(MatrixTmp, InverseTimesOperandIsIdentity)
{
    const double a[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
    const M m(a, 3, 3);
    const std::vector<double> p = elements(m * ~m, 9);
    const std::vector<double> id = elements(identity3(), 9);
    // These decimal fractions have no exact binary form, so the product only comes close to the
    // identity.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p[i], id[i], 1e-12) << i;
}

TEST(MatrixTmp, InversePivotTieTakesTheFirstRow)
{
    // First column (0, 3, 3): rows 1 and 2 tie and row 1 becomes the pivot.
    // The two choices round differently; these are the exact values with row 1
    // (with row 2, element (0, 0) would be -0.11111111111111112).
    const double a[9] = {0, 7, 3, 3, 2, 1, 3, 0.1, 1};
    // Element (1, 0) is 0 in exact arithmetic, its cofactor being 3*1 - 1*3. The -2.8e-17 is
    // rounding residue that is pinned with the rest, so reordering the elimination can fail this
    // test even if the inverse is still good.
    const double expected[9] = {
        -0.1111111111111111, 0.391812865497076,   -0.0584795321637427, -2.7755575615628914e-17, 0.5263157894736843,
        -0.5263157894736843, 0.33333333333333337, -1.2280701754385968, 1.2280701754385968,
    };
    const M inv = ~M(a, 3, 3);
    EXPECT_EQ(elements(inv, 9), std::vector<double>(expected, expected + 9));

    // Equality alone would only freeze the numbers; this shows that they do form an inverse.
    const std::vector<double> p = elements(M(a, 3, 3) * inv, 9);
    const std::vector<double> id = elements(identity3(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p[i], id[i], 1e-12) << i;
}

TEST(MatrixTmp, SingularInverseThrowsInvalidArgument)
{
    const double zeroColumn[9] = {1, 0, 3, 4, 0, 6, 7, 0, 9};
    // The second row is twice the first, so elimination cancels it completely.
    const double dependentRows[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    // Columns of three collinear chromaticities (x, y, 1 - x - y): singular,
    // but elimination leaves a rounding-sized pivot (1.4e-17) instead of 0.
    const double roundedSingular[9] = {0.64, 0.395, 0.15, 0.33, 0.195, 0.06, 0.03, 0.41, 0.79};
    const double zero[9] = {};
    for (const double* a : {zeroColumn, dependentRows, roundedSingular, zero}) {
        // EXPECT_THROW would check only the type, and the code inside the exception matters too.
        try {
            (void)~M(a, 3, 3);
            ADD_FAILURE() << "no exception";
        } catch (const twerror_exception& e) {
            EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
        }
    }
}

TEST(MatrixTmp, InverseOfTinyButRegularMatrix)
{
    // Scale does not make a matrix singular.
    const double d[4] = {1e-200, 0, 0, 2e-200};
    // 1/1e-200 = 1e200 and 1/2e-200 = 5e199. The determinant, 2e-400, underflows to 0 in a double,
    // so neither it nor a fixed pivot threshold can serve as the test for singularity.
    const double inv[4] = {1e200, 0, 0, 5e199};
    EXPECT_TRUE(~M(d, 2, 2) == M(inv, 2, 2));
}

TEST(MatrixTmp, InverseOfNonSquareIsACopyAndEmptyStaysEmpty)
{
    const double a[6] = {1, 2, 3, 4, 5, 6};
    const M m(a, 2, 3);
    // A non-square operand comes back unchanged and without an exception, so a caller that needs a
    // true inverse must check the shape itself.
    EXPECT_TRUE(~m == m);
    EXPECT_TRUE(~M(0, 0) == M(0, 0));
}

TEST(MatrixTmp, NormalizeScalesTheLargestRowSumToTarget)
{
    M v(std::vector<double>{0.2, 0.5, 0.4}.data(), 3, 1);
    // The largest row sum is 0.5, so each element is scaled by 1.0 / 0.5 = 2.
    EXPECT_TRUE(v.normalize(1.0));
    EXPECT_TRUE(v == M(std::vector<double>{0.4, 1.0, 0.8}.data(), 3, 1));

    M rows(std::vector<double>{1, 1, 2, 2}.data(), 2, 2);
    // The row sums are 2 and 4; the one factor 2.0 / 4 = 0.5 applies to both rows and keeps their
    // proportion.
    EXPECT_TRUE(rows.normalize(2.0));
    EXPECT_TRUE(rows == M(std::vector<double>{0.5, 0.5, 1, 1}.data(), 2, 2));

    M none(0, 3);
    EXPECT_TRUE(none.normalize(1.0));
    EXPECT_TRUE(none == M(0, 3));
}

TEST(MatrixTmp, NormalizeOfNonPositiveVectorDividesByZero)
{
    // The maximum is signed: of the row sums 0, -1 and -2 it is 0, so the zero element turns into
    // NaN and the negative ones into minus infinity, while the call still reports success.
    M v(std::vector<double>{0.0, -1.0, -2.0}.data(), 3, 1);
    EXPECT_TRUE(v.normalize(1.0));
    const std::vector<double> e = elements(v, 3);
    EXPECT_TRUE(std::isnan(e[0]));
    EXPECT_TRUE(std::isinf(e[1]) && e[1] < 0);
    EXPECT_TRUE(std::isinf(e[2]) && e[2] < 0);
}

TEST(MatrixTmp, CopyToArrayChecksCapacity)
{
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const M m(a, 3, 3);
    double nine[9] = {};
    EXPECT_TRUE(m.copyToArray(nine, 9));
    EXPECT_EQ(std::vector<double>(nine, nine + 9), std::vector<double>(a, a + 9));

    double eight[8];
    for (double& d : eight)
        d = -1.0;
    EXPECT_FALSE(m.copyToArray(eight, 8));
    // A refused copy must leave the buffer untouched, not partly filled.
    EXPECT_EQ(std::vector<double>(eight, eight + 8), std::vector<double>(8, -1.0));
}

TEST(MatrixTmp, EqualityNeedsSameShapeAndNoNaN)
{
    const double a[3] = {1, 2, 3};
    EXPECT_FALSE(M(a, 1, 3) == M(a, 3, 1));
    EXPECT_TRUE(M(a, 1, 3) == M(a, 1, 3));
    const double n[3] = {1, NAN, 3};
    // NaN is unequal to itself, so even two matrices built from the same array differ.
    EXPECT_FALSE(M(n, 1, 3) == M(n, 1, 3));
}

} // namespace
