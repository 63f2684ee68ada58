/*
 * Builds the records that hold the multi-band k.p states and their occupations, one per carrier
 * and quantum cluster, and reports where the input asks for them. For each cluster the model is
 * read once and then set up for electrons and for holes. A set-up first checks the input data,
 * next fixes the counts of k points, boundary sets and eigenvalues, then refuses requests that are
 * too large, and last samples the k points and allocates the arrays. The order matters, because
 * the array extents come from the counts found before. Errors in the input or in an allocation end
 * the run with a message.
 */
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/superlattice_k_points.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "interface_to_input_parser/sg_equations.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace sq3::mod_allocate_quantum_states_kp {

namespace {

using fortran_text::trim;

// The k.p model of a cluster as get_which_kp reports it.
struct cluster_kp {
    bool kpl = false;
    std::string kind_kpc; // "8x8", "6x6", "4x4" or "---"
    std::string chargec;  // "el", "hl", "bo" or "--"
};

// Marked as not returning, so the checks in set_up can rely on the tested condition in the lines
// that follow.
[[noreturn]] void fail(std::string_view text) {
    out::print({"Error allocate_quantum_states_kp: ", text});
    stop();
}

// The states of every k-parallel point take the eigenvalues (8 bytes each)
// and the spinors of the cluster (16 bytes per component and grid point)
// for every eigenvalue and set of boundary conditions. A count of points
// whose states the run cannot hold stops before the k sample and the arrays
// are made, naming the input's "num-kp-parallel".
void check_kp_parallel_memory(std::string_view carrier, int qc, const sg_equations::kp_model_data& d,
                              int num_kpar, int num_states, int n_comp, int n_grid) {
    namespace mm = memorymanagement;
    // The product is formed in double, so large counts cannot overflow an int. For 40 states of 8
    // components on 100 grid points it is 40 * (8 + 12800) = 512320 bytes per k-parallel point.
    const double per_point =
        static_cast<double>(num_states) * (8.0 + 16.0 * n_comp * static_cast<double>(n_grid));
    // The same linear cost function serves the check here and the search for the largest count
    // that fits, so the two cannot disagree.
    const auto bytes_of = [per_point](long long n) { return per_point * static_cast<double>(n); };
    const double bytes = bytes_of(num_kpar);
    if (mm::can_hold(bytes)) return;
    const std::string states = std::to_string(num_states) + " eigenvalues with spinors of " +
                               std::to_string(n_comp) + " components x " + std::to_string(n_grid) +
                               " grid points";
    out::print(
        {"Error allocate_quantum_states_kp: too many k-parallel points for quantum cluster ", qc, "."});
    mm::too_large_lines("num-kp-parallel", d.num_kpar,
                        "the k.p states of " + std::to_string(num_kpar) + " k-parallel points, " + states +
                            " each (8 bytes per eigenvalue, 16 per spinor value)",
                        bytes, -1);
    // This limit counts sampled points. In a one-dimensional simulation their number comes from
    // the Brillouin zone sampling and may differ from the input value d.num_kpar named above.
    out::print(
        {"At most " + std::to_string(mm::largest_held(num_kpar, bytes_of)) + " k-parallel points fit."});
    block_entries::place_lines(d.num_kpar_line,
                               carrier == "el" ? "$quantum-model-electrons" : "$quantum-model-holes",
                               "num-kp-parallel", block_entries::labels::compact);
    stop();
}

// The 8-band Hamiltonian of N rows holds N * 2/8 electron and N * 6/8 hole
// states: a larger count is refused before any state is solved (the solver
// would reach the same end after every k point).
void check_kp_state_count(std::string_view carrier, int qc, int requested, int n_comp, int n_grid) {
    // Full-band density is exempt, since full_band_request then raises the count on purpose to run
    // through the other carrier's states. Models of 6 or 4 components are limited in set_up, where
    // the request is cut to the size of the matrix.
    if (n_comp != 8 || control_numeric::fullbanddensityl) return;
    // Widened before the product. With 100 grid points N is 800, which allows at most 200 electron
    // or 600 hole states.
    const long long n = static_cast<long long>(n_comp) * n_grid;
    const bool electrons = carrier == "el";
    const long long largest = electrons ? n * 2 / 8 : n * 6 / 8;
    if (requested <= largest) return;
    const std::string_view keyword = electrons ? "$quantum-model-electrons" : "$quantum-model-holes";
    out::print({"Error allocate_quantum_states_kp: Too many eigenvalues specified for quantum cluster " +
                std::to_string(qc) + "."});
    out::print({"The 8-band Hamiltonian of " + std::to_string(n_grid) +
                " grid points has N = " + std::to_string(n) + " rows and " + std::to_string(largest) +
                (electrons ? " electron" : " hole") + " states (N * " + (electrons ? "2" : "6") + "/8):"});
    out::print({"number-of-eigenvalues-per-band = " + std::to_string(requested) + " must lie within 1 .. " +
                std::to_string(largest) + "."});
    place_count_entry(keyword, qc);
    stop();
}

// Spinor components of the carrier for the cluster's model and carrier code.
int spinor_components(std::string_view carrier, std::string_view kind, std::string_view code) {
    // The kind needs no test for electrons, because set_up has already refused all but "8x8". For
    // holes the kind gives the size, and "bo" is accepted with the 8-band model alone, since that
    // one holds both carriers.
    if (carrier == "el" && (code == "el" || code == "bo")) return 8;
    if (carrier == "hl") {
        if (kind == "8x8" && (code == "hl" || code == "bo")) return 8;
        if (kind == "6x6" && code == "hl") return 6;
        if (kind == "4x4" && code == "hl") return 4;
    }
    out::print({"Is it possible to reach this line in the algorithm?"});
    stop();
}

void set_up(int qc, std::string_view carrier, const cluster_kp& cluster) {
    namespace qs = quantum_solutions;
    const int c = carrier == "el" ? 0 : 1;
    auto& s = qs::kpchargev[static_cast<std::size_t>(c)].qcv[static_cast<std::size_t>(qc - 1)];
    sg_equations::kp_model_data d;
    sg_equations::get_kp_data(qc, carrier, d);
    // The K counts are tested before the kpL return, so a count below 1 ends the run even for a
    // carrier without a k.p model.
    if (d.num_K_x < 1) fail("Internal inconsistency (num_K_x<1).");
    if (d.num_K_y < 1) fail("Internal inconsistency (num_K_y<1).");
    if (d.num_K_z < 1) fail("Internal inconsistency (num_K_z<1).");
    if (!d.kpL) return;

    // These are views into d and cluster, so neither object may change or go away while they are
    // in use.
    const std::string_view kind1 = trim(d.kind_kp1C), kind = trim(cluster.kind_kpc),
                           code = trim(cluster.chargec);
    if (!cluster.kpl) fail("Internal inconsistency (.NOT.kpL).");
    if (carrier == "el") {
        if (kind1 != "8x8") fail("Internal inconsistency (kind_kp1C/=8x8).");
        if (kind != "8x8") fail("Internal inconsistency (kind_kpC/=8x8).");
    } else if (kind1 != kind) {
        fail("Internal inconsistency (kind_kp1C/=kind_kpC).");
    }
    // The cluster's code must name this carrier or be "bo", which serves electrons and holes
    // alike.
    if (code != carrier && code != "bo") fail("Internal inconsistency (el/hl/bo).");
    const std::string_view model = trim(d.SeparationModelC);
    if (model != "eigenvalue" && model != "max_energy" && model != "edge_model")
        fail("SeparationModelC ill-defined.");
    const int n_comp = spinor_components(carrier, kind, code);
    if (d.num_eigenvals < 1) fail("Internal inconsistency (num_eigenvals < 1).");
    const std::string_view method = trim(d.k_range_det_method);
    if (method != "bulk-dispersion-analysis" && method != "k-max-input" && method != "--")
        fail("k_range_det_method ill-defined. k_range_det_method = " + std::string(method));

    const int dimension = module_common_masks::domain_dimension;
    // Three quantized directions leave no free k-parallel direction, so a single point stands for
    // it and the integration method is not looked at.
    if (dimension == 3) {
        s.num_kpar = 1;
    } else {
        if (d.num_kpar < 1) fail("Internal inconsistency (num_kpar < 1).");
        const std::string_view im = trim(d.int_methodC);
        // "2D" is accepted in one-dimensional simulations only, where two directions stay free. In
        // two dimensions one free direction is left, and "1D" or "DO" must be given.
        if (im != "1D" && im != "DO" && (dimension == 2 || im != "2D")) fail("int_methodC ill-defined.");
        if (dimension == 2) {
            s.int_methodc = std::string(im);
            s.num_kpar = d.num_kpar;
        } else {
            // The sampling may settle on another integration code than the
            // input's; the record keeps the one it samples with.
            std::string method_bz(im);
            const auto bz = mod_get_dim_2d_bz::get_dim_2d_bz_info(qc, d.num_kpar, method_bz);
            s.num_kpar = bz.max_num_kp_par;
            s.int_methodc = method_bz;
            // The counts along both sides are kept because the K sampling further down needs them
            // to build the same set of points.
            s.num_kpar_side1 = bz.num_kp_par_x;
            s.num_kpar_side2 = bz.num_kp_par_y;
            s.bz_symmetry_case = bz.BrillouinZoneSymmetry;
        }
    }

    // Axes beyond the simulation dimension keep "---". One "mix" axis is enough for two sets of
    // boundary conditions, and further "mix" axes do not raise the number: it is 1 or 2, not a
    // power of two.
    s.boundarycv = {"---", "---", "---"};
    s.num_bc_sets = 1;
    for (int i = 0; i < dimension; ++i) {
        s.boundarycv[static_cast<std::size_t>(i)] = d.boundary_kpc[static_cast<std::size_t>(i)];
        if (trim(d.boundary_kpc[static_cast<std::size_t>(i)]) == "mix") s.num_bc_sets = 2;
    }
    if (dimension != 3) {
        s.k_range_det_method = std::string(method);
        s.k_max = d.k_range;
    }
    s.separationmodelc = std::string(model);
    // Both separation energies start from the same input energy.
    s.e_separate = s.e_separate2 = d.kp_energy_max;

    const int n_grid = gitter::dim_qrv(qc);
    const int n_states = n_comp * n_grid;
    int requested = d.num_eigenvals;
    // This test must see the user's own request, so it comes before the full-band raise in the
    // next step.
    check_kp_state_count(carrier, qc, requested, n_comp, n_grid);
    if (control_numeric::fullbanddensityl) requested = full_band_request(n_comp, n_grid, carrier, requested);
    // No more eigenvalues can exist than the matrix has rows: 6 components on 10 grid points give
    // 60, so a request for 80 becomes 60. The cut value is the one passed on and used for the
    // array extents.
    s.num_max_ev = std::min(requested, n_states);
    updatequantumsolutions::updatenumberofmaxeigenvalue(carrier, qc, s.num_max_ev);
    check_kp_parallel_memory(carrier, qc, d, s.num_kpar, s.num_max_ev * s.num_bc_sets, n_comp, n_grid);

    // The K sample of the cluster; the record keeps its counts, the k lists
    // of every axis and the weights.
    superlattice_k_points::kp_k_sample sample;
    const int num_k = superlattice_k_points::getsuperlattice_k_points(
        "kp", carrier, qc, s.num_kpar, s.num_kpar_side1, s.num_kpar_side2, d.num_K_x, d.num_K_y, d.num_K_z, 0,
        &sample);
    // The counts are taken from the sample and not from d, so that they match the k lists and
    // weights stored next to them.
    s.num_K_x = sample.num_K_x;
    s.num_K_y = sample.num_K_y;
    s.num_K_z = sample.num_K_z;
    s.num_k_sl_points = num_k;
    // The lists are moved out, so sample must not be read for them afterwards.
    s.k_xv = std::move(sample.kvec_xV);
    s.k_yv = std::move(sample.kvec_yV);
    s.k_zv = std::move(sample.kvec_zV);
    s.weightv = std::move(sample.kpar_weightV);
    s.k_sl_weightv = std::move(sample.k_sl_weightV);
    s.k_sl_iM = std::move(sample.k_sl_iM);
    // Eigenvalues are kept for all num_k superlattice points, spinors for one unless the wave
    // functions are to be saved. With 10 points the spinor array has an extent of 10 or 1 there,
    // and code that indexes it has to respect this.
    const int num_k_store = control_numeric::sl_savewavefunctionsl ? num_k : 1;

    using i64 = std::int64_t;
    // The first factor is 64 bits wide, which carries through the whole product. For the spinors,
    // 8 components, 1000 grid points, 400 states, 10 superlattice and 100 k-parallel points
    // already give 3.2e9, more than a 32-bit int holds.
    memorymanagement::printrequiredmemory(i64{s.num_max_ev} * s.num_bc_sets * num_k * s.num_kpar, "REAL",
                                          "Allocate array kpChargeV...%eigenvaluesV:");
    try {
        s.eigenvaluesv.allocate({s.num_max_ev, s.num_bc_sets, num_k, s.num_kpar});
    } catch (const std::bad_alloc&) {
        out::print({"Error allocate_quantum_states_kp: Allocation failed. (2)"});
        stop();
    }
    memorymanagement::printrequiredmemory(i64{n_comp} * n_grid * s.num_max_ev * s.num_bc_sets * num_k_store *
                                              s.num_kpar,
                                          "COMPLEX", "Allocate array kpChargeV...%spinorM:");
    // Every k-parallel point keeps its spinors, with the optics on as well:
    // the densities sum over them (a store of fewer points gives a density
    // of zero), and the optics computes its own states in records of its
    // own.
    try {
        s.spinorm.allocate({n_comp, n_grid, s.num_max_ev, s.num_bc_sets, num_k_store, s.num_kpar},
                           {0.0, 0.0});
    } catch (const std::bad_alloc&) {
        // The factors of the failed size are printed, so the user can see which one to reduce.
        out::print({" number of quantum grid points              = ", n_grid});
        out::print({" number of eigenvalues                      = ", s.num_max_ev});
        out::print({" number of k parallel vectors               = ", s.num_kpar});
        out::print({" number of k superlattice vectors           = ", num_k});
        out::print({" number of k superlattice vectors (storage) = ", num_k_store});
        out::print({"Error allocate_quantum_states_kp: Allocation failed. (3)"});
        stop();
    }
    s.kind_kpc = std::string(kind);
    s.mult_num_ev_arnoldi = numeric_control::mult_num_ev_arnoldi;
    try {
        // The occupations are indexed by boundary set, eigenvalue and grid point and start at
        // zero. They have no k index, unlike the states above.
        fermi_level::fermi_kpchargev[static_cast<std::size_t>(c)]
            .qcv[static_cast<std::size_t>(qc - 1)]
            .fermim.allocate({s.num_bc_sets, s.num_max_ev, n_grid}, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error allocate_quantum_states_kp: Allocation failed (%fermiM)."});
        stop();
    }
}

} // namespace

namespace {

// The line of the specifier (a value of type T) in the last entry under
// keyword that names cluster qc and gives it; -1 when none does.
template <class T> int cluster_entry_line(std::string_view keyword, int qc, std::string_view specifier) {
    // An entry counts when its cluster list contains qc and it gives the specifier. The loop does
    // not stop at the first match, so a later entry replaces the line of an earlier one.
    block_entries::entries e(keyword);
    int line = -1;
    while (e.next()) {
        const std::vector<int>* clusters = nullptr;
        T value{};
        if (!e.get("cluster-numbers", clusters) || !clusters) continue;
        if (std::find(clusters->begin(), clusters->end(), qc) == clusters->end()) continue;
        if (e.get(specifier, value)) line = e.line();
    }
    return line;
}

// Anything other than "hl" is taken as electrons.
std::string_view model_keyword(std::string_view carrier) {
    return carrier == "hl" ? "$quantum-model-holes" : "$quantum-model-electrons";
}

} // namespace

// The value is a list of integers in the input, hence the pointer to a vector as the type to read;
// the value itself is not used.
int eigenvalue_count_line(std::string_view keyword, int qc) {
    return cluster_entry_line<const std::vector<int>*>(keyword, qc, "number-of-eigenvalues-per-band");
}

void place_count_entry(std::string_view keyword, int qc) {
    const int line = eigenvalue_count_line(keyword, qc);
    if (line > 0)
        block_entries::place_lines(line, keyword, "number-of-eigenvalues-per-band",
                                   block_entries::labels::compact);
}

void place_eigenvalue_count(std::string_view carrier, int qc, int count) {
    out::write("(A,I0,A,I0,A)",
               {" number-of-eigenvalues-per-band = ", count, " of quantum cluster ", qc, " asks for them:"});
    place_count_entry(model_keyword(carrier), qc);
}

void place_model_name(std::string_view carrier, int qc) {
    const std::string_view keyword = model_keyword(carrier);
    const int line = cluster_entry_line<std::string>(keyword, qc, "model-name");
    // No entry of the cluster names a model, so the heading is left out too.
    if (line < 1) return;
    out::write("(A,I0,A,A,A)", {" The model of quantum cluster ", qc, " for the ",
                                carrier == "hl" ? "holes" : "electrons", " is named at:"});
    block_entries::place_lines(line, keyword, "model-name", block_entries::labels::compact);
}

int full_band_request(int n_comp, int n_grid, std::string_view carrier, int requested) {
    if (n_comp != 8) return requested;
    // An 8-band matrix has 6/8 hole states below 2/8 electron states. On 100 grid points n_eighth
    // is 100, so holes end at number 600 from the bottom and electrons at number 200 from the top.
    const int n_eighth = n_comp * n_grid / 8;
    out::write("(A,I10,A)",
               {" highest hole    eigenvalue number = ", 6 * n_eighth, " (counted from bottom)"});
    out::write("(A,I10,A)", {" lowest electron eigenvalue number = ", 2 * n_eighth, " (counted from top)"});
    // Each carrier must first pass through all states of the other one. On 100 grid points a
    // request for 10 becomes 610 for electrons, counted from the bottom, and 210 for holes,
    // counted from the top.
    const int raised = requested + (carrier == "el" ? 6 * n_eighth : 2 * n_eighth);
    out::write("(A,I10)",
               {" broken-gap = full-band-density:  Number of k.p eigenstates to be calculated: ", raised});
    return raised;
}

void allocate_quantum_states_kp() {
    const int n = gitter::num_qr_regions;
    // The return comes before the assignments, so without clusters the store is not touched.
    if (n < 1) return;
    try {
        for (std::size_t c = 0; c < 2; ++c) {
            // Assigning fresh records drops the states and occupations of an earlier build.
            quantum_solutions::kpchargev[c].qcv.assign(static_cast<std::size_t>(n), {});
            fermi_level::fermi_kpchargev[c].qcv.assign(static_cast<std::size_t>(n), {});
        }
    } catch (const std::bad_alloc&) {
        out::print({"Error allocate_quantum_states_kp: Allocation failed."});
        stop();
    }
    for (int qc = 1; qc <= n; ++qc) {
        cluster_kp cluster;
        int kp_flag = 0;
        // One query per cluster serves both carriers; each set_up call then decides from its own
        // input data whether that carrier uses the k.p model.
        mod_setup_kp_parameters::get_which_kp(qc, kp_flag, cluster.kind_kpc, cluster.chargec);
        cluster.kpl = kp_flag == 1;
        set_up(qc, "el", cluster);
        set_up(qc, "hl", cluster);
    }
    out::print({"main: Allocate quantum states done (k.p)."});
}

} // namespace sq3::mod_allocate_quantum_states_kp
