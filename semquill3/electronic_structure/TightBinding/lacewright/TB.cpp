// The engine driver: its stages in their fixed order.
#include "electronic_structure/TightBinding/lacewright/TB.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/alloys.hpp"
#include "electronic_structure/TightBinding/lacewright/band_edges.hpp"
#include "electronic_structure/TightBinding/lacewright/input_data.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"
#include "electronic_structure/TightBinding/lacewright/latt_fun.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"
#include "numerical_library/dos/gendos_2d.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <cmath>
#include <fstream>
#include <limits>

namespace sq3::lacewright {

namespace {

namespace ctb = control_tight_binding;

// Joins path and name without adding a separator, so parameter.path has to end with its own. The
// joined name stays in parameter.file_name, and the returned unit is what unit_stream and
// close_file take later.
int open_result_file(const file_name_text& name, std::string_view title) {
    parameter.file_name = std::string(parameter.path.trimmed()) + std::string(name.trimmed());
    stage_title(title);
    return open_file(parameter.file_name.str(), "write", true);
}

// The band edges of one k vector: valence then conduction edge, or with
// several realisations each mean followed by its standard deviation.
void write_band_edges(std::ostream& f, const std::vector<double>& valence,
                      const std::vector<double>& conduction) {
    const int n = static_cast<int>(valence.size());
    // With fewer than two realisations the line has two columns, otherwise four, so the width of
    // the file depends on n_alloy. An empty list is written as zeros.
    if (n < 2) {
        f << out::sformat("(2F10.6)", {n == 1 ? at1(valence, 1) : 0.0, n == 1 ? at1(conduction, 1) : 0.0})
          << '\n';
        return;
    }
    auto mean_deviation = [n](const std::vector<double>& v) {
        double sum = 0.0;
        for (const double x : v)
            sum += x;
        const double mean = sum / n;
        double squares = 0.0;
        for (const double x : v)
            squares += (x - mean) * (x - mean);
        // Divides by n, not n - 1: edges of 1.0 and 1.2 eV give the mean 1.1 and the deviation
        // 0.1. A NaN in one realisation makes both numbers NaN for that k vector.
        return std::array<double, 2>{mean, std::sqrt(squares / n)};
    };
    const std::array<double, 2> vb = mean_deviation(valence);
    const std::array<double, 2> cb = mean_deviation(conduction);
    f << out::sformat("(4F10.6)", {at1(vb, 1), at1(vb, 2), at1(cb, 1), at1(cb, 2)}) << '\n';
}

// Draws the sites of alloy object obj anew and writes their names back into the basis.
void relabel_alloy(int obj) {
    // Holds the basis positions of the object's atoms. Entry i here and entry i of atom_name
    // belong to the same atom, which is what lets the drawn names be written back at the end.
    std::vector<int> atom_index;
    for (int i = 1; i <= parameter.n_basis; ++i)
        if (at1(parameter.basis.object, i) == obj) atom_index.push_back(i);
    // From the second realisation on, these are the names the previous draw left in the basis, not
    // the ones assign_objects gave.
    std::vector<element_name> atom_name;
    atom_name.reserve(atom_index.size());
    for (const int i : atom_index)
        atom_name.push_back(at1(parameter.basis.name, i));
    // Keeps the order of the object's ion list, which carries meaning for the draw: for GaAs and
    // AlAs it is Ga, As, Al, with the replaced species first and the replacing one last.
    std::vector<element_name> ref_name;
    for (const ion_orbit& ion : at1(parameter.ion_data, obj).ion)
        ref_name.push_back(ion.name);
    random_alloy(atom_name, at1(parameter.alloy_conc, obj), ref_name);
    const int cnt = static_cast<int>(atom_index.size());
    for (int i = 1; i <= cnt; ++i)
        at1(parameter.basis.name, at1(atom_index, i)) = at1(atom_name, i);
}

// The solves of one run that did not converge and the band edges no solve set.
struct solve_record {
    // Summed over all k vectors and realisations. Each Lanczos guess can add one, so a single edge
    // may count twice; a Davidson solve adds at most one, however many eigenvalues are lacking.
    int unconverged = 0;
    int unset_edges = 0;
};

// The storage the chosen solver reads: the Davidson copy takes the upper
// triangle, the Lanczos product one triangle; with "full" each would see
// every off-diagonal element twice.
void check_storage_for_solver() {
    const std::string_view method = parameter.diag_method.trimmed();
    const std::string_view format = parameter.sparse_format.trimmed();
    const bool known = format == "full" || format == "lower" || format == "upper";
    if (!known) return; // sparse_ham stops on it with its own message
    // For example, "lower" passes with lanczos but stops the run with davidson.
    const bool fits = (method == "davidson" && format == "upper") ||
                      (method == "lanczos" && (format == "upper" || format == "lower")) ||
                      (method != "davidson" && method != "lanczos");
    if (fits) return;
    out::line("");
    out::write("(5A)", {"ERROR lacewright : $tight-binding, sparse-matrix-format = ", std::string(format),
                        " : the ", std::string(method), " solve needs"});
    out::line(method == "davidson" ? " the upper triangle (upper)." : " one triangle (upper or lower).");
    stop();
}

void print_edge(std::string_view label, double value) {
    out::line("");
    out::write("(A,F10.4,A)", {std::string(label), value, " eV."});
}

// The Lanczos search of one band edge from its two guesses.
double lanczos_band_edge(const std::array<double, 2>& guess, bool conduction, solve_record& solves) {
    // Equal guesses would repeat the same solve, so only one is done; the second entry of e then
    // stays 0.0 and goes to lanczos_edge together with the two equal guesses.
    const int n = at1(guess, 1) == at1(guess, 2) ? 1 : 2;
    std::array<double, 2> e{0.0, 0.0};
    for (int i = 1; i <= n; ++i) {
        // The guess reaches lanczos through parameter.lambda, and the answer comes back through
        // parameter.energy and parameter.test, so both are read before the next guess is solved.
        parameter.lambda = at1(guess, i);
        lanczos(parameter.max_iterations, conduction ? "result_con.dat" : "result_val.dat");
        at1(e, i) = at1(parameter.energy, 1);
        // A solve that did not converge only warns here. Its energy stays in e and still takes
        // part in the choice of the edge; the run goes on and stops at its end.
        if (!parameter.test) {
            ++solves.unconverged;
            out::write("(A,F12.6,A,I0,A)",
                       {" Warning lacewright: the Lanczos solve at lambda = ", parameter.lambda,
                        " eV did not converge in ", parameter.max_iterations, " steps."});
        }
    }
    const double edge = lanczos_edge(at1(guess, 1), at1(guess, 2), at1(e, 1), at1(e, 2), conduction);
    if (std::isnan(edge)) ++solves.unset_edges;
    print_edge(conduction ? "conduction band = " : "valence band = ", edge);
    return edge;
}

void lanczos_search(double& valence, double& conduction, solve_record& solves) {
    // The guesses follow the lowest potential energy of the atoms; without a potential they are
    // used as read.
    double shift = 0.0;
    if (parameter.potential_flag && !parameter.pot_data.empty())
        shift = *std::min_element(parameter.pot_data.begin(), parameter.pot_data.end());
    // Copies, because this function runs once per k vector and realisation: shifting the values in
    // parameter itself would add the shift again on each call.
    std::array<double, 2> lc = parameter.lambda_conduction;
    std::array<double, 2> lv = parameter.lambda_valence;
    // With a lowest potential of -0.3 eV, a guess of 1.5 eV becomes 1.2 eV.
    for (double* g : {&lc[0], &lc[1], &lv[0], &lv[1]})
        *g += shift;
    // An edge whose flag is off keeps the NaN set by the caller and is not counted in unset_edges.
    if (parameter.conduction_flag) conduction = lanczos_band_edge(lc, true, solves);
    if (parameter.valence_flag) valence = lanczos_band_edge(lv, false, solves);
    parameter.a = {};
    parameter.ab = {};
}

// Sets both edges whatever valence_flag and conduction_flag say, unlike the Lanczos search. The
// two arrays belong to the caller and are reused from one solve to the next.
void davidson_solve(std::vector<double>& eigenvalues, farray<std::complex<double>, 2>& eigenvectors,
                    double& valence, double& conduction, solve_record& solves) {
    tb_sparse_davidson();
    mod_precond_ilu_davidson::setup_david_precond_jac_c(parameter.sigma, 1);
    int nconv = 0;
    mod_eigensolver_davidson::eigensolver_davidson(1, parameter.n_ham, parameter.num_ev, eigenvalues,
                                                   eigenvectors, parameter.sigma, true, nconv,
                                                   parameter.max_iterations, parameter.tolerance);
    // Freed before the convergence check, so every solve releases its matrix and the next k vector
    // or realisation can build a new one.
    sparse_matrix_rout::deallocate_sparse_matrix(1);
    if (nconv < parameter.num_ev) {
        ++solves.unconverged;
        out::write("(A,I0,A,I0,A)", {" Warning lacewright: the Davidson solve converged ", nconv, " of ",
                                     parameter.num_ev, " eigenvalues."});
    }
    // The edges are chosen relative to the real part of sigma, from the eigenvalue list as the
    // solver left it, even when fewer than num_ev converged.
    const edges e = davidson_edges(eigenvalues, parameter.sigma.real());
    solves.unset_edges += (std::isnan(e.valence) ? 1 : 0) + (std::isnan(e.conduction) ? 1 : 0);
    valence = e.valence;
    conduction = e.conduction;
}

} // namespace

void lacewright(tbstruc::tb_record& /*record*/, const vec3<double>& constants,
                const std::string& lattice_type, const orientation& o, int n_obj,
                matrix_view<const double> displacement, std::span<const double> grid) {
    // Every run starts from the reset engine state, so a sweep can run the
    // engine once per step.
    reset();
    // The settings below are copied in after both resets, so that the resets cannot undo them.
    reset_input_data();
    parameter.ioutput_flag = ctb::screen_output;
    parameter.path = ctb::input_directoryc;
    parameter.parse_file = ctb::input_parsec;
    parameter.state_file = ctb::cinchel_state_filenamec;
    parameter.emach = mod_gen2ddos::macheps();
    lattice_vectors();
    if (n_obj < 1) {
        out::line("");
        out::write("(A,I0,A)",
                   {"ERROR lacewright : the structure has ", n_obj, " materials; it needs at least one."});
        out::line("");
        stop();
    }
    // The order matters: the names read next are matched against the ions from read_data,
    // super_cell creates the atoms, and assign_objects gives them their final ion names, which the
    // state count below relies on.
    read_data(lattice_type, n_obj);
    const std::vector<vec3<double>> k_vectors = read_k_vectors();
    read_reference_names(n_obj);
    super_cell(constants, lattice_type, o, displacement, grid);
    if (parameter.ioutput_flag > 0) lattice_output();
    if (parameter.potential_flag) read_potential();
    assign_objects(n_obj);
    const int n = parameter.n_basis;
    parameter.n_st.assign(static_cast<std::size_t>(n), 0);
    int states = 0;
    for (int i = 1; i <= n; ++i) {
        at1(parameter.n_st, i) = number_states_atom(i);
        states += at1(parameter.n_st, i);
    }
    parameter.n_spin = parameter.relat ? 2 : 1;
    // Two atoms of 10 states each and an n_dg_bond of 4 give 2 * (20 + 4) = 48 with relat set, and
    // 24 without.
    parameter.n_ham = parameter.n_spin * (states + parameter.n_dg_bond);
    // Without random placement every realisation would be identical, so one is enough, whatever
    // count was read.
    if (!(parameter.alloy_flag && parameter.alloy_random)) parameter.n_alloy = 1;
    // The clamp keeps a negative count from turning into a huge unsigned size.
    std::vector<double> energy_valence(static_cast<std::size_t>(std::max(parameter.n_alloy, 0)), 0.0);
    std::vector<double> energy_conduction(energy_valence.size(), 0.0);

    std::vector<double> eigenval_pointv;
    farray<std::complex<double>, 2> eigenfunctions_pointm;
    // Allocated once for all solves, which works because n_ham is the same for each k vector and
    // realisation.
    if (parameter.diag_method == "davidson") {
        eigenval_pointv.assign(static_cast<std::size_t>(std::max(parameter.num_ev, 0)), 0.0);
        eigenfunctions_pointm = farray<std::complex<double>, 2>(
            {parameter.n_ham, std::max(parameter.num_ev, 0)}, std::complex<double>{});
    }
    solve_record solves;
    const int eigenvalues = open_result_file(parameter.eigenvalues_file, "OPEN THE EIGENVALUES FILE");
    if (parameter.eigenstates_flag) {
        const int eigenstates = open_result_file(parameter.eigenstates_file, "OPEN THE EIGENSTATES FILE");
        close_file(eigenstates);
    }
    const int nk = static_cast<int>(k_vectors.size());
    for (int ik = 1; ik <= nk; ++ik) {
        parameter.veck = at1(k_vectors, ik);
        for (int ia = 1; ia <= parameter.n_alloy; ++ia) {
            // The state count was taken before the loops and is not repeated after relabelling, so
            // a new draw does not change the matrix size.
            parameter.n_spin = parameter.relat ? 2 : 1;
            parameter.n_ham = parameter.n_spin * (states + parameter.n_dg_bond);
            for (int obj = 1; obj <= n_obj; ++obj)
                if (at1(parameter.is_alloy, obj) && parameter.alloy_random) relabel_alloy(obj);
            // Comes after the relabelling, so the output shows the species of the current draw.
            if (parameter.basis_flag > 5) basis_output();
            if (!parameter.diag_flag) {
                // The results written so far are complete on disk.
                close_file(eigenvalues);
                stop_normal();
            }
            // Placed after the diag_flag exit, so the storage format only matters when a solve
            // follows.
            check_storage_for_solver();
            sparse_ham();
            // An edge that no solve sets is written as NaN.
            at1(energy_valence, ia) = std::numeric_limits<double>::quiet_NaN();
            // Both edges are reset on each pass because the lists outlive the k vector: an edge
            // not solved for would otherwise show the value of the previous one.
            at1(energy_conduction, ia) = std::numeric_limits<double>::quiet_NaN();
            if (parameter.diag_method == "davidson")
                davidson_solve(eigenval_pointv, eigenfunctions_pointm, at1(energy_valence, ia),
                               at1(energy_conduction, ia), solves);
            else if (parameter.diag_method == "lanczos")
                lanczos_search(at1(energy_valence, ia), at1(energy_conduction, ia), solves);
            out::line("");
        }
        // One line per k vector, in the order of the k-vector file, written once all its
        // realisations are done.
        write_band_edges(unit_stream(eigenvalues), energy_valence, energy_conduction);
    }
    close_file(eigenvalues);
    parameter.basis = ion_basis{};
    parameter.n_st.clear();
    parameter.is_alloy.clear();
    // Checked only after the file is closed and the state released, so a run with failed solves
    // still leaves a line for every k vector before it stops.
    if (solves.unconverged > 0 || solves.unset_edges > 0) {
        out::line("");
        out::write("(A,I0,A,I0,A)", {" lacewright: ", solves.unconverged, " solves did not converge and ",
                                     solves.unset_edges, " band edges were not found (written as NaN)."});
        stop();
    }
}

} // namespace sq3::lacewright
