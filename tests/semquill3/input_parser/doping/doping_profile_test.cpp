// The doping profile of one doping function at a point: the base functions
// against values worked out by hand, the scaling to the reference position,
// the region bounds and the material exclusion.
#include "common/stop.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/doping_functions.hpp"

#include "sq3_reader_fixture.hpp"

#include <cmath>
#include <vector>

namespace {

namespace df = sq3::doping_functions;

// Fixture that puts a single doping function into the module-wide variables which the profile
// functions read. Each install replaces the previous function, so one test can run through several
// settings in turn.
class DopingProfile : public sq3_reader_fixture {
  protected:
    // Installs one one-dimensional doping function with base function b.
    sq3::type_doping_function& install(int b, std::vector<double> params, double concentration,
                                       std::optional<double> position) {
        // A null position leaves positionv unset, and then the base function is multiplied by the
        // concentration without dividing by a reference value. The returned reference points into
        // the module's own storage, so a test can still add a region or excluded materials after
        // installing. It dangles after the next install, because emplace destroys the old vector.
        sq3::type_doping_function f;
        f.impurity_number = 1;
        f.base_functionv = {b};
        f.base_paramsv = {sq3::baseparams{std::move(params)}};
        f.concentration = concentration;
        f.concentration_given = true;
        if (position) f.positionv = std::vector<double>{*position};
        sq3::mod_para_doping_func::para_doping_func.emplace(1, f);
        sq3::mod_doping_file::doping_file_infov.assign(1, {});
        return sq3::mod_para_doping_func::para_doping_func->front();
    }
    // Evaluates function 1 in one dimension; m is the material number at the point.
    double at(double x, int m = 1) {
        const double c[] = {x};
        return df::doping_concentration(1, 1, c, m);
    }
};

} // namespace

TEST_F(DopingProfile, BaseFunctionsAgainstHandValues) {
    struct base_case {
        const char* what;
        int b;
        std::vector<double> p;
        double x;
        double expected;
    };
    // One width from the centre or edge the Gaussian factor is exp(-1/2), about 0.6065, which is
    // why g appears in each flank value.
    const double g = std::exp(-0.5);
    // The well takes edge, width, outer and inner value for the left side, then the same for the
    // right. Between the edges it is linear: at 4, halfway from 2 to 6, it gives 1 + (3 - 1) * 2/4
    // = 2. The right flank has width 2, so 8 is one width from the edge at 6.
    const base_case cases[] = {
        {"gauss-1d at its centre", 2, {5, 1, 0.1, 1}, 5, 1.0},
        {"gauss-1d one width away", 2, {5, 1, 0.1, 1}, 6, 0.1 + 0.9 * g},
        {"step-1d down, at p1 the left value", 3, {5, 1, 2, 1}, 5, 2.0},
        {"step-1d down, one width right", 3, {5, 1, 2, 1}, 6, 1.0 + 1.0 * g},
        {"step-1d up, at p1 the right value", 3, {5, 1, 1, 2}, 5, 2.0},
        {"step-1d up, one width left", 3, {5, 1, 1, 2}, 4, 1.0 + 1.0 * g},
        {"well-1d left flank", 4, {2, 1, 0, 1, 6, 2, 3, 0}, 1, 1.0 * g},
        {"well-1d straight part", 4, {2, 1, 0, 1, 6, 2, 3, 0}, 4, 2.0},
        {"well-1d right flank", 4, {2, 1, 0, 1, 6, 2, 3, 0}, 8, 3.0 * g},
        {"linear below p1", 5, {0, 10, 1, 3}, -1, 1.0},
        {"linear between", 5, {0, 10, 1, 3}, 2.5, 1.5},
        {"linear above p2", 5, {0, 10, 1, 3}, 11, 3.0},
        {"linear with p1 >= p2 jumps at p1", 5, {4, 4, 1, 3}, 4, 1.0},
        {"constant", 1, {}, 7, 1.0},
    };
    for (const auto& c : cases) {
        install(c.b, c.p, 1.0, std::nullopt);
        EXPECT_NEAR(df::base_doping_func(1, 1, c.x), c.expected, 1e-12) << c.what;
    }
}

TEST_F(DopingProfile, ScaledToTheConcentrationAtTheReferencePosition) {
    install(2, {5, 1, 0.1, 1}, 0.3, 5.0);
    EXPECT_NEAR(at(5.0), 0.3, 1e-15);
    // A literal number guards against an error shared with the std::exp expression below; it has
    // seven digits, hence the wider tolerance.
    EXPECT_NEAR(at(6.0), 0.3 * 0.6458776, 1e-8);
    EXPECT_NEAR(at(6.0), 0.3 * (0.1 + 0.9 * std::exp(-0.5)), 1e-12);
    // The reference position on the flank of a step: the profile is 1 there.
    install(3, {5, 1, 1, 2}, 0.3, 4.0);
    // Before scaling the step is 1.6065 at 4 and 2 at 5, so the result is 0.3 * 2 / 1.6065, about
    // 0.3735, above the given concentration.
    EXPECT_NEAR(at(5.0), 0.3 * 2.0 / (1.0 + std::exp(-0.5)), 1e-12);
}

TEST_F(DopingProfile, RegionBoundsBelongToTheRegionAndMaterialsAreExcluded) {
    auto& f = install(1, {}, 0.4, std::nullopt);
    f.only_regionv = std::vector<double>{2.0, 8.0};
    f.exclude_materialsv = std::vector<int>{3};
    struct point_case {
        double x;
        int material;
        double expected;
    };
    // Both bounds are inside the region, and the comparison has no tolerance: 1e-12 beyond either
    // one already gives 0. Material 3 gives 0 even in the middle of the region, while material 2,
    // which is not listed, keeps the full value.
    const point_case cases[] = {{2.0, 1, 0.4},         {8.0, 1, 0.4}, {2.0 - 1e-12, 1, 0.0},
                                {8.0 + 1e-12, 1, 0.0}, {5.0, 3, 0.0}, {5.0, 2, 0.4}};
    for (const auto& c : cases)
        EXPECT_EQ(at(c.x, c.material), c.expected) << c.x << " material " << c.material;
    // Numbers outside the doping functions give 0 without a message.
    const double x[] = {5.0};
    for (int n : {0, -1, 2})
        EXPECT_EQ(df::doping_concentration(n, 1, x, 1), 0.0) << n;
}

TEST_F(DopingProfile, StopsOnAZeroReferenceAndOnAWrongDimension) {
    // With minimum and maximum both 0 the Gaussian is 0 everywhere, also at the reference
    // position, so the scaling has no valid divisor.
    install(2, {5, 1, 0, 0}, 1.0, 5.0);
    auto r = test_support::run_captured([this] { at(5.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error doping_concentration: refval = 0. Division by zero.");

    install(1, {}, 1.0, std::nullopt);
    r = test_support::run_captured([] {
        // Two coordinates are handed to a call that asks for function 1 in one dimension.
        const double x[] = {1.0, 2.0};
        df::doping_concentration(1, 1, x, 1);
    });
    EXPECT_EQ(r.status, 1);
    // The message text is 41 characters long and is filled with 18 blanks to a width of 59.
    EXPECT_TRUE(
        contains(r.out, std::string("!------------------------------------------------------------!\n"
                                    "! Got troubles in FUNCTION doping_concentration.             !\n"
                                    "!------------------------------------------------------------!\n\n") +
                            " Illegal dimension of argument >position<" + std::string(59 - 41, ' ') + "\n"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, sq3::fortran_format::free_format({"still ", 1}))) << r.out;

    // The base functions evaluated above are numbered 1 to 5; number 7 must stop the program
    // rather than return a value.
    install(7, {}, 1.0, std::nullopt);
    r = test_support::run_captured([] { df::base_doping_func(1, 1, 0.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "! Got troubles in FUNCTION base_doping_func.                 !\n")) << r.out;
}
