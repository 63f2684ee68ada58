/*
 * Solves the one-dimensional Schroedinger equation of one quantum cluster and returns its
 * eigenvalues and scaled eigenfunctions. The two public overloads differ only in the element type
 * of the eigenfunctions, and both forward to one template. That template fills the coefficient
 * arrays, looks up the boundary codes of the equation, runs the solver, prints the levels and then
 * rescales the eigenfunctions. The coefficient arrays belong to the thread, so concurrent solves
 * on different threads do not overwrite each other's input.
 */
#include "CBR/allocate_cbr.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"

#include <cmath>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_calculate_sg_eigenvalues {

namespace {

// Callers pass a 1-based index minus one. A negative argument wraps to a huge value, which at()
// rejects but operator[] does not check.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The coefficients of the solve, one line per cluster point; lengths in nm.
void write_debug_file(int dim_qc, const std::vector<double>& V, const std::vector<double>& m,
                      const std::vector<double>& h) {
    // The two parts are joined as they are, so the directory string has to bring its own trailing
    // separator.
    const std::string name = control_output::debugdirectoryc + "SchroedingerEquationInput1D.dat";
    result_stream f(name, std::ios::trunc);
    if (!f) {
        out::print({"Error calculate_sg1D: Cannot open file ", name});
        stop();
    }
    f << fortran_format::free_format({"QuantumGridPoint PotentialEnergy[eV] mass[m0] GridSpacing[nm]"})
      << '\n';
    const std::string_view format = "((\" \",I10),6(\" \",E15.8))";
    for (int i = 1; i <= dim_qc - 1; ++i)
        f << out::sformat(format, {i, V[u(i - 1)], m[u(i - 1)], h[u(i - 1)] * 0.1}) << '\n';
    f << out::sformat(format, {dim_qc, V[u(dim_qc - 1)]}) << '\n';
}

// The path into complex states, or into the real ones (T = double).
template <class T>
void sg1d_path(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
               std::span<const double> phiV, double kx, int num_ev, int dim_qc,
               std::string_view SchroedingerEvSolvC, std::span<double> eigenvaluesV,
               farray<T, 2>& eigenfunctionsM) {
    // Any charge other than "hl" selects index 0, the electrons.
    const int carrier = chargeC == "hl" ? 1 : 0;
    // The coefficient arrays keep their storage from one solve to the next;
    // the set-up below writes every element.
    static thread_local std::vector<double> hv, massv, potentialenergyv;
    try {
        // Without the clamp, dim_qc = 0 would give -1, which wraps to a huge size; resize then
        // throws std::length_error, which the handler below does not catch.
        hv.resize(u(std::max(dim_qc - 1, 0)));
        massv.resize(u(std::max(dim_qc - 1, 0)));
        potentialenergyv.resize(u(std::max(dim_qc, 0)));
    } catch (const std::bad_alloc&) {
        stop("Error calculate_sg1D: Allocation failed.");
    }
    // Has to run before the debug output and the solve, since the arrays may still hold the
    // coefficients of this thread's previous solve.
    getparametersforschroedinger(dim_qc, num_qc, num_sg, num_deg, chargeC, phiV, potentialenergyv, massv, hv);

    const auto& eq =
        quantum_models::def_quantum_modelsm.at(u(num_qc - 1)).sg_chargeV[u(carrier)].sg.at(u(num_sg - 1));
    const int dim = module_common_masks::domain_dimension;
    std::vector<std::string> words(u(dim));
    for (int d = 1; d <= dim; ++d)
        words[u(d - 1)] = eq.boundary_codes.at(u(d - 1)).at(u(num_deg - 1)).substr(0, 3);
    allocate_cbr_mod::specialboundaryconditionscbr(num_qc, 1, words);

    // Trimming lets a solver name padded with blanks match. A superlattice asks for the complex
    // solve whatever the solver.
    const bool complexL =
        superlattice::superlatticel() || fortran_text::trim(SchroedingerEvSolvC) == "LAPACK-ZHEEVX";
    // Written before the solve, so the input can still be inspected when the solver stops the run.
    if (system_specific_module::debuglevel > 3) write_debug_file(dim_qc, potentialenergyv, massv, hv);

    // A solver that finds fewer states than asked for names the count of the cluster's quantum model; a
    // cluster of fewer than three points, too few for the equation, names its regions.
    const stop_place count_place([num_qc, num_ev, carrier, dim_qc] {
        if (dim_qc < 3)
            block_entries::place_quantum_cluster(num_qc);
        else
            mod_allocate_quantum_states_kp::place_eigenvalue_count(carrier == 0 ? "el" : "hl", num_qc,
                                                                   num_ev);
    });
    // Only the first boundary word goes to the solver, while the printout below gets the words of
    // all dimensions. The object count_place must stay in scope across this call to serve a stop
    // inside it.
    mod_sg_1d::sg_1d(id, dim_qc, hv, potentialenergyv, massv, num_ev, words[0], chargeC, kx, complexL,
                     SchroedingerEvSolvC, system_specific_module::debuglevel > 1, eigenvaluesV,
                     eigenfunctionsM);

    mod_calculate_kp_eigenvalues::printeigenvaluestoscreen(words, num_ev, eigenvaluesV);
    // A scale of one leaves every value as it is: the pass is skipped.
    const double scale = std::sqrt(eq.scalev(num_deg));
    // The factor is the square root of scalev, so squared magnitudes grow by scalev itself: 4
    // doubles the amplitudes and quadruples the density. The eigenvalues stay untouched.
    if (scale != 1.0)
        for (auto& v : eigenfunctionsM)
            v *= scale;
}

} // namespace

// The element type of eigenfunctionsM picks the overload and the template's T. The template is
// local to this source file, so a further element type needs its own overload here.
void calculate_sg1d(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                    std::span<const double> phiV, double kx, int num_ev, int dim_qc,
                    std::string_view SchroedingerEvSolvC, std::span<double> eigenvaluesV,
                    farray<std::complex<double>, 2>& eigenfunctionsM) {
    sg1d_path(id, num_qc, num_sg, num_deg, chargeC, phiV, kx, num_ev, dim_qc, SchroedingerEvSolvC,
              eigenvaluesV, eigenfunctionsM);
}

void calculate_sg1d(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                    std::span<const double> phiV, double kx, int num_ev, int dim_qc,
                    std::string_view SchroedingerEvSolvC, std::span<double> eigenvaluesV,
                    farray<double, 2>& eigenfunctionsM) {
    sg1d_path(id, num_qc, num_sg, num_deg, chargeC, phiV, kx, num_ev, dim_qc, SchroedingerEvSolvC,
              eigenvaluesV, eigenfunctionsM);
}

} // namespace sq3::mod_calculate_sg_eigenvalues
