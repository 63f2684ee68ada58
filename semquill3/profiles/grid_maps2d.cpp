/*
 * Writes 2D data as text files with one number per line and no coordinates, so the place of a
 * value follows from the loop order alone. The axis files give the matching coordinates, and their
 * order must agree with that of the maps. Maps on the doubled node grid visit the two x halves of
 * a node in turn, with y running fastest, and reach the data through the octant addresses of the
 * node. The mass output writes its axes first and then goes through clusters, equations and
 * degeneracy indices, with zeros outside the cluster.
 */
#include "profiles/grid_maps2d.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/field_text.hpp"
#include "profiles/sg_bands.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sq3::out_routines2d {

namespace {

namespace g = gitter;
namespace ib = input_block_one;

class value_file {
  public:
    explicit value_file(std::string_view name) : f_(name, "out_routines2d") {}
    void operator()(double v) {
        f_.put(' ');
        f_.line(fortran_format::format_es(v, 16, 8));
    }

  private:
    field_text::text_file f_;
};

// The addresses of the four octants of node (i, j).
std::array<int, 4> octant_addresses(int i, int j) {
    std::array<int, 4> a{};
    structure_functions::get_addresses_from_phys(i, j, 1, a);
    return a;
}

std::string three(int n) {
    return zero_padded_integer::int_to_char999(n);
}

} // namespace

// A grid of 2 by 3 nodes gives 4 times 6 = 24 lines. A node whose octants share one unknown writes
// the same value four times.
void data_on_dble_grid(std::span<const double> values, std::string_view filename) {
    value_file f(filename);
    for (int i = 1; i <= g::n_1; ++i)
        for (int side : {0, 1}) // octants 1 and 3, then 2 and 4
            for (int j = 1; j <= g::n_2; ++j) {
                const auto a = octant_addresses(i, j);
                f(at1(values, at1(a, 1 + side)));
                f(at1(values, at1(a, 3 + side)));
            }
}

void print_x_y_axes(int kind, std::string_view base) {
    // Checked before the files are opened, so an unknown kind leaves no empty files behind.
    if (kind < 1 || kind > 3) return;
    const std::string b(fortran_text::trim(base));
    value_file x(b + "_X.dat");
    value_file y(b + "_Y.dat");
    if (kind == 1) {
        // The indices of the last material point are also the numbers of cells along x and y. One
        // line of cells per axis is enough, as each coordinate is taken to depend on its own index
        // only.
        const auto last = ib::i_j_k_2_ijk(define_geometry::n_material_points);
        for (int i = 1; i <= last[0]; ++i)
            x(ib::material_coordinates(ib::ijk_2_i_j_k(i, 1, 1))[0]);
        for (int j = 1; j <= last[1]; ++j)
            y(ib::material_coordinates(ib::ijk_2_i_j_k(1, j, 1))[1]);
        return;
    }
    if (kind == 3) {
        for (int i = 1; i <= g::n_1; ++i)
            x(g::xgridv_nm(i));
        for (int j = 1; j <= g::n_2; ++j)
            y(g::ygridv_nm(j));
        return;
    }
    // With a smallest spacing of 0.5 nm the shift is 0.005 nm, so a node at 10 nm appears as 9.995
    // and 10.005. Such a small shift keeps the doubled coordinates in ascending order. The spacing
    // arrays must not be empty.
    const double dx = 0.01 * *std::min_element(g::h_1v.begin(), g::h_1v.end()) / grid_sources::l0();
    const double dy = 0.01 * *std::min_element(g::h_2v.begin(), g::h_2v.end()) / grid_sources::l0();
    for (int i = 1; i <= g::n_1; ++i) {
        x(g::xgridv_nm(i) - dx);
        x(g::xgridv_nm(i) + dx);
    }
    for (int j = 1; j <= g::n_2; ++j) {
        y(g::ygridv_nm(j) - dy);
        y(g::ygridv_nm(j) + dy);
    }
}

void mass_out2d(int band, std::string_view carrier, std::string_view directory) {
    const std::string dir(fortran_text::trim(directory));
    print_x_y_axes(1, dir + "mass_grid_V");
    print_x_y_axes(2, dir + "mass_grid_P");
    // The axes are already written here, so any other carrier yields the axes files and no masses.
    if (carrier != "el" && carrier != "hl") return;
    const bool el = carrier == "el";
    const std::string tag = el ? "cb" : "vb";
    const auto last = ib::i_j_k_2_ijk(define_geometry::n_material_points);
    std::vector<int> local(static_cast<std::size_t>(define_geometry::n_material_points));
    for (int qc = 1; qc <= g::num_qr_regions; ++qc) {
        int count = 0;
        std::optional<std::vector<int>> sgv;
        bool ok = false;
        out_routines::get_sg_for_band(band, carrier, qc, count, sgv, ok);
        // Ends the whole loop instead of skipping one cluster, so later clusters are not looked
        // at.
        if (!ok || count == 0 || !sgv || sgv->empty() || sgv->front() == 0) break;
        // The cluster's number of every material point, 0 outside it.
        std::fill(local.begin(), local.end(), 0);
        const auto& points = g::map_qr_halvardv(qc);
        // Inverts the cluster's point list: the masses are stored by cluster number, but the files
        // run over the material points.
        for (int n = 1; n <= points.number_of_points; ++n)
            at1(local, points.halvard_grid_points(n)) = n;
        const auto& equations = at1(quantum_models::def_quantum_modelsm, qc).sg_chargeV[el ? 0 : 1].sg;
        for (int sg : *sgv) {
            const quantum_models::data_sg& e = at1(equations, sg);
            for (int d = 1; d <= e.num_deg; ++d) {
                // Band 1, cluster 1, equation 2 and degeneracy 1 of the electrons give
                // "cb001_qc001_sg002_deg001value.dat".
                const std::string tail = tag + three(band) + "_qc" + three(qc) + "_sg" + three(sg) + "_deg" +
                                         three(d) + "value.dat";
                for (int c = 1; c <= 2; ++c) {
                    value_file f(dir + "mass_V" + std::to_string(c) + "_" + tail);
                    for (int i = 1; i <= last[0]; ++i)
                        for (int j = 1; j <= last[1]; ++j) {
                            // Numbers in the cluster start at 1, so 0 marks a point outside, for
                            // which no mass is looked up.
                            const int n = at1(local, ib::ijk_2_i_j_k(i, j, 1));
                            f(n > 0 ? e.mass_xym(d, n, c) : 0.0);
                        }
                }
                value_file p(dir + "mass_P_" + tail);
                for (int i = 1; i <= g::n_1; ++i)
                    for (int side : {0, 1})
                        for (int j = 1; j <= g::n_2; ++j) {
                            // Tested per node, so all four octants of a node outside the cluster
                            // get 0 and the cluster numbering is not consulted for them.
                            const bool inside = g::quantum_gridm(i, j, 1) == qc;
                            const auto a = octant_addresses(i, j);
                            // Octants 1 and 3, then 2 and 4 on the second pass: the same order as
                            // in data_on_dble_grid, which the "mass_grid_P" axes fit.
                            for (int o : {1 + side, 3 + side})
                                p(inside ? e.mass_parallelm(d, g::quantumreg_num_dblev(at1(a, o))) : 0.0);
                        }
            }
        }
    }
}

} // namespace sq3::out_routines2d
