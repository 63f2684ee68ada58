/*
 * Hands the materials, lattice, rotation and node coordinates of one quantum cluster to two
 * replaceable entry points, first the parameter reader and then the engine. The public routine
 * turns down unsupported dimensions and over-long file names before it touches shared state, then
 * sizes the record table, works through the first cluster and writes a one-line file. The engine
 * receives the record that the reader returns, so the reader has to run first. Invalid input ends
 * the run through stop instead of an error value.
 */
#include "profiles/atomic_positions.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/TB.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/strain_and_substrate/substrate_lattices.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "store_data/strain/strain_data.hpp"

#include <fstream>

namespace sq3::tbstruc {

std::function<tb_record&(int, const std::vector<std::string>&,
                         const std::vector<std::array<std::string, 2>>&)>
    read_tight_binding_params;
std::function<void(tb_record&, const std::array<double, 3>&, const std::string&,
                   const std::array<std::array<double, 3>, 3>&, int, matrix_view<const double>,
                   std::span<const double>)>
    lacewright;

// Binds both entries to the real routines; it overwrites whatever was put in before. An empty
// std::function throws when called, so this has to run before the first use.
void reset() {
    read_tight_binding_params = mod_read_tight_binding_params::read_tight_binding_params;
    lacewright = sq3::lacewright::lacewright;
}

namespace {
// Hands reset to run_state, so the bindings can be restored together with the other registered
// state.
const run_state::registrar registered{reset};
// The comma expression runs reset during static initialisation and yields true. The two function
// objects stand earlier in this file and are therefore constructed before they are assigned here.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::tbstruc

namespace sq3::out_routines {

namespace {

// A negative argument would wrap to a huge size, so callers clamp counts that can drop below zero
// first.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

[[noreturn]] void fail(const std::string& message) {
    out::print({"Error atomic_positions_out: " + message});
    stop();
}

// Names are kept to 40 characters, as the engine's tables hold them.
std::string name40(std::string name) {
    if (name.size() > 40) name.resize(40);
    return name;
}

// Only a one-dimensional run returns from here. Every other branch ends in fail, which does not
// return, so case 2 cannot run on into case 3.
void check_dimension() {
    namespace mcm = module_common_masks;
    switch (mcm::domain_dimension) {
    case 1:
        return;
    case 2: {
        // An absent mask entry counts as 0 and ends in the second message. The pair must also
        // ascend: (1, 3) gives "2D not implemented yet.", (3, 1) gives "Simulation direction
        // ill-defined."
        const int a = mcm::mask_domain_to_xyz.size() > 0 ? mcm::mask_domain_to_xyz[0] : 0;
        const int b = mcm::mask_domain_to_xyz.size() > 1 ? mcm::mask_domain_to_xyz[1] : 0;
        if ((a == 1 && (b == 2 || b == 3)) || (a == 2 && b == 3)) fail("2D not implemented yet.");
        fail("Simulation direction ill-defined.");
    }
    case 3:
        fail("3D not implemented yet.");
    default:
        fail("domain_dimension ill-defined.");
    }
}

// The materials of cluster iqc, in their order along it, with the engine
// run when switched on.
void cluster(int iqc) {
    namespace bp = band_parameters;
    const auto& info = module_type_material_info::material_info;
    const int n = at1(quantum_models::def_quantum_modelsm, iqc).num_mat_qc;
    std::vector<std::string> names(u(n));
    std::vector<std::array<std::string, 2>> parents(u(n), {"---", "---"});
    int num_parents = 0;
    std::string kind = "cub";
    std::array<std::array<double, 3>, 3> rotation{};
    std::array<double, 3> reference{};
    int reference_material = 0; // whose substrate gives the reference lattice
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= gitter::num_materials; ++k) {
            // The map gives the position of material k within the cluster. Searching it for each j
            // in turn visits the materials by position and not by material number, which the
            // substrate check below relies on.
            if (gitter::map_qr_to_materialv(k, iqc) != j) continue;
            const type_material_info& m = at1(info, k);
            at1(names, j) = name40(m.material_name);
            // Models 1 and 3 are their own single parent, models 2 and 4 bring two. A cluster of
            // one model 1 and one model 2 material thus counts 1 + 2 = 3 parents.
            switch (m.material_model_number) {
            case 1:
            case 3:
                at1(parents, j)[0] = name40(m.material_name);
                ++num_parents;
                break;
            case 2:
                at1(parents, j) = {name40(bp::ternary_zb_of(k).binary_x.material_name),
                                   name40(bp::ternary_zb_of(k).binary_1mx.material_name)};
                num_parents += 2;
                break;
            case 4:
                at1(parents, j) = {name40(bp::ternary_wz_of(k).binary_x.material_name),
                                   name40(bp::ternary_wz_of(k).binary_1mx.material_name)};
                num_parents += 2;
                break;
            default:
                break;
            }
            // Kind and rotation are overwritten at each material, so the last position decides
            // what the engine gets; only the substrate is compared between materials.
            if (m.material_model_number == 1 || m.material_model_number == 2) kind = "cub";
            if (m.material_model_number == 3 || m.material_model_number == 4) kind = "hex";
            rotation = m.transform_cxyz_to_xyz;
            std::array<double, 3> substrate{};
            for (int c = 0; c < 3; ++c)
                substrate[u(c)] = m.substrate_lattice_constants[u(c)] * mod_input_scaling::l0 * 1e10;
            // Position 1 supplies the reference and passes the comparison below trivially. That
            // comparison is exact, which works because equal inputs go through the same
            // multiplications and give identical values.
            if (j == 1) {
                reference = substrate;
                reference_material = k;
            }
            if (substrate != reference) fail("All materials must have the same substrate.");
        }
    // The substrate check above applies even when the engine is switched off; from here on
    // everything serves the engine only.
    if (!control_tight_binding::tight_binding_onl) return;
    out::print({"Number of parent materials for Tight Binding: ", num_parents});
    const double x0 = structure_functions::getsimulationdomainboundarypoint()[0];
    std::vector<double> gridv(u(std::max(0, gitter::dim_qrv(iqc) - 1)));
    for (int i = 1; i <= static_cast<int>(gridv.size()); ++i) {
        // Node g lies at the domain boundary plus the first g - 1 spacings: g = 1 gives x0 itself,
        // g = 4 adds h_1v(1) to h_1v(3). The sum is then divided by l0.
        const int g = gitter::inv_quantumreg_numm(iqc, i, 1);
        double sum = 0;
        for (int m = 1; m <= g - 1; ++m)
            sum += gitter::h_1v(m);
        at1(gridv, i) = (x0 + sum) / mod_input_scaling::l0;
    }
    tbstruc::tb_record& record = tbstruc::read_tight_binding_params(iqc, names, parents);
    // Without an allocated um the view is null with zero extents, and the address of its first
    // element is not formed.
    const auto& um = strain_data::um;
    // um(:, :, 1, 1): component by node along x, first index fastest.
    const matrix_view<const double> displacements(um.allocated() ? &um(1, 1, 1, 1) : nullptr,
                                                  um.allocated() ? um.extent(1) : 0,
                                                  um.allocated() ? um.extent(2) : 0);
    // The engine builds its supercell from the reference lattice: a stop on
    // it names where the substrate's lattice constants stand.
    const stop_place lattice_place(
        [reference_material] { mod_substrate_lattices::place_substrate_lattice(reference_material); });
    tbstruc::lacewright(record, reference, kind, rotation, num_parents, displacements, gridv);
    out::print({"gridV"});
}

} // namespace

void atomic_positions_out() {
    check_dimension();
    // The file name is checked before anything runs: a cut name would write
    // elsewhere.
    const std::string name =
        directoryfileexist::join_path(field_text::trim(control_output::strain_directory_out), "atoms1D.dat");
    // A name of 89 characters passes, one of 90 stops the run after pointing to the input line
    // that set the directory.
    if (name.size() > 89) {
        out::print(
            {"Error atomic_positions_out: the file name '" + name + "' is longer than 89 characters."});
        out::print({"Input file: " + std::string(field_text::trim(parameters::input_filenamec))});
        block_entries::place_lines(control_output::strain_directory_line, "$output-strain",
                                   "destination-directory", block_entries::labels::medium);
        stop();
    }
    // The table is renewed with one empty record per region before any cluster is handled, since
    // the loop writes to its entries by number.
    tbstruc::tb.assign(u(gitter::num_qr_regions), {});
    for (int iqc = 1; iqc <= gitter::num_qr_regions; ++iqc) {
        at1(tbstruc::tb, iqc).num_qc = iqc;
        cluster(iqc);
        // The test follows the call, so with two regions the first cluster is processed before the
        // run stops.
        if (iqc < gitter::num_qr_regions) fail("In tight binding only one quantum cluster possible so far.");
    }
    // This has to come before the stream is opened, because opening with trunc discards the old
    // contents.
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name), std::ios::out | std::ios::trunc);
    // The line ends after the last value.
    for (int i = 0; i < 3; ++i)
        f << ' ' << fortran_format::format_e(1.0, 13, 6, 3);
    f << '\n';
    if (!f) stop("Error atomic_positions_out: cannot write the file '" + name + "'.");
}

} // namespace sq3::out_routines
