/*
 * Turns jumps of the polarization between neighbouring material cells into bound charge on the
 * physical grid. Each public set-up function describes its kind in a polarization_kind and hands
 * it to setup_polarization, which sizes the background array, tabulates P per material point and
 * then takes the 1D or the 2D/3D path. The charge is P on the lower side minus P on the upper
 * side: at ordinary nodes it is spread over the node's volume, between two materials it stays a
 * surface charge. Results go straight into the module polarizations, which the descriptor refers
 * to.
 */
#include "setup_structure/material_data_block_four.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/treat_profiles/mod_alloy.hpp"
#include "interface_to_input_parser/input_block_four.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "store_data/polarizations.hpp"
#include "strain/strain_tensor_access.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace sq3::material_data_block_four {

namespace {

namespace g = gitter;
namespace sf = structure_functions;

// The exact inputs of one point's polarization: material number, alloy
// content and, for the piezoelectric one, the nine strain components, as bit
// patterns, so that equal keys give bit-identical results.
struct point_key {
    // Word 0 is the material number, word 1 the alloy content, words 2 to 10 the strain; a
    // pyroelectric key leaves the strain words at 0.
    std::array<std::uint64_t, 11> bits{};
    // Equality compares bits, not numbers: +0.0 and -0.0 count as different, which costs one more
    // query but cannot give a point a wrong row.
    bool operator==(const point_key&) const = default;
};

struct point_key_hash {
    std::size_t operator()(const point_key& k) const {
        std::uint64_t h = 1469598103934665603ULL;
        for (const std::uint64_t b : k.bits)
            h = (h ^ b) * 1099511628211ULL;
        // Multiplication carries bits only upwards, and doubles such as 0.5 have zeros in their
        // low bits, so high bits are folded down to spread the keys over the buckets.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// A material without an alloy profile (function 0) has a content that no
// position enters: the point's coordinates are looked up only otherwise.
point_key material_key(std::string_view routine, int m) {
    const int material = material_point::material_of_point(routine, m);
    const auto& info = module_type_material_info::material_info[static_cast<std::size_t>(material - 1)];
    const double x = info.alloy_function_number == 0
                         ? mod_alloy::alloy_content(0, info.alloy_function_instance, {})
                         : material_point::locate_content(routine, m).x;
    point_key k;
    k.bits[0] = static_cast<std::uint64_t>(material);
    k.bits[1] = std::bit_cast<std::uint64_t>(x);
    return k;
}

point_key pyro_key(int m) {
    return material_key("get_pyroelectricity", m);
}

point_key piezo_key(int m) {
    // The strain is read here, so it must be up to date before the piezoelectric set-up runs;
    // points of one material and content share a row only if all nine components agree.
    point_key k = material_key("piezo_polarization_xyz", m);
    const auto eps = getstraintensor_cxyz(m);
    std::size_t b = 2;
    for (const auto& row : eps)
        for (const double e : row)
            k.bits[b++] = std::bit_cast<std::uint64_t>(e);
    return k;
}

// What the two twins differ in.
struct polarization_kind {
    const char* heading;
    const char* interface_label;
    const char* boundary_label;
    const char* left_note;
    const char* right_note;
    void (*query)(int, std::span<double>);
    point_key (*key)(int); // everything query reads of a point
    // In 1D, false sets the charges at the two ends to 0; in 2D and 3D, true makes the
    // polarization outside the domain 0.
    bool keep_boundaries;
    array1<double>& background;
    array2<double>& interfaces;
    array1<double>& boundaries;
};

int dimension() {
    return module_common_masks::domain_dimension;
}

// P of every material grid point, dim components each (row m - 1). The
// query runs once per distinct key; a point whose key was seen before copies
// the row of the first point with that key.
std::vector<double> polarization_table(const polarization_kind& kind, int dim) {
    const int points = define_geometry::n_material_points;
    const auto d = static_cast<std::size_t>(dim);
    std::vector<double> p(static_cast<std::size_t>(points) * d);
    std::unordered_map<point_key, int, point_key_hash> first;
    for (int m = 1; m <= points; ++m) {
        const auto row = static_cast<std::size_t>(m - 1) * d;
        // try_emplace keeps an existing entry, so seen->second stays the first point with this
        // key, whose row is already filled because points are visited in ascending order. With dim
        // = 2 and points 1 and 3 alike, the row at offset 4 is copied from offset 0.
        const auto [seen, fresh] = first.try_emplace(kind.key(m), m);
        if (fresh) {
            kind.query(m, std::span<double>(p).subspan(row, d));
        } else {
            const auto from = static_cast<std::size_t>(seen->second - 1) * d;
            std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(from), d,
                        p.begin() + static_cast<std::ptrdiff_t>(row));
        }
    }
    return p;
}

void boundary_line(const polarization_kind& kind, double value, const char* side) {
    out::write("(A,EN18.8,A)", {kind.boundary_label, value, side});
}

// One end of a 1D domain: the charge, and without the switch the note and
// the charge set to 0.
void domain_end(const polarization_kind& kind, int end, double value) {
    const char* side = end == 1 ? " [C/m^2]  (left boundary)" : " [C/m^2] (right boundary)";
    kind.boundaries(end) = value;
    boundary_line(kind, value, side);
    // The computed charge is printed already, so the output shows both the value found and the 0
    // that replaces it.
    if (!kind.keep_boundaries && value != 0.0) {
        out::line(end == 1 ? kind.left_note : kind.right_note);
        kind.boundaries(end) = 0.0;
        boundary_line(kind, 0.0, side);
    }
}

void one_dimensional(const polarization_kind& kind, const std::vector<double>& p) {
    const auto at = [&](int cell) { return p[static_cast<std::size_t>(cell - 1)]; };
    kind.interfaces.allocate({1, g::num_mult_points});
    kind.boundaries.allocate({2});
    const int n = g::n_1;
    for (int m = 1; m <= g::num_mult_points; ++m) {
        const int i = g::coord_mult_pointsm(m, 1);
        // Cell c lies between nodes c and c + 1. At either end of the domain both sides name the
        // same cell, so the interface charge is 0 and the end charge goes to boundaries instead.
        // With n = 5, node 1 takes cells 1 and 1, node 3 cells 2 and 3, node 5 cells 4 and 4.
        const int left = i == 1 ? 1 : i - 1;
        const int right = i == 1 ? 1 : i == n ? i - 1 : i;
        kind.interfaces(1, m) = at(left) - at(right);
        out::write("(A,I4,A,EN18.8,A)", {kind.interface_label, m, ": ", kind.interfaces(1, m), " [C/m^2]"});
    }
    // Outside the domain P counts as 0, which leaves -P of the first cell on the left and +P of
    // the last cell on the right.
    domain_end(kind, 1, 0.0 - at(1));
    domain_end(kind, 2, at(n - 1) - 0.0);
    // Only inner nodes that are no multiple point get a volume density; dividing by the node's
    // volume turns charge per area into charge per volume.
    for (int i = 2; i <= n - 1; ++i)
        if (g::pointinfom(i, 1, 1) == 0)
            kind.background(g::addressm(i, 1, 1)) = (at(i - 1) - at(i)) / sf::volumeelement(i, 1, 1);
}

void more_dimensional(const polarization_kind& kind, const std::vector<double>& p, int dim) {
    const auto faces = getinterfacemapping();
    const int n_if = static_cast<int>(faces.size());
    const int octants = 1 << dim;
    kind.interfaces.allocate({n_if, g::num_mult_points});
    // With every polarization +0 each charge below is +0 - +0 scaled by a
    // finite area over a positive volume: the zero-filled arrays are the result.
    if (std::all_of(p.begin(), p.end(), [](double x) { return std::bit_cast<std::uint64_t>(x) == 0; }))
        return;
    const std::array<int, 3> last = {g::n_1, g::n_2, g::n_3};
    std::array<int, 8> mats{}, cells{};
    std::array<double, 12> area{};
    const auto component = [&](int cell, int axis) {
        return p[static_cast<std::size_t>(cell - 1) * static_cast<std::size_t>(dim) +
                 static_cast<std::size_t>(axis - 1)];
    };
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const int a = g::addressm(i, j, k);
                sf::getmaterialnumberofoctants(
                    i, j, k, std::span<int>(mats.data(), static_cast<std::size_t>(octants)));
                sf::getmaterialgridnumofoctants(
                    i, j, k, std::span<int>(cells.data(), static_cast<std::size_t>(octants)));
                const double v = sf::volumeelement(i, j, k);
                calculateareaofinterface(i, j, k,
                                         std::span<double>(area.data(), static_cast<std::size_t>(n_if)));
                const int m = g::pointinfom(i, j, k);
                const std::array<int, 3> node = {i, j, k};
                for (int f = 1; f <= n_if; ++f) {
                    const auto [oa, ob, axis] = faces[static_cast<std::size_t>(f - 1)];
                    double pa = component(cells[static_cast<std::size_t>(oa - 1)], axis);
                    double pb = component(cells[static_cast<std::size_t>(ob - 1)], axis);
                    if (kind.keep_boundaries) {
                        // At the lower end of the axis octant A lies outside the domain, at the
                        // upper end octant B does; P = 0 there leaves the full polarization of the
                        // inner cell as charge.
                        if (node[static_cast<std::size_t>(axis - 1)] == 1) pa = 0.0;
                        if (node[static_cast<std::size_t>(axis - 1)] ==
                            last[static_cast<std::size_t>(axis - 1)])
                            pb = 0.0;
                    }
                    // Only a face between different materials at a multiple point keeps a surface
                    // charge; other faces add to the node's density, even at a multiple point.
                    // With octant materials 1, 1, 2, 2 in 2D, faces 2 (1|3) and 4 (2|4) go to
                    // interfaces, faces 1 and 3 to background.
                    if (m == 0 ||
                        mats[static_cast<std::size_t>(oa - 1)] == mats[static_cast<std::size_t>(ob - 1)])
                        kind.background(a) += (pa - pb) * area[static_cast<std::size_t>(f - 1)] / v;
                    else
                        kind.interfaces(f, m) = pa - pb;
                }
            }
}

void setup_polarization(const polarization_kind& kind) {
    out::text(kind.heading);
    const int dim = dimension();
    kind.background.allocate({g::lengvecv});
    const auto p = polarization_table(kind, dim);
    if (dim == 1)
        one_dimensional(kind, p);
    else
        more_dimensional(kind, p, dim);
}

} // namespace

void setup_pyroelectricity() {
    namespace pol = polarizations;
    setup_polarization(
        {"Setup  pyroelectricity:", " interface (pyro)  ", " boundary  (pyro):       ",
         " Special treatment at boundaries:  Pyroelectric polarization set to zero.  (left boundary)",
         " Special treatment at boundaries:  Pyroelectric polarization set to zero. (right boundary)",
         input_block_four::get_pyroelectricity, pyro_key, control_numeric::pyrochargeatboundariesl,
         pol::background_pyrov, pol::interface_pyrov, pol::boundary_pyro1dv});
}

void setup_piezoelectricity() {
    namespace pol = polarizations;
    setup_polarization(
        {"Setup piezoelectricity:", " interface (piezo) ", " boundary  (piezo):      ",
         " Special treatment at boundaries: Piezoelectric polarization set to zero.  (left boundary)",
         " Special treatment at boundaries: Piezoelectric polarization set to zero. (right boundary)",
         input_block_four::get_piezoelectricity, piezo_key, control_numeric::piezochargeatboundariesl,
         pol::background_piezov, pol::interface_piezov, pol::boundary_piezo1dv});
}

std::vector<std::array<int, 3>> getinterfacemapping() {
    switch (dimension()) {
    case 1:
        stop("Error GetInterfaceMapping: This routine makes only sense for 2D and 3D but not for 1D.");
    case 2:
        // A and B differ by 1, 2 or 4 in octant number for axis 1, 2 or 3. The row order is shared
        // with calculateareaofinterface and the first index of the interface arrays, so they must
        // change together.
        return {{1, 2, 1}, {1, 3, 2}, {3, 4, 1}, {2, 4, 2}};
    case 3:
        return {{1, 5, 3}, {2, 6, 3}, {3, 7, 3}, {4, 8, 3}, {1, 3, 2}, {2, 4, 2},
                {5, 7, 2}, {6, 8, 2}, {1, 2, 1}, {3, 4, 1}, {5, 6, 1}, {7, 8, 1}};
    default:
        stop("Error GetInterfaceMapping: domain_dimension ill-defined.");
    }
}

void calculateareaofinterface(int i, int j, int k, std::span<double> area) {
    std::fill(area.begin(), area.end(), 0.0);
    // The spacing of index s along an axis, 0 outside 1 .. n - 1.
    const auto h = [](const array1<double>& hv, int n, int s) { return s >= 1 && s <= n - 1 ? hv(s) : 0.0; };
    // For node i, index i - 1 is the lower spacing and i the upper one; at node 1 the lower one is
    // 0, so faces reaching outside the domain get area 0.
    const auto h1 = [&](int s) { return h(g::h_1v, g::n_1, s); };
    const auto h2 = [&](int s) { return h(g::h_2v, g::n_2, s); };
    const auto h3 = [&](int s) { return h(g::h_3v, g::n_3, s); };
    const int dim = dimension();
    if (dim == 2) {
        // A face reaches halfway to the next node along the axis it is not normal to: face 1 (1|2)
        // runs along axis 2 on the lower side, and a spacing of 3 gives 1.5.
        area[0] = h2(j - 1) / 2;
        area[1] = h1(i - 1) / 2;
        area[2] = h2(j) / 2;
        area[3] = h1(i) / 2;
    } else if (dim == 3) {
        const double q = 0.25;
        // Half a spacing along each of the two in-plane axes gives the quarter. Face 2 (2|6) lies
        // on the upper side of axis 1 and the lower side of axis 2, hence h1(i) and h2(j - 1).
        area[0] = h1(i - 1) * h2(j - 1) * q;
        area[1] = h1(i) * h2(j - 1) * q;
        area[2] = h1(i - 1) * h2(j) * q;
        area[3] = h1(i) * h2(j) * q;
        area[4] = h1(i - 1) * h3(k - 1) * q;
        area[5] = h1(i) * h3(k - 1) * q;
        area[6] = h1(i - 1) * h3(k) * q;
        area[7] = h1(i) * h3(k) * q;
        area[8] = h2(j - 1) * h3(k - 1) * q;
        area[9] = h2(j) * h3(k - 1) * q;
        area[10] = h2(j - 1) * h3(k) * q;
        area[11] = h2(j) * h3(k) * q;
    }
}

} // namespace sq3::material_data_block_four
