#include "current_block/current_block_auxiliaries/get_current.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <array>
#include <string>

namespace sq3::get_current {

namespace {

namespace g = gitter;

int dim() {
    return module_common_masks::domain_dimension;
}

// Moves the octant's cell across axis d into the grid: the first node has
// no cell below, the last none above.
int mirrored(int octant, int d, int node) {
    const int bit = 1 << (d - 1);
    const bool up = box_geometry::upper(octant, d);
    if (node == 1 && !up) return octant + bit;
    if (node == box_geometry::nodes_along(d) && up) return octant - bit;
    return octant;
}

[[noreturn]] void fail(const std::string& text) {
    out::print({text});
    stop();
}

void check_range(std::string_view routine, std::string_view name, int value, int last) {
    if (value < 1 || value > last)
        fail("Error " + std::string(routine) + ": " + std::string(name) + " out of range.");
}

// The edge component along `flow` seen from the octant, mirrored into the
// grid across the other simulated axes.
double edge_component(int flow, std::array<int, 3> node, int octant, std::string_view chargec) {
    for (int d = 1; d <= dim(); ++d)
        if (d != flow) octant = mirrored(octant, d, at1(node, d));
    const std::vector<double> v =
        current_functions::extract_current(node[0], node[1], node[2], octant, chargec, true, true);
    return at1(v, flow);
}

} // namespace

double get_current_x(int i_prime, int j, int k, int octant, std::string_view chargec) {
    check_range("get_current_x", "i_prime", i_prime, g::n_1 - 1);
    check_range("get_current_x", "j", j, g::n_2);
    check_range("get_current_x", "k", k, g::n_3);
    if (dim() == 2 && octant != 2 && octant != 4)
        fail("Error get_current_x: 'octant' expected to be '2' or '4'.");
    if (dim() == 3 && octant != 2 && octant != 4 && octant != 6 && octant != 8)
        fail("Error get_current_x: 'octant' expected to be '2', '4', '6' or '8'.");
    return edge_component(1, {i_prime, j, k}, octant, chargec);
}

double get_current_y(int i, int j_prime, int k, int octant, std::string_view chargec) {
    check_range("get_current_y", "j_prime", j_prime, g::n_2 - 1);
    check_range("get_current_y", "i", i, g::n_1);
    check_range("get_current_y", "k", k, g::n_3);
    if (dim() == 2 && octant != 3 && octant != 4)
        fail("Error get_current_y: 'octant' expected to be '3' or '4'.");
    if (dim() == 3 && octant != 3 && octant != 4 && octant != 7 && octant != 8)
        fail("Error get_current_y: 'octant' expected to be '3', '4', '7' or '8'.");
    return edge_component(2, {i, j_prime, k}, octant, chargec);
}

double get_current_z(int i, int j, int k_prime, int octant, std::string_view chargec) {
    check_range("get_current_z", "i", i, g::n_1);
    check_range("get_current_z", "j", j, g::n_2);
    check_range("get_current_z", "k_prime", k_prime, g::n_3 - 1);
    if (octant < 5 || octant > 8) fail("Error get_current_z: 'octant' expected to be '5', '6', '7' or '8'.");
    return edge_component(3, {i, j, k_prime}, octant, chargec);
}

double getcurrentcomponent(int i, int j, int k, std::string_view chargec, std::string_view directionc) {
    int component = 0;
    if (directionc == "x")
        component = 1;
    else if (directionc == "y")
        component = 2;
    else if (directionc == "z")
        component = 3;
    else {
        out::print({"Error get_current: directionC ill-defined. directionC = ", directionc});
        stop();
    }
    const struct {
        const char* name;
        int value, cells;
        const char* label;
    } ranges[] = {{"i", i, g::n_1_matgrid, ", n_1_MatGrid = "},
                  {"j", j, g::n_2_matgrid, ", n_2_MatGrid = "},
                  {"k", k, g::n_3_matgrid, ", n_3_MatGrid = "}};
    for (const auto& r : ranges)
        if (r.value < 1 || r.value > r.cells) {
            out::print({"Error get_current: " + std::string(r.name) + " out of range. " + r.name + " = ",
                        r.value, r.label, r.cells});
            stop();
        }
    const int d = dim();
    if (d < 1 || d > 3) {
        out::print({"Error get_current: domain_dimension ill-defined. domain_dimension = ", d});
        stop();
    }
    // Corner c - 1 = bx + 2 by + 4 bz of the cell sees the cell in the
    // octant opposite to it, 2^d - c + 1. Its components point out of the
    // corner's box, so a corner on the upper side along the component's
    // axis gives the current along the axis with the sign turned.
    if (component > d) return 0.0; // no current along an axis the domain does not have
    const int corners = 1 << d;
    double sum = 0.0;
    for (int c = 1; c <= corners; ++c) {
        const std::array<int, 3> node{i + ((c - 1) & 1), j + (((c - 1) >> 1) & 1), k + (((c - 1) >> 2) & 1)};
        const std::vector<double> v = current_functions::extract_current(
            node[0], node[1], node[2], corners - c + 1, chargec, true, true);
        const bool upper_corner = (((c - 1) >> (component - 1)) & 1) != 0;
        sum += upper_corner ? -at1(v, component) : at1(v, component);
    }
    return sum / corners;
}

} // namespace sq3::get_current
