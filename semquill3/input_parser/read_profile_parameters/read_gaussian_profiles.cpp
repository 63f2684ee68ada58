// The readers of the Gaussian-shaped profiles: the Gaussian and
// one-minus-Gaussian kinds of one to three dimensions (1-6) and their "xy-"
// twins (10-15). All read the same specifiers in the same order into the
// same record of their dimension; the plain kinds check the widths and the
// contents, the xy kinds only the counts and the axis selection, and every
// xy record keeps three angles.
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/read_profile_parameters/profile_entry.hpp"
#include "input_parser/read_profile_parameters/profile_readers.hpp"

#include "common/one_based.hpp"

#include <cstdlib>
#include <string>

namespace sq3::read_profile_parameters {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;
namespace pa = mod_para_alloy;

// Prints the line the entry currently stands for, so it belongs directly after the value in
// question was read, before another specifier is asked for.
void line_number(const profile_entry& e) {
    msg::line(" Line     :", msg::value(e.line()));
}

// N is the dimension of the profile and sets the number of centres and widths; xy switches off the
// tests of widths and contents. The order of reading matters: the maximum is compared with the
// minimum already stored, and the reports name the line of the latest value.
template <int N>
void read_gaussian(std::vector<ar::type_gaussian<N>>& records, std::string_view routine, bool xy,
                   int instance, int function_number, std::string_view function_name, int material) {
    auto& p = at1(records, instance);
    p.function_name = std::string(function_name.substr(0, 89));
    p.function_number = function_number;
    profile_entry e(routine, function_name, material);

    const auto& center = e.doubles("gauss-center", N);
    std::copy(center.begin(), center.end(), p.gauss_center.begin());

    const auto& width = e.doubles("gauss-width", N);
    std::copy(width.begin(), width.end(), p.gauss_width.begin());
    if (!xy) {
        for (const double w : width) {
            // Written as a test for a valid width, so that zero, negative values and NaN all fall
            // through to the report, which shows the full list of widths.
            if (w > 0.0) continue;
            e.frame();
            msg::line(" Uups - whether I can represent a delta function nor a");
            msg::line(" gaussian with a negative width.");
            msg::keyword_line();
            msg::line(" Specifier: gauss-width =", msg::values(width));
            line_number(e);
            msg::end();
        }
    }

    // Shared by minimum and maximum. It ends the report itself, so the code after a call can count
    // on a content that is not negative.
    const auto negative_content = [&](std::string_view specifier, double x) {
        e.frame();
        msg::line(" Ehh - what`s that? Should I put holes in the alloy. You");
        msg::line(" specified a negative value mole fraction of one of the");
        msg::line(" constituents of the alloy.");
        msg::keyword_line();
        msg::line(" Specifier: " + std::string(specifier) + " =" + msg::value(x));
        line_number(e);
        msg::end();
    };
    p.xalloy_minimum = e.number("xalloy-minimum");
    if (!xy && p.xalloy_minimum < 0.0) negative_content("xalloy-minimum", p.xalloy_minimum);
    p.xalloy_maximum = e.number("xalloy-maximum");
    if (!xy && p.xalloy_maximum < 0.0) negative_content("xalloy-maximum", p.xalloy_maximum);
    // Equal values pass, which gives a profile with a constant content: 0.3 and 0.3 are accepted,
    // 0.3 and 0.2 stop.
    if (!xy && p.xalloy_maximum < p.xalloy_minimum) {
        e.frame();
        msg::line(" Usually, the maximum is not smaller than the minimum - did");
        msg::line(" you ever spend one thought about that. You specified:");
        msg::keyword_line();
        msg::line(" xalloy-minimum =", msg::value(p.xalloy_minimum));
        msg::line(" xalloy-maximum =", msg::value(p.xalloy_maximum));
        line_number(e);
        msg::end();
    }
    // Testing the maximum alone is sufficient, since the minimum is by now known to be neither
    // negative nor larger than the maximum.
    if (!xy) {
        const double maximum[] = {p.xalloy_maximum};
        e.check_contents("xalloy-maximum", maximum);
    }

    // The plain 1D kinds read the angles and keep none; the plain 2D kinds
    // take one, the 3D and every xy kind three.
    const int angles = xy || N == 3 ? 3 : N == 2 ? 1 : 0;
    const std::vector<double>* given = nullptr;
    // The specifier is optional. Both conditions are needed because the pointer is dereferenced
    // below whenever present is true.
    const bool present = e.get("rotation-angles", given) && given != nullptr;
    if (angles > 0) {
        if (present && static_cast<int>(given->size()) != angles) {
            // The kind with one angle writes its own report, which shows the values found before
            // the specifier; the kinds with three leave the wording to the entry's common count
            // report.
            if (angles == 1) {
                e.frame();
                msg::line(" What I`ve found is: ", msg::values(*given));
                msg::line(" Inconsistent input for");
                msg::keyword_line();
                msg::specifier_line("rotation-angles");
                msg::line(count_line(1));
                msg::line(petty_line);
                msg::end();
            }
            e.count("rotation-angles", count_line(3));
        }
        // Missing angles become zeros, so the stored list has exactly the expected length either
        // way: one zero for a plain 2D profile, three for an xy profile of any dimension. The
        // rotation is built from this list, so a later change of the angles needs a new turn as
        // well.
        p.rotation_angles = present ? *given : std::vector<double>(static_cast<std::size_t>(angles), 0.0);
        p.turn = mod_rotate::make_rotation(p.rotation_angles);
    }

    // Three dimensions leave no axis to choose. The compile-time condition drops the block for N =
    // 3, so that record type needs no gauss_axes.
    if constexpr (N < 3) {
        const std::string_view specifier = N == 1 ? "gauss-dir" : "gauss-plane";
        const auto& axes = e.integers(specifier, 3);
        std::copy(axes.begin(), axes.end(), p.gauss_axes.begin());
        int sum = 0;
        for (const int a : axes)
            sum += std::abs(a);
        // One axis must be chosen in 1D and two in 2D, for the xy kinds too: 0 1 0 sums to 1 and
        // fits N = 1, 1 0 1 sums to 2 and fits N = 2. Signs are ignored.
        if (sum != N) {
            e.frame();
            msg::line(" Inconsistent input for");
            msg::keyword_line();
            msg::specifier_line(specifier);
            msg::line(" Only one of the following entries allowed:");
            msg::line(N == 1 ? " 1 0 0  ||  0 1 0  ||  0 0 1" : " 1 1 0  ||  0 1 1  ||  1 0 1");
            // The plain 2D kind is the one case whose report leaves out the values found.
            if (N == 1 || xy) msg::line(" What I`ve found is: ", msg::values(axes));
            msg::end();
        }
    }
}

} // namespace

// One name yields the function, its record vector and the routine name for reports: gaussian_2d
// gives read_para_gaussian_2d, pa::para_gaussian_2d and the text "read_para_gaussian_2d". The
// dimension is passed explicitly, so one that does not match the vector's element type fails to
// compile.
#define SQ3_GAUSSIAN_READER(kind, dim, xy)                                                                   \
    void read_para_##kind(int instance, int function_number, std::string_view function_name,                 \
                          int material_number) {                                                             \
        read_gaussian<dim>(pa::para_##kind, "read_para_" #kind, xy, instance, function_number,               \
                           function_name, material_number);                                                  \
    }

// The one-minus kinds are read exactly like their plain counterparts; what tells them apart
// afterwards is the vector that holds the record.
SQ3_GAUSSIAN_READER(gaussian_3d, 3, false)
SQ3_GAUSSIAN_READER(gaussian_2d, 2, false)
SQ3_GAUSSIAN_READER(gaussian_1d, 1, false)
SQ3_GAUSSIAN_READER(one_m_gaussian_3d, 3, false)
SQ3_GAUSSIAN_READER(one_m_gaussian_2d, 2, false)
SQ3_GAUSSIAN_READER(one_m_gaussian_1d, 1, false)
SQ3_GAUSSIAN_READER(xy_gaussian_3d, 3, true)
SQ3_GAUSSIAN_READER(xy_gaussian_2d, 2, true)
SQ3_GAUSSIAN_READER(xy_gaussian_1d, 1, true)
SQ3_GAUSSIAN_READER(xy_one_m_gaussian_3d, 3, true)
SQ3_GAUSSIAN_READER(xy_one_m_gaussian_2d, 2, true)
SQ3_GAUSSIAN_READER(xy_one_m_gaussian_1d, 1, true)

#undef SQ3_GAUSSIAN_READER

} // namespace sq3::read_profile_parameters
