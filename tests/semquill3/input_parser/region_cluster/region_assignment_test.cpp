// The assignment of grid points to boxes, which takes the points of the box
// in storage order, against the plain rule: every point of the grid tested
// with point_in_shape, the first axis slowest, the later region of equal
// priority taking over with one warning per point in that order.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace mcr = sq3::mod_cluster_regions;
namespace conv = sq3::module_common_grid_conversion;
using mcr::base_geometry;

namespace {

// Both vectors hold one entry per grid point under the same linear index, so region[i] and
// priority[i] belong together.
struct grid_state {
    std::vector<int> region, priority;
};

// Writes to module variables that outlive the call. The number of axes becomes the dimension, and
// the old planes are cleared first, as push_back would otherwise add to those of the previous
// case.
void use_grid(const std::vector<std::vector<double>>& axes) {
    sq3::module_common_masks::domain_dimension = static_cast<int>(axes.size());
    sq3::mod_grid_planes::grid_planes.clear();
    for (const auto& x : axes)
        sq3::mod_grid_planes::grid_planes.push_back(sq3::grid_type{x});
    // Comes last, once the dimension and the planes are set; reference() reads the strides in
    // conv_geo afterwards.
    conv::init_common_grid_conversion();
}

// The plain rule for one region: returns the counts, applies the region to
// `s` and appends the warnings to `warnings` as the program prints them.
mcr::region_takeover reference(const mcr::region_shape& r, grid_state& s, bool warn, std::string& warnings) {
    const auto& planes = sq3::mod_grid_planes::grid_planes;
    const std::size_t dim = planes.size();
    // Axes the grid does not have keep one index, so the same three loops serve one, two and three
    // dimensions.
    std::array<std::size_t, 3> n{1, 1, 1};
    for (std::size_t d = 0; d < dim; ++d)
        n[d] = planes[d].coordinates.size();
    mcr::region_takeover count;
    // This nesting fixes the order of the warnings, with x slowest. It is independent of the order
    // in which the points are stored.
    for (std::size_t a = 0; a < n[0]; ++a)
        for (std::size_t b = 0; b < n[1]; ++b)
            for (std::size_t c = 0; c < n[2]; ++c) {
                const std::array<std::size_t, 3> index{a, b, c};
                std::array<double, 3> x{};
                int p = 0;
                for (std::size_t d = 0; d < dim; ++d) {
                    x[d] = planes[d].coordinates[index[d]];
                    // The strides turn the index triple into the storage position, whichever axis
                    // runs fastest there.
                    p += static_cast<int>(index[d]) * conv::conv_geo[d];
                }
                if (!mcr::point_in_shape(r.geometry, r.values, r.line,
                                         std::span<const double>(x.data(), dim)))
                    continue;
                const auto ip = static_cast<std::size_t>(p);
                // A point is taken when its priority is lower or equal. With priority 3 on both
                // sides a point of region 1 goes to region 3 and leaves "old 1 new 3;", while a
                // higher priority skips the writes below.
                if (s.priority[ip] < r.priority) {
                    ++count.taken_new;
                } else if (s.priority[ip] == r.priority) {
                    // Only the text depends on `warn`; the takeover is counted and carried out
                    // either way.
                    if (warn)
                        warnings +=
                            "old " + std::to_string(s.region[ip]) + " new " + std::to_string(r.number) + ";";
                    ++count.taken_equal;
                } else {
                    continue;
                }
                // Follows the warning, which still needs the old number from this entry.
                s.region[ip] = r.number;
                s.priority[ip] = r.priority;
            }
    return count;
}

// The old region numbers of the printed warnings, in the same form.
std::string warnings_of(const std::string& out) {
    std::string w, old_number;
    const std::string old_label = " Old region number: ", new_label = " New region number: ";
    // In each printed warning the new number stands before the old one, so the search finds the
    // new label first and then looks for the old label behind that line.
    for (std::size_t at = 0; (at = out.find(new_label, at)) != std::string::npos;) {
        const std::size_t end = out.find('\n', at);
        const std::string new_line = out.substr(at + new_label.size(), end - at - new_label.size());
        const std::size_t o = out.find(old_label, end);
        const std::size_t o_end = out.find('\n', o);
        const std::string old_line = out.substr(o + old_label.size(), o_end - o - old_label.size());
        // Going through an integer drops the padding blanks, which makes the text equal to the one
        // reference() builds.
        const auto number = [](const std::string& t) { return std::to_string(std::stoi(t)); };
        w += "old " + number(old_line) + " new " + number(new_line) + ";";
        // Resumes behind the old-number line, so that the next round finds the next warning.
        at = o_end;
    }
    return w;
}

// The axes hold the coordinates of the grid points, one vector per axis, and their number sets the
// dimension of the case.
struct box_case {
    const char* name;
    std::vector<std::vector<double>> axes;
    std::vector<mcr::region_shape> regions; // applied in this order
    bool warn;
};

// The number of bounds picks the geometry: two give an interval, four a rectangle, and other
// counts, here six, a cuboid. The size has to be read before the values are moved into the shape.
mcr::region_shape box(int number, int priority, std::vector<double> values) {
    mcr::region_shape r;
    r.number = number;
    r.priority = priority;
    r.geometry = values.size() == 2   ? base_geometry::box_1d
                 : values.size() == 4 ? base_geometry::box_2d
                                      : base_geometry::box_3d;
    r.values = std::move(values);
    return r;
}

} // namespace

TEST(RegionAssignment, BoxesTakeThePointsThePlainRuleGivesThemWithTheWarningsInItsOrder) {
    const std::vector<double> ten{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5};
    const std::vector<double> six{0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
    const std::vector<double> four{0.5, 1.5, 2.5, 3.5};
    // Worked example for equal priority: region 3 covers x = 2.5, 3.5, 4.5 and y = 1.5 to 4.5. For
    // each x the old numbers run 1, 1, 2, 2, which makes twelve warnings. In the last case four
    // bounds on a 3D grid take 2 * 2 points in the plane times 4 along z, 16 in all.
    const std::vector<box_case> cases = {
        {"1D, bounds on centres and beyond the grid",
         {ten},
         {box(1, 1, {1.5, 4.5}), box(2, 1, {8.5, 20})},
         true},
        {"1D, reversed bounds hold nothing", {ten}, {box(1, 1, {6, 2})}, true},
        {"2D, a box beyond the last centre",
         {ten, six},
         {box(1, 1, {0, 10, 0, 6}), box(2, 2, {9.6, 12, 0, 6})},
         true},
        // Region 3 overlaps the lower half (region 1) and the upper half
        // (region 2) at equal priority: the warnings alternate in the plain
        // order (x slowest) and would come in blocks in storage order.
        {"2D, equal priority over two regions",
         {ten, six},
         {box(1, 3, {0, 10, 0, 3}), box(2, 3, {0, 10, 3, 6}), box(3, 3, {2, 5, 1, 5})},
         true},
        {"2D, equal priority without warnings",
         {ten, six},
         {box(1, 3, {0, 10, 0, 3}), box(2, 3, {0, 10, 3, 6}), box(3, 3, {2, 5, 1, 5})},
         false},
        {"3D, a lower priority leaves the points",
         {six, four, four},
         {box(1, 5, {0, 6, 0, 4, 0, 4}), box(2, 2, {1, 3, 1, 3, 1, 3}), box(3, 5, {2, 4, 0, 2, 1, 3})},
         true},
        {"3D grid, a box of the first two axes takes every point along z",
         {six, four, four},
         {box(1, 1, {1, 3, 0, 2})},
         true},
    };
    for (const auto& c : cases) {
        use_grid(c.axes);
        std::size_t points = 1;
        for (const auto& x : c.axes)
            points *= x.size();
        // Region 9 with priority 0 is the common start of both states. The regions of the cases
        // have higher priorities, so the first one finds only points to take as new.
        grid_state got{std::vector<int>(points, 9), std::vector<int>(points, 0)};
        grid_state want = got;
        std::string want_warnings;
        std::string printed;
        // Regions build on each other: each one meets the numbers and priorities left by those
        // before it, in both states alike.
        for (const auto& r : c.regions) {
            const auto w = reference(r, want, c.warn, want_warnings);
            mcr::region_takeover g;
            {
                // Captures just the call under test; the text of all regions of the case is joined
                // and compared once at the end.
                sq3::out::capture cap;
                g = mcr::assign_region(r, got.region, got.priority, c.warn);
                printed += cap.str();
            }
            EXPECT_EQ(g.taken_new, w.taken_new) << c.name << ", region " << r.number;
            EXPECT_EQ(g.taken_equal, w.taken_equal) << c.name << ", region " << r.number;
        }
        EXPECT_EQ(got.region, want.region) << c.name;
        EXPECT_EQ(got.priority, want.priority) << c.name;
        // Compares content and order. Where warnings are off, the expected text is empty and the
        // output must hold no line with a new region number.
        EXPECT_EQ(warnings_of(printed), want_warnings) << c.name;
    }
    // The grid and dimension set by use_grid are shared program state and must not reach tests
    // that run later.
    sq3::run_state::reset_all();
}
