/*
 * Runs the quantum solvers for a given potential, copies the wanted states into plain matrices of
 * |psi|^2 and evaluates those matrices afterwards. solve_eigenvalue_problem comes first, since it
 * fills psi_sqm; get_density then spreads the rows over the unknowns of the whole grid, and
 * which_ev picks a row through calc_center_of_mass. Matrix columns are local cluster points while
 * grid vectors run over global unknowns, so get_numqc_iqc_from_adr translates between the two. The
 * wave function writers take no matrix and hand state numbers to the output routine. Input that
 * fails a check ends the run through fail.
 */
#include "DFT/mod_dft_auxiliary_routines.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "output/control_output.hpp"
#include "profiles/state_fields.hpp"

#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace sq3::mod_dft_auxiliary_routines {

namespace g = gitter;
namespace sf = structure_functions;

namespace {

constexpr double per_cubic_angstrom = 1e30; // |psi|^2 in 1/Angstrom^3 -> 1/m^3

[[noreturn]] void fail(const std::string& text) {
    out::line(text);
    stop();
}

void check_psi(const array2<double>& psi_sqm, int iqc, const std::string& routine) {
    if (!psi_sqm.allocated()) fail("Error in " + routine + ": psi_sqM not associated.");
    if (psi_sqm.extent(2) != g::dim_qrv(iqc)) fail("Error in " + routine + ": psi_sqM wrong size.");
}

// n states need state `last` of the solver's result, which holds `held`.
void check_count(std::string_view chargec, int n, int last, int held, int iqc, const char* solver) {
    // last is the solver state that is needed, not the number of states asked for: three electron
    // states need state 2 under LDA and state 3 under LSD, three k.p hole states need state 6.
    if (last <= held) return;
    fail("Error in solve_eigenvalue_problem: " + std::to_string(n) +
         (chargec == "el" ? " electron" : " hole") + " states need " + solver + " state " +
         std::to_string(last) + ", but the " + solver + " solve of quantum cluster " + std::to_string(iqc) +
         " holds " + std::to_string(held) + " (raise number-of-eigenvalues-per-band of the quantum model).");
}

} // namespace

// Electrons take the single-band path whatever model is named; only holes with a k.p model reach
// the second half. There lda_lsd_c has no effect beyond its validity check, and psim keeps its
// zeros. The caller provides n rows in psi_sqm and n places in eigenvaluev.
void solve_eigenvalue_problem(int iqc, std::span<const double> phiv, std::string_view chargec, int n,
                              std::string_view modec, array2<double>& psi_sqm, std::span<double> eigenvaluev,
                              std::string_view lda_lsd_c, array2<double>* psim) {
    const std::string routine = "Error in solve_eigenvalue_problem: ";
    if (chargec != "el" && chargec != "hl") fail(routine + "Wrong input for chargeC.");
    if (modec != "sg_1b" && modec != "kp_8b" && modec != "kp_6b" && modec != "kp_4b")
        fail(routine + "Wrong input for modeC.");
    if (phiv.data() == nullptr) fail(routine + "PhiV not associated.");
    if (!psi_sqm.allocated()) fail(routine + "psi_sqM not associated.");
    if (static_cast<int>(phiv.size()) != g::lengvecv) fail(routine + "PhiV wrong size.");
    if (psi_sqm.extent(2) != g::dim_qrv(iqc)) fail(routine + "psi_sqM wrong size.");
    if (lda_lsd_c != "LDA" && lda_lsd_c != "LSD") fail(routine + "LDA_LSD_C must be either 'LDA' or 'LSD'.");
    // Rows beyond n stay zero, so a matrix with spare rows carries nothing over from an earlier
    // call.
    psi_sqm.fill(0.0);
    const bool with_psi = psim != nullptr && psim->allocated();
    if (with_psi) psim->fill(0.0);
    const int points = g::dim_qrv(iqc);
    const int carrier = chargec == "el" ? 0 : 1;
    if (modec == "sg_1b" || chargec == "el") {
        // The solve has to precede the binding of sg, because the states are read from the shared
        // store quantum_solutions.
        mod_calculate_eigenstates::calculate_eigenstates(phiv, chargec);
        const auto& sg = quantum_solutions::sgchargev[static_cast<std::size_t>(carrier)]
                             .qcv[static_cast<std::size_t>(iqc - 1)]
                             .sgv[0];
        const bool complex = quantum_models::psi_complexl();
        if (n >= 1)
            check_count(chargec, n, lda_lsd_c == "LSD" ? n : (n + 1) / 2, sg.num_ev, iqc, "single-band");
        for (int i = 1; i <= n; ++i) {
            // LDA puts two particles into each orbital: rows 1 and 2 both copy solver state 1,
            // rows 3 and 4 state 2, and with n = 5 the last row is a single copy of state 3. LSD
            // maps row i to state i.
            const int m = lda_lsd_c == "LSD" ? i : (i + 1) / 2;
            eigenvaluev[static_cast<std::size_t>(i - 1)] = sg.eigenvaluesv(m, 1, 1);
            for (int c = 1; c <= points; ++c) {
                double psi = 0.0, psi2 = 0.0;
                if (complex) {
                    const std::complex<double> z = sg.psi_complexm(c, m, 1, 1);
                    psi = z.real();
                    psi2 = std::norm(z);
                } else {
                    psi = sg.psi_realm(c, m, 1, 1);
                    psi2 = psi * psi;
                }
                // For complex states psim receives the real part alone, so its square is not the
                // density: z = 0.6 + 0.8i stores 0.6, while psi_sqm is built from |z|^2 = 1.
                if (with_psi) (*psim)(i, c) = psi;
                psi_sqm(i, c) = psi2 * per_cubic_angstrom;
            }
        }
        return;
    }
    // k.p holes: every second state, the Kramers partner of each is skipped.
    mod_update_kp::update_kp(iqc, phiv, "hl");
    const auto& kp = quantum_solutions::kpchargev[1].qcv[static_cast<std::size_t>(iqc - 1)];
    const int ncomp = kp.spinorm.extent(1);
    if (n >= 1) check_count(chargec, n, 2 * n, kp.num_max_ev, iqc, "k.p");
    for (int i = 1; i <= n; ++i) {
        const int state = 2 * i;
        for (int c = 1; c <= points; ++c) {
            // The span covers the ncomp spinor components of one point and relies on the first
            // index of spinorm being contiguous in memory.
            const std::span<const std::complex<double>> spinor(&kp.spinorm(1, c, state, 1, 1, 1),
                                                               static_cast<std::size_t>(ncomp));
            psi_sqm(i, c) = kp_densities::getspinordensity(spinor) * per_cubic_angstrom;
        }
        eigenvaluev[static_cast<std::size_t>(i - 1)] = kp.eigenvaluesv(state, 1, 1, 1);
    }
}

// n is a count for option 1 and a row number for option 2: with n = 3, option 1 adds rows 1 to 3
// and option 2 copies row 3. Unknowns outside cluster iqc keep the zero of the initial fill.
void get_density(int option, int iqc, int n, const array2<double>& psi_sqm,
                 array1<double>& particledensityv) {
    if (option != 1 && option != 2)
        fail("Error in get_density: 'option' unequal to 1 or 2 not implemented yet.");
    if (!particledensityv.allocated()) fail("Error in get_density: ParticleDensityV not associated.");
    if (!psi_sqm.allocated()) fail("Error in get_density: psi_sqM not associated.");
    if (static_cast<int>(particledensityv.size()) != g::lengvecv)
        fail("Error in get_density: ParticleDensityV wrong size.");
    if (psi_sqm.extent(2) != g::dim_qrv(iqc)) fail("Error in get_density: psi_sqM wrong size.");
    particledensityv.fill(0.0);
    const int points = g::dim_qrv(iqc);
    for (int a = 1; a <= g::lengvecv; ++a) {
        const auto qc = sf::get_numqc_iqc_from_adr(a);
        // qc holds the cluster number and the local point. The range test also keeps the column
        // index within psi_sqm.
        if (qc[0] != iqc || qc[1] < 1 || qc[1] > points) continue;
        double v = 0.0;
        if (option == 1)
            for (int s = 1; s <= n; ++s)
                v += psi_sqm(s, qc[1]);
        else
            v = psi_sqm(n, qc[1]);
        particledensityv(a) = v;
    }
}

// Each physical point enters once with its full volume element, through the unknown that addressm
// names; a sum over the unknowns would count a point with several of them more than once. f must
// hold lengvecv values like densv, since one index reads both.
double calc_integral(std::span<const double> f, std::span<const double> densv) {
    if (static_cast<int>(densv.size()) != g::lengvecv)
        fail("Error in subroutine Calc_integral: Vector 'densV' of wrong size.");
    double sum = 0.0;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const auto a = static_cast<std::size_t>(g::addressm(i, j, k) - 1);
                sum += sf::volumeelement(i, j, k) * f[a] * densv[a];
            }
    return sum;
}

// The centre is sum(k p) / sum(p) with k the third grid index, so neither spacings nor cell
// volumes enter: weight 1 at plane 10 and weight 3 at plane 14 give 13. Dividing by the row's own
// sum makes its normalisation irrelevant. A row of zeros yields 0/0, a NaN.
void calc_center_of_mass(int iqc, int n, const array2<double>& psi_sqm, std::span<double> com) {
    check_psi(psi_sqm, iqc, "Calc_center_of_mass");
    const int points = g::dim_qrv(iqc);
    std::vector<double> weighted(static_cast<std::size_t>(std::max(n, 0)), 0.0), total(weighted);
    for (int a = 1; a <= g::lengvecv; ++a) {
        const auto qc = sf::get_numqc_iqc_from_adr(a);
        if (qc[0] != iqc || qc[1] < 1 || qc[1] > points) continue;
        const int k = sf::getphysicalgridpointfrom_adr(a)[2];
        for (int s = 1; s <= n; ++s) {
            weighted[static_cast<std::size_t>(s - 1)] += k * psi_sqm(s, qc[1]);
            total[static_cast<std::size_t>(s - 1)] += psi_sqm(s, qc[1]);
        }
    }
    for (int s = 1; s <= n; ++s)
        com[static_cast<std::size_t>(s - 1)] =
            weighted[static_cast<std::size_t>(s - 1)] / total[static_cast<std::size_t>(s - 1)];
}

// Five planes at either end are left out and the comparisons are strict. For planes 1 to 41, lo =
// 6, mid = 21 and up = 36: a centre at 28.5 counts as upper, one at 12 as lower, and 21 or 38 as
// neither. The lowest matching state number is returned; a NaN centre fails the comparisons and is
// passed over.
int which_ev(int iqc, int n, const array2<double>& psi_sqm, std::string_view selector) {
    const auto range = sf::getquclusterminmaxgridpoints(iqc, 3);
    const int lo = range[0] + 5, up = range[1] - 5;
    const double mid = (range[0] + range[1]) / 2.0;
    out::print({"bounds: ", lo, mid, up});
    std::vector<double> com(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    calc_center_of_mass(iqc, n, psi_sqm, com);
    {
        std::vector<fortran_format::item> items{"*** Center of mass :"};
        for (double c : com)
            items.emplace_back(c);
        out::line(fortran_format::free_format(items));
    }
    const bool upper = selector == "up";
    for (int s = 1; s <= n; ++s) {
        const double c = com[static_cast<std::size_t>(s - 1)];
        if (upper ? (mid < c && c < up) : (lo < c && c < mid)) {
            out::print({upper ? "up = " : "lo = ", s});
            return s;
        }
    }
    return 0;
}

// substr cuts a longer tag to two characters and takes a shorter one as it is.
std::string wavefunction_prefix(std::string_view chargec, std::string_view tag, int iev, int ind) {
    return std::string(tag.substr(0, 2)) + "_" + std::string(chargec) + "_ev_" +
           zero_padded_integer::int_to_char999(iev) + "_ind" + zero_padded_integer::int_to_char999(ind);
}

namespace {

// One single-band state of cluster iqc through the state writer, its density
// files named `name`; band, equation, degeneracy and K vector are the first.
void write_state(std::string_view chargec, int iev, int iqc, const std::string& name) {
    namespace co = control_output;
    out_routines::eigenfunctions_sg(chargec, 1, iqc, 1, 1, iev, 1, co::raw_directory_out, co::sg_scale_out,
                                    co::shiftwavefunctionbyeigenvalue_sgl, std::nullopt, name);
}

} // namespace

// iev goes to the writer unchanged, without the pairing that LDA applies to the rows of psi_sqm:
// row 3 there is solver state 2, so its wave function is written with iev = 2.
void wavefunction_out2(std::string_view chargec, std::string_view tag, int iev, int iqc, int ind) {
    write_state(chargec, iev, iqc, wavefunction_prefix(chargec, tag, iev, ind));
}

// tag2 leads the name here: carrier "el", tag1 "up", tag2 "se" and state 3 give se_el_up_ev_003.
void wavefunction_out(std::string_view chargec, std::string_view tag1, std::string_view tag2, int n,
                      int iqc) {
    for (int i = 1; i <= n; ++i)
        write_state(chargec, i, iqc,
                    std::string(tag2.substr(0, 2)) + "_" + std::string(chargec) + "_" +
                        std::string(tag1.substr(0, 2)) + "_ev_" + zero_padded_integer::int_to_char999(i));
}

} // namespace sq3::mod_dft_auxiliary_routines
