/*
 * Evaluates the electron and hole current densities of the material grid cells and writes them as
 * text tables or AVS fields. Both cell-wise routines first ask whether a current cluster is active
 * and in 1D write the combined table. They then exchange the global potential, Fermi level and
 * band edge fields for the saved ones while they loop over the cells. Each carrier is filled into
 * zeroed arrays, scaled from A/m^2 to A/cm^2 and written before the next one starts. The 1D table
 * takes its numbers from the stored 1D current solution and needs no exchange.
 */
#include "profiles/current_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "current_block/current_block_auxiliaries/get_current.hpp"
#include "current_block/current_fields.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/unit_conversions.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "output/profile_output.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "profiles/fermi_levels.hpp"
#include "profiles/prepare_for_output.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace sq3::out_routines2d {

namespace {

namespace g = gitter;

// Tests the cell-to-cluster map before the count and the flags, so a device whose map was never
// filled ends here. One active cluster is enough: flags {false, true} give true.
bool any_current_cluster() {
    namespace cc = mod_current_cluster_grid_points;
    if (mod_belongs_to_current_cluster::belongs_to_current_cluster.empty()) return false;
    if (cc::n_current_clusters_defined < 1) return false;
    return std::any_of(cc::cluster_active.begin(), cc::cluster_active.end(), [](bool a) { return a; });
}

// Inside the output step the contacts are pinned: the band edges of the
// contact surface nodes are cleared, and their densities would give the
// faces next to a contact meaningless currents. The currents are taken
// from the solved fields, which the output step keeps, put back for the
// guard's life.
class solved_fields {
  public:
    // The decision is taken once, from the saved potential alone, and remembered. Testing again in
    // the destructor could give another answer, because the exchange also trades the allocation
    // state of the two arrays.
    solved_fields() : swapped_(save_for_output::phiv_save.allocated()) { exchange(); }
    // A swap undoes itself, so the second exchange restores both sides, also when a writer throws.
    // A second guard nested in the first would for the same reason bring the pinned fields back.
    ~solved_fields() { exchange(); }
    // A copy would run one exchange more on destruction and leave the fields on the wrong side.
    solved_fields(const solved_fields&) = delete;
    solved_fields& operator=(const solved_fields&) = delete;

  private:
    // The five fields change sides together, so that potential, Fermi levels and band edges belong
    // to the same state. While the guard lives, save_for_output holds the pinned set.
    void exchange() {
        if (!swapped_) return;
        namespace s = save_for_output;
        std::swap(potentials::phiv, s::phiv_save);
        std::swap(fermi_level::fermi_nv, s::fermi_nv_save);
        std::swap(fermi_level::fermi_pv, s::fermi_pv_save);
        std::swap(physical_data::e_cm, s::e_cm_save);
        std::swap(physical_data::e_vm, s::e_vm_save);
    }
    bool swapped_;
};

} // namespace

void current_output(std::string_view directory, std::optional<int> step) {
    if (!any_current_cluster()) return;
    const int dim = grid_sources::dim();
    // This is the label alone; the numbers are converted separately by the factor 1.0e-4 below,
    // and the two must stay in step.
    const std::string unit(fortran_text::trim(unitcurrent(dim, "cm")));
    if (dim == 1) out_routines1d::current_output1d(directory, step);
    // The return comes before the guard and the arrays, so a 3D run leaves the fields untouched
    // and prints no closing message.
    if (dim == 3) return;
    // Two edges of a cell along each axis give its mean in 2D.
    const double m = dim == 1 ? 1.0 : 0.5;
    const int n = define_geometry::n_material_points;
    const std::string dir(fortran_text::trim(directory));
    // In 1D y has no elements: filling and scaling it do nothing, and it may be indexed in the 2D
    // branch only.
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(dim == 2 ? n : 0));
    const solved_fields solved;
    for (const char* carrier : {"el", "hl"}) {
        // Contact cells are skipped in the loop, not written, so this zero is the value they show
        // in the files.
        std::fill(x.begin(), x.end(), 0.0);
        std::fill(y.begin(), y.end(), 0.0);
        const std::string stem = "current_" + std::string(carrier) + std::string(grid_sources::dimensionc());
        const std::string suffix = profiles::index_suffix(step);
        const std::string x_name = stem + "_x" + suffix, y_name = stem + "_y" + suffix;
        for (int k = 1; k <= g::n_3_matgrid; ++k)
            for (int j = 1; j <= g::n_2_matgrid; ++j)
                for (int i = 1; i <= g::n_1_matgrid; ++i) {
                    const int p = input_block_one::ijk_2_i_j_k(i, j, k);
                    if (poisson::poisson_contact_cells.owner(p) != 0) continue;
                    if (dim == 1) {
                        // One edge represents the cell in 1D, hence octant 2 alone and m = 1.
                        at1(x, p) = m * get_current::get_current_x(i, j, k, 2, carrier);
                        continue;
                    }
                    // Both edges of each axis evaluated in the cell itself:
                    // octant 4 of its lower corner, 2 (x) or 3 (y) of the
                    // upper one, so that a neighbour of another material
                    // does not enter.
                    at1(x, p) = m * (get_current::get_current_x(i, j, k, 4, carrier) +
                                     get_current::get_current_x(i, j + 1, k, 2, carrier));
                    // For y the second edge is the neighbour in i, so the index step and the
                    // octant both differ from the x case.
                    at1(y, p) = m * (get_current::get_current_y(i, j, k, 4, carrier) +
                                     get_current::get_current_y(i + 1, j, k, 3, carrier));
                }
        for (double& v : x)
            v *= 1.0e-4; // A/m^2 -> A/cm^2
        for (double& v : y)
            v *= 1.0e-4;
        if (dim == 2) {
            out_avs::writematerialgridvectoravs(x, "current_x", x_name, directory);
            out_avs::writematerialgridvectoravs(y, "current_y", y_name, directory);
        } else {
            // This writer takes the full path in one string, whereas the AVS writer takes name and
            // directory apart.
            profile_output::writematerialgridarray(x, dir + x_name,
                                                   "position[nm]  " + std::string(carrier) + unit);
        }
    }
    out::line(" Current density output done in units of [A/cm^2].");
}

void current_output_new(std::string_view directory, std::optional<int> step) {
    if (!any_current_cluster()) return;
    const int dim = grid_sources::dim();
    const std::string unit(fortran_text::trim(unitcurrent(dim, "cm")));
    if (dim == 1) out_routines1d::current_output1d(directory, step);
    const int n = define_geometry::n_material_points;
    const std::string dir(fortran_text::trim(directory));
    // One row per axis, with the material point as the inner index. The number of rows is dim, so
    // the loops over d below must not run past it.
    std::vector<std::vector<double>> table(static_cast<std::size_t>(dim),
                                           std::vector<double>(static_cast<std::size_t>(n)));
    const solved_fields solved;
    constexpr std::array<const char*, 3> axes{"x", "y", "z"};
    for (const char* carrier : {"el", "hl"}) {
        for (auto& row : table)
            std::fill(row.begin(), row.end(), 0.0);
        const std::string stem = "current_" + std::string(carrier) + std::string(grid_sources::dimensionc());
        // Only the interior cells: a run with one cell along an axis keeps 0.
        for (int k = 2; k <= g::n_3_matgrid - 1; ++k)
            for (int j = 2; j <= g::n_2_matgrid - 1; ++j)
                for (int i = 2; i <= g::n_1_matgrid - 1; ++i) {
                    const int p = input_block_one::ijk_2_i_j_k(i, j, k);
                    if (poisson::poisson_contact_cells.owner(p) != 0) continue;
                    // The axis letter selects the component, and the result is stored unscaled
                    // until all cells are done.
                    for (int d = 1; d <= dim; ++d)
                        at1(at1(table, d), p) =
                            get_current::getcurrentcomponent(i, j, k, carrier, at1(axes, d));
                }
        for (auto& row : table)
            for (double& v : row)
                v *= 1.0e-4; // A/m^2 -> A/cm^2
        for (int d = 1; d <= dim; ++d) {
            const std::string name = stem + "_" + at1(axes, d) + profiles::index_suffix(step);
            if (dim == 1)
                profile_output::writematerialgridarray(at1(table, d), dir + name,
                                                       "position[nm]  " + std::string(carrier) + unit);
            else
                out_avs::writematerialgridvectoravs(at1(table, d), "current_" + std::string(at1(axes, d)),
                                                    name, directory);
        }
    }
    out::line(" Current density output done in units of [A/cm^2].");
}

} // namespace sq3::out_routines2d

namespace sq3::out_routines1d {

// Does not test for an active cluster itself; the two callers above do so first.
void current_output1d(std::string_view directory, std::optional<int> step) {
    const std::string name = std::string(fortran_text::trim(directory)) + "current" +
                             std::string(grid_sources::dimensionc()) + profiles::index_suffix(step) + ".dat";
    // The values go out unscaled, so the unit is asked for per "m", unlike in the cell-wise files.
    const std::string unit(fortran_text::trim(unitcurrent(grid_sources::dim(), "m")));
    directoryfileexist::fileexistwrite(name);
    field_text::text_file file(name, "current_output1d");
    file.line(" position[nm]  el" + unit + "  hl" + unit + "  total" + unit);
    const int n = define_geometry::n_material_points;
    for (int p = 1; p <= n; ++p) {
        const double el = current_1d::current_el1dv(p), hl = current_1d::current_hl1dv(p);
        // The total is the signed sum: el = 3 and hl = -1 give 2.
        const std::array<double, 4> row{input_block_one::material_coordinates(p)[0], el, hl, el + hl};
        file.numbers(row, 100);
    }
    file.close();
}

} // namespace sq3::out_routines1d
