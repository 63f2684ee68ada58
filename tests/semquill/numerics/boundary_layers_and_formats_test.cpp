// The small helpers: band names, vector printing, tensor rotation, periodic boundary layers and formatting.
#include <gtest/gtest.h>

#include <sstream>

#include "numerics/boundary_layers_and_formats.hpp"
#include "stop_capture.hpp"

using semquill::Array;
using semquill::Matrix3;

// The combined names are sums of the single codes: 56 = 8 + 16 + 32 covers hh, lh and so, and 57
// adds gamma. Other sums have no name, so 3 = 1 + 2 stops just as the out-of-table values 64 and
// -1 do.
TEST(SmallHelpers, BandTypeNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "undefined"}, {1, "gamma"}, {2, "x"},    {4, "l"},   {8, "hh"},
                 {16, "lh"},       {32, "so"},   {56, "kp6"}, {57, "kp8"}};
    for (const auto& c : cases)
        EXPECT_EQ(semquill::bandTypeName(c.code), c.name);
    for (int code : {3, 64, -1}) {
        EXPECT_EQ(stopText([&] { semquill::bandTypeName(code); }), "ERROR: Unknown band type!\n") << code;
    }
}

TEST(SmallHelpers, VectorsTensorsAndText) {
    const double v[3] = {1, 2, 3};
    const double w[3] = {-1, 0.5, 2};
    EXPECT_EQ(semquill::dot3(v, w), 6.0);
    std::ostringstream text;
    semquill::printVector3(text, v);
    EXPECT_EQ(text.str(), "(1,2,3)");

    Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    Matrix3 turnZ{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    Matrix3 tensor{{1, 0, 0, 0, 2, 0, 0, 0, 3}};
    Matrix3 general{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    Matrix3 same = general;
    same.rotate(identity);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(same.v[p], general.v[p]);
    // With R^T M R, entry (0,0) becomes R(1,0)^2 * M(1,1) = 2, so the quarter turn swaps the first
    // two diagonal entries.
    tensor.rotate(turnZ);
    EXPECT_EQ(tensor(0, 0), 2.0);
    EXPECT_EQ(tensor(1, 1), 1.0);
    EXPECT_EQ(tensor(2, 2), 3.0);
    // R^T M R for a non-symmetric M and R: entry (0, 1) = sum over k, l of R(k, 0) M(k, l) R(l, 1).
    Matrix3 m = general;
    // Only k = 1, l = 0 contributes to entry (0,1): 1 * 4 * (-1) = -4. Reading M transposed would
    // give -2, which the diagonal tensor above could not reveal.
    m.rotate(turnZ);
    double expected = 0;
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l)
            expected += turnZ(k, 0) * general(k, l) * turnZ(l, 1);
    }
    EXPECT_EQ(m(0, 1), expected);

    const std::string longName(2000, 'a');
    EXPECT_EQ(semquill::formatString("%s/%s_%03d.dat", longName.c_str(), "raw", 7),
              longName + "/raw_007.dat"); // never cut
    EXPECT_EQ(semquill::formatString("raw_xcpot_%s.dat", "gamma"), "raw_xcpot_gamma.dat");
    EXPECT_EQ(semquill::formatString("%s", ""), "");
}

TEST(SmallHelpers, PeriodicBoundaryLayers) {
    const int n[3] = {4, 3, 2};
    // The value 3 marks a periodic direction; 1 and 2 do not.
    const int periodic[3] = {3, 3, 3};
    Array<double> grid(0, 4, 0, 3, 0, 2);
    for (int k = 0; k < grid.size(); ++k)
        grid[k] = k + 1;
    semquill::setBoundaryPoints(grid, periodic, 3, n);
    // The far corner's value, 60, can reach this corner through successive copies, (4,3,2) to
    // (0,3,2) to (0,0,2) to (0,0,0). Such a chain needs the x pass before y, and y before z.
    EXPECT_EQ(grid(0, 0, 0), grid(4, 3, 2));
    EXPECT_EQ(grid(0, 2, 1), grid(4, 2, 1));
    EXPECT_EQ(grid(3, 0, 1), grid(3, 3, 1));
    EXPECT_EQ(grid(3, 2, 0), grid(3, 2, 2));
    // A view left behind by the call would make the later undefine() stop.
    EXPECT_EQ(grid.viewCount(), 0);

    // Only x periodic, with components first: the y and z layers stay.
    Array<double> fields(1, 2, 0, 4, 0, 3, 0, 2);
    for (int k = 0; k < fields.size(); ++k)
        fields[k] = k + 1;
    const int onlyX[3] = {3, 1, 2};
    semquill::setBoundaryPoints(fields, onlyX, 3, n);
    EXPECT_EQ(fields(2, 0, 1, 1), fields(2, 4, 1, 1));
    EXPECT_NE(fields(2, 1, 0, 1), fields(2, 1, 3, 1));
    EXPECT_NE(fields(2, 0, 0, 1), fields(2, 4, 0, 1)); // y = 0 is not part of the x pass

    // One-dimensional simulation: y and z need not start at 0.
    Array<double> line(0, 4, 1, 1, 1, 1);
    for (int k = 0; k < line.size(); ++k)
        line[k] = k;
    const int n1[3] = {4, 1, 1};
    // With dimension 1 only x is treated, although all three flags say periodic; y and z have no
    // layer 0 here.
    semquill::setBoundaryPoints(line, periodic, 1, n1);
    EXPECT_EQ(line(0, 1, 1), 4.0);

    // The x range starts at 1, so there is no layer 0 to fill. The array still owns its storage
    // after the stop and is released with the others.
    Array<double> shifted(1, 4, 0, 3, 0, 2);
    EXPECT_EQ(stopText([&] { semquill::setBoundaryPoints(shifted, periodic, 3, n); }),
              "\n\nsetBoundaryPoints(): array has incorrect dimensions!\n");
    for (auto* a : {&grid, &fields, &line, &shifted})
        a->undefine();
}
