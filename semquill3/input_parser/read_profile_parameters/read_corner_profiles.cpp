// The readers of the profiles given at the corners of a rectangle or box:
// bilinear (kind 9), biparabolic (22), triparabolic (23) and the read-only
// xy-bilinear (18).
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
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
namespace masks = module_common_masks;

// Selects the steps of read_corners: the two parabolic kinds also read a minimum content,
// triparabolic works on a box with three axes instead of a rectangle with two, and xy_bilinear
// skips the content, geometry and simulation checks.
enum class corners { bilinear, biparabolic, triparabolic, xy_bilinear };

// Opens a report but does not end it: the caller adds its own lines and then calls msg::end(). An
// empty specifier leaves out the specifier line, for faults that concern the profile as a whole.
void inconsistent(const profile_entry& e, std::string_view specifier) {
    e.frame();
    msg::line(" Inconsistent input for");
    msg::keyword_line();
    if (!specifier.empty()) msg::specifier_line(specifier);
}

// The numbers in brackets give the order in which the corner pairs are expected: counterclockwise
// from the lower left. They must agree with the index tests in read_corners.
void rectangle_sketch() {
    const std::string rule = "  " + std::string(33, '-');
    msg::line(rule);
    msg::line(" |x1,y2 (4)               x2,y2 (3)|");
    for (int i = 0; i < 3; ++i)
        msg::line(" |                                 |");
    msg::line(" |x1,y1 (1)               x2,y1 (2)|");
    msg::line(rule);
}

// Draws the box as two rectangles, first the z1 face with corners 1 to 4, then the z2 face with
// corners 5 to 8 in the same sense of rotation.
void box_sketch() {
    const std::string rule = "  " + std::string(39, '-');
    msg::line(rule);
    msg::line(" |x1,y2,z1 (4)               x2,y2,z1 (3)|");
    for (int i = 0; i < 3; ++i)
        msg::line(" |                                       |");
    msg::line(" |x1,y1,z1 (1)               x2,y1,z1 (2)|");
    msg::line(rule);
    msg::line(rule);
    msg::line(" |x1,y2,z2 (8)               x2,y2,z2 (7)|");
    for (int i = 0; i < 3; ++i)
        msg::line(" |                                       |");
    msg::line(" |x1,y1,z2 (5)               x2,y1,z2 (6)|");
    msg::line(rule);
}

// Codes 8 (coordinates that must be equal differ) and 9 (bounds not
// increasing).
[[noreturn]] void corner_geometry(const profile_entry& e, bool box, bool ordering) {
    inconsistent(e, "position-corners");
    if (!box) {
        msg::line(" Four coordinate pairs (8 numbers) are expected with the");
        msg::line(" following restrictions:");
        msg::line(" x1,y1 (1)    x2,y1 (2)     x2,y2 (3)     x1,y2 (4)");
        msg::line(ordering ? " whereby  x1 < x2  and  y1 < y2 !" : " Same names indicate equal numbers!");
        msg::line(" x,y pairs refer to the plane in which the alloy concentration varies.");
        rectangle_sketch();
    } else {
        msg::line(" Eight coordinate pairs (24 numbers) are expected with the");
        msg::line(" following restrictions:");
        msg::line(" x1,y1,z1 (1)   x2,y1,z1 (2)    x2,y2,z1 (3)    x1,y2,z1 (4)");
        if (ordering) {
            msg::line(" whereby  x1 < x2  and  y1 < y2  and  z1 < z2!");
            msg::line(" x,y,z refer to the plane in which the alloy concentration varies.");
        } else {
            msg::line(" x1,y1,z2 (5)   x2,y1,z2 (6)    x2,y2,z2 (7)    x1,y2,z2 (8)");
            msg::line(" Same names indicate equal numbers!");
        }
        box_sketch();
    }
    msg::end();
}

// Compares the coordinates at the given one-based positions exactly, without a tolerance, so
// corners that share a coordinate must be entered with the same number. The list of positions must
// not be empty, since its first element is the reference.
bool all_equal(const std::vector<double>& p, std::initializer_list<int> at) {
    const double first = at1(p, *at.begin());
    for (const int i : at)
        if (at1(p, i) != first) return false;
    return true;
}

// Fills one record with C corners in a fixed order: minimum content, corner contents, corner
// positions, orientation. Values are copied into the record before they are tested, so a stored
// value is not yet a checked one until the function returns. The tests against the simulation
// domain come last because they need the orientation.
template <int C>
void read_corners(ar::type_corners<C>& p, corners kind, int function_number, std::string_view function_name,
                  int material, std::string_view routine) {
    p.function_name = std::string(function_name.substr(0, 89));
    p.function_number = function_number;
    profile_entry e(routine, function_name, material);
    const bool box = kind == corners::triparabolic;
    const bool checked = kind != corners::xy_bilinear;

    if (kind == corners::biparabolic || kind == corners::triparabolic) {
        p.xalloy_minimum = e.number("xalloy-minimum");
        // Both bounds belong to the allowed range, so 0 and 1 pass. The single value is wrapped in
        // an array because the report takes a list.
        if (p.xalloy_minimum < 0.0 || p.xalloy_minimum > 1.0) {
            const double m[] = {p.xalloy_minimum};
            e.unphysical("xalloy-minimum",
                         p.xalloy_minimum < 0.0 ? " Alloy concentration must be positive! I`ve found"
                                                : " Alloy concentration must be less than >one< ! I`ve found",
                         m);
        }
    }

    // The kinds with checks hand over their own two lines for the report on a wrong count;
    // xy_bilinear uses the form without them.
    const auto& contents =
        checked
            ? e.doubles("xalloy-at-corners", C,
                        " Exactly " + std::to_string(C) + " numbers are expected for this specifier - not",
                        " more and not less - take care, I`ll become angry")
            : e.doubles("xalloy-at-corners", C);
    std::copy(contents.begin(), contents.end(), p.xalloy_at_corners.begin());
    if (checked) {
        // Two separate passes make a negative content take precedence: for 1.2 0.5 -0.1 0.5 the
        // negative one is reported first, although 1.2 stands before it. The report receives the
        // full list, not just the offending number.
        for (const double c : contents)
            if (c < 0.0)
                e.unphysical("xalloy-at-corners", " Alloy concentration must be positive! I`ve found",
                             contents);
        for (const double c : contents)
            if (c > 1.0)
                e.unphysical("xalloy-at-corners", " Alloy concentration must be less than >one< ! I`ve found",
                             contents);
    }

    // The count comes from the size of the record's own array, so the copy below fills it exactly
    // and the rectangle and box kinds share this code.
    const int coordinates = static_cast<int>(p.position_corners.size());
    const auto& q = e.doubles("position-corners", coordinates);
    std::copy(q.begin(), q.end(), p.position_corners.begin());
    if (checked && !box) {
        // Corner k holds x at position 2k-1 and y at 2k. Corners 1 and 4 share x1, 2 and 3 share
        // x2, 1 and 2 share y1, 3 and 4 share y2. The input 0 0 10 0 10 5 0 5 passes: positions 1
        // and 7 are 0, 3 and 5 are 10, 2 and 4 are 0, 6 and 8 are 5.
        if (!(at1(q, 1) == at1(q, 7) && at1(q, 3) == at1(q, 5) && at1(q, 2) == at1(q, 4) &&
              at1(q, 8) == at1(q, 6)))
            corner_geometry(e, false, false);
        // One comparison per axis is enough here, because the equalities have already been
        // established. The strict signs also reject a rectangle without extent, such as x1 = x2.
        if (!(at1(q, 1) < at1(q, 3) && at1(q, 4) < at1(q, 6))) corner_geometry(e, false, true);
    } else if (box) {
        // Corner k holds x, y, z at positions 3k-2, 3k-1 and 3k. The six groups are x1, x2, y1,
        // y2, z1 and z2 in this order; x1, for example, belongs to corners 1, 4, 5 and 8, hence
        // positions 1, 10, 13 and 22.
        if (!(all_equal(q, {1, 10, 13, 22}) && all_equal(q, {4, 7, 16, 19}) && all_equal(q, {2, 5, 14, 17}) &&
              all_equal(q, {8, 11, 20, 23}) && all_equal(q, {3, 6, 9, 12}) && all_equal(q, {15, 18, 21, 24})))
            corner_geometry(e, true, false);
        // Compares x and y between neighbouring corners of the z1 face, and z between corner 1
        // (position 3) and corner 5 (position 15).
        if (!(at1(q, 1) < at1(q, 4) && at1(q, 5) < at1(q, 8) && at1(q, 3) < at1(q, 15)))
            corner_geometry(e, true, true);
    }

    const auto& orientation = e.integers("orientation", 3);
    std::copy(orientation.begin(), orientation.end(), p.orientation.begin());
    const int axes = box ? 3 : 2;
    int sum = 0;
    for (const int a : orientation)
        sum += std::abs(a);
    // Absolute values are summed, so the sign of an entry does not matter: 1 0 1 gives 2 and fits
    // a rectangle, 1 1 1 gives 3 and fits the box. This test also holds for xy_bilinear, which
    // leaves right after it.
    if (sum != axes) {
        inconsistent(e, "orientation");
        msg::line(box ? " Only the following entry is allowed:"
                      : " Only one of the following entries allowed:");
        msg::line(box ? " 1 1 1" : " 1 1 0  ||  0 1 1  ||  1 0 1");
        msg::line(" What I`ve found is: ", msg::values(orientation));
        msg::end();
    }
    if (!checked) return;
    // The domain must have at least as many dimensions as the profile has axes. The module's masks
    // must therefore be set before a checked profile is read. The hints are printed for the
    // rectangle kinds; a box gets the frame and keyword alone.
    if (masks::domain_dimension < axes) {
        inconsistent(e, "");
        if (!box) {
            msg::line(" Give me some hints in which way I should apply an alloying");
            msg::line(" function that varies in two dimensions to an one dimensional");
            msg::line(" problem.");
        }
        msg::end();
    }
    // Counts the simulated axes among those along which the profile varies. For orientation 1 1 0
    // and simulation_orientation 0 1 1, just the second axis counts, so the sum is 1 instead of 2
    // and the run stops, even though the domain has enough dimensions.
    int simulated = 0;
    for (std::size_t a = 0; a < 3; ++a)
        if (orientation[a] != 0) simulated += std::abs(masks::simulation_orientation[a]);
    if (simulated != axes) {
        inconsistent(e, "");
        msg::line(" Alloying function varies in a plane which is not simulated!");
        msg::line(" simulation_orientation      = ", msg::values(masks::simulation_orientation));
        msg::line(" alloy conc. varies in plane = ", msg::values(orientation));
        msg::end();
    }
}

} // namespace

// Like the other three readers below, it picks the record by its one-based instance and leaves the
// rest to read_corners; the corner count C is deduced from the record's type, so kind and record
// must fit together.
void read_para_bilinear(int instance, int function_number, std::string_view function_name,
                        int material_number) {
    read_corners(at1(pa::para_bilinear, instance), corners::bilinear, function_number, function_name,
                 material_number, "read_para_bilinear.");
}

void read_para_biparabolic(int instance, int function_number, std::string_view function_name,
                           int material_number) {
    read_corners(at1(pa::para_biparabolic, instance), corners::biparabolic, function_number, function_name,
                 material_number, "read_para_biparabolic.");
}

void read_para_triparabolic(int instance, int function_number, std::string_view function_name,
                            int material_number) {
    read_corners(at1(pa::para_triparabolic, instance), corners::triparabolic, function_number, function_name,
                 material_number, "read_para_triparabolic.");
}

// Shares the rectangle layout of the bilinear kind, but its corner values are stored as given.
void read_para_xy_bilinear(int instance, int function_number, std::string_view function_name,
                           int material_number) {
    read_corners(at1(pa::para_xy_bilinear, instance), corners::xy_bilinear, function_number, function_name,
                 material_number, "read_para_xy_bilinear");
}

} // namespace sq3::read_profile_parameters
