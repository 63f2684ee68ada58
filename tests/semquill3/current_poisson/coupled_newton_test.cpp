// The fully coupled current-Poisson Newton step in whole in-process runs of
// the 2 um Si diode at 0.3 V: its Jacobian products against central
// differences of its residual for all three equations (without
// recombination and with SRH), the transposed product, the 1D blocks'
// size, the band of the 1D solve against the gathered rows, the diagonal
// preconditioner and the stops of the products, the
// preconditioner and the row-indexed conversion; the step without
// equations; and the linear solver the 1D choice takes.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_poisson/current_poisson.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "current_poisson/current_poisson_coupled/setup/functionals_coupled.hpp"
#include "current_poisson/current_poisson_coupled/setup/jacobian_rows.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "main/main_program.hpp"
#include "numerical_library/templates/bicg_templates.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_data_dir_fixture.hpp"
#include "sq3_test_helpers.hpp"
#include "text_edit.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;
using test_support::replaced;
namespace cp = sq3::mod_current_poisson;
namespace fn = sq3::functionals_newton_coupled;
namespace fc = sq3::functionals_coupled;

namespace {

constexpr double q = 1.602176634e-19;

// What the check inside the run found.
struct findings {
    bool ran = false;
    std::vector<double> block_error; // |J v - central difference| / |J v| per equation
    // The same with each row divided by its diagonal, so that rows of small
    // couplings count as much as the fixed contact rows.
    std::vector<double> scaled_error;
    double transpose_error = 1.0;
    std::vector<int> elements;
    int lengvecv = 0;
    double preconditioner_error = 1.0;
    std::vector<std::string> stops;
    // The band of the 1D solve against the compressed rows: its widths and
    // the entries that differ (the same terms summed in the same order).
    int band_kl = 0, band_ku = 0, rows_kl = -1, rows_ku = -1, band_mismatches = -1;
    // 1D: the recombination terms of the Jacobian (kinds 8 to 13) that
    // differ from the node's derivative of its option, its sign and the
    // row's factor, and the nodes where a derivative is not 0.
    int recombination_mismatches = -1, recombination_nodes = 0;
    // The solve step of a correction, named "Lapack" in 1D and by its
    // setting in 3D: its lines, and whether its correction and status are
    // those of BiCGSTAB on the Jacobian's products and diagonal
    // preconditioner from zero (every entry the same double).
    std::string solve_lines;
    bool solve_is_products = false;
    // The iterations that step prints and the products J x it formed.
    int solve_iterations = -1;
    long long solve_products = -1;
    // The cases (alpha, beta) whose J x differs from that of the term-by-term
    // products in some bit.
    std::vector<std::string> product_mismatches;
};
findings found;

// Smooth deterministic directions with entries in [-1, 1].
std::vector<double> direction(std::size_t n, double phase) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin(0.37 * static_cast<double>(i) + phase);
    return v;
}

double norm(const std::vector<double>& v, std::size_t first, std::size_t count) {
    double s = 0.0;
    for (std::size_t i = first; i < first + count; ++i)
        s += v[i] * v[i];
    return std::sqrt(s);
}

std::string stop_line(const std::function<void()>& call) {
    const auto r = test_support::run_captured(call);
    const auto lines = test_support::lines_of(r.out);
    return r.status == 1 && !lines.empty() ? lines.back() : "no stop";
}

// y := alpha J x + beta y as the products are laid out term by term: for
// every row block, column block and term in order, w := 0, w := the term's
// own product with block j of x (1, v, 0, w), w added to block i of a sum
// from 0; then y := alpha sum (beta exactly 0) or alpha sum + beta y.
void term_by_term(double alpha, const std::vector<double>& x, double beta, std::vector<double>& y) {
    namespace cr = sq3::current_routines;
    namespace cr3 = sq3::current_routines3d;
    using product = void (*)(double, std::span<const double>, double, std::span<double>);
    const std::array<product, 4> plain{cr::current_matvec_coupled_1, cr::current_matvec_coupled_2,
                                       cr::current_matvec_coupled_3, cr::current_matvec_coupled_4};
    const std::array<product, 4> rows{cr3::current_matvec_coupled_1_3d, cr3::current_matvec_coupled_2_3d,
                                      cr3::current_matvec_coupled_3_3d, cr3::current_matvec_coupled_4_3d};
    const bool aniso = sq3::control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
    const auto L = static_cast<std::size_t>(sq3::gitter::lengvecv);
    std::vector<double> sum(x.size(), 0.0), w(L);
    for (int i = 1; i <= fc::dim_problem; ++i)
        for (int j = 1; j <= fc::dim_problem; ++j)
            for (int k = 1; k <= fc::mask_numelementsm(i, j); ++k) {
                const int kind = fc::mask_elementsm(k, i, j);
                const std::span<const double> v(x.data() + (j - 1) * L, L);
                std::fill(w.begin(), w.end(), 0.0);
                const std::array<const sq3::array1<double>*, 14> diagonals{nullptr,
                                                                           nullptr,
                                                                           &fc::deriv_dens_efnv,
                                                                           &fc::deriv_dens_efpv,
                                                                           nullptr,
                                                                           nullptr,
                                                                           nullptr,
                                                                           nullptr,
                                                                           &fc::drec_defn8v,
                                                                           &fc::drec_defp9v,
                                                                           &fc::drec_dphi10v,
                                                                           &fc::drec_defp11v,
                                                                           &fc::drec_defn12v,
                                                                           &fc::drec_dphi13v};
                if (kind == 1)
                    sq3::routines_poisson_class::poisson_matvec(1.0, v, 0.0, w);
                else if (const auto* d = diagonals[static_cast<std::size_t>(kind)])
                    for (std::size_t m = 0; m < L; ++m)
                        w[m] = d->flat()[m] * v[m];
                else
                    (aniso ? rows : plain)[static_cast<std::size_t>(kind - 4)](1.0, v, 0.0, w);
                for (std::size_t m = 0; m < L; ++m)
                    sum[(i - 1) * L + m] += w[m];
            }
    for (std::size_t m = 0; m < y.size(); ++m)
        y[m] = beta == 0.0 ? alpha * sum[m] : alpha * sum[m] + beta * y[m];
}

// Set up as the coupled step does, check the Jacobian at the installed
// fields, release everything again.
void check_jacobian() {
    namespace g = sq3::gitter;
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const std::size_t n = 3 * L;
    fn::poissonl = fn::fermi_nl = fn::fermi_pl = true;
    fn::total_length = static_cast<int>(n);
    sq3::mod_poisson_block::definepoissonproblem(false);
    sq3::current_functions::define_current_clusters();
    std::vector<double> x(n);
    for (std::size_t i = 0; i < L; ++i) {
        x[i] = sq3::potentials::phiv.flat()[i];
        x[L + i] = sq3::fermi_level::fermi_nv.flat()[i] / q;
        x[2 * L + i] = sq3::fermi_level::fermi_pv.flat()[i] / q;
    }
    std::vector<double> fp(n), fm(n), jv(n), z = direction(n, 1.3), jtz(n);
    std::vector<double> v = direction(n, 0.2);
    if (g::n_2 > 1) {
        // Along x only, as the fields vary: a direction that varies across
        // the bar would weigh the wide transverse faces a hundredfold.
        for (std::size_t b = 0; b < 3; ++b)
            for (int k = 1; k <= g::n_3; ++k)
                for (int j = 1; j <= g::n_2; ++j)
                    for (int i = 1; i <= g::n_1; ++i)
                        v[b * L + static_cast<std::size_t>(g::addressm(i, j, k)) - 1] =
                            std::sin(0.37 * i + 0.2 + static_cast<double>(b));
    }
    sq3::out::capture quiet;
    // The residuals first: the anisotropic 3D residual builds its matrices
    // in the records of the Jacobian's blocks 1 and 2. The last one
    // installs x again.
    const double h = 1e-6;
    std::vector<double> xs(n), fx(n);
    for (const double s : {1.0, -1.0}) {
        for (std::size_t i = 0; i < n; ++i)
            xs[i] = x[i] + s * h * v[i];
        fn::calculate_functional_coupled(xs, s > 0 ? fp : fm);
    }
    fn::calculate_functional_coupled(x, fx);
    fc::define_jacobian_coupled(true, true, true);
    {
        sq3::jacobian_rows::matrix rows;
        sq3::jacobian_rows::band band;
        sq3::jacobian_rows::gather(rows);
        sq3::jacobian_rows::gather_band(band);
        found.band_kl = band.kl;
        found.band_ku = band.ku;
        found.band_mismatches = band.n == rows.n ? 0 : 1;
        // Every band position against the row's entry there (0 where none).
        for (int r = 1; r <= rows.n && band.n == rows.n; ++r) {
            std::vector<double> row(static_cast<std::size_t>(rows.n), 0.0);
            for (int e = sq3::at1(rows.start, r); e < sq3::at1(rows.start, r + 1); ++e) {
                const int c = sq3::at1(rows.column, e);
                found.rows_kl = std::max(found.rows_kl, r - c);
                found.rows_ku = std::max(found.rows_ku, c - r);
                if (std::abs(r - c) > std::max(band.kl, band.ku)) ++found.band_mismatches;
                sq3::at1(row, c) = sq3::at1(rows.value, e);
            }
            for (int c = std::max(1, r - band.kl); c <= std::min(rows.n, r + band.ku); ++c)
                if (sq3::at1(band.ab, (c - 1) * band.ldab + band.kl + band.ku + 1 + r - c) !=
                    sq3::at1(row, c))
                    ++found.band_mismatches;
        }
    }
    if (g::n_2 == 1 && g::n_3 == 1) {
        // Kind 8 + k (k = 0 .. 5): option 2, 3, 1 of the electron rows, then
        // 3, 2, 1 of the hole rows with the other sign.
        const std::array<const sq3::array1<double>*, 6> terms{&fc::drec_defn8v,  &fc::drec_defp9v,
                                                              &fc::drec_dphi10v, &fc::drec_defp11v,
                                                              &fc::drec_defn12v, &fc::drec_dphi13v};
        const std::array<int, 6> options{2, 3, 1, 3, 2, 1};
        found.recombination_mismatches = 0;
        for (int ix = 1; ix <= g::n_1; ++ix) {
            const int adr = g::addressm(ix, 1, 1);
            for (std::size_t k = 0; k < 6; ++k) {
                const double mask = sq3::current::block(k < 3 ? 1 : 3).db1dv(adr);
                const double want = mask == 0.0
                                        ? 0.0
                                        : (k < 3 ? 1.0 : -1.0) *
                                              sq3::mod_recombination::getintegratedrecombination_derivative(
                                                  ix, 1, 1, options[k]) *
                                              mask;
                if (want != 0.0) ++found.recombination_nodes;
                if (std::abs((*terms[k])(adr)-want) > 1e-12 * std::abs(want))
                    ++found.recombination_mismatches;
            }
        }
    }
    {
        std::vector<double> b = direction(n, 2.1), p(n, 1.0), want(n, 0.0);
        const std::string name = g::n_2 == 1 ? "Lapack  " : "BiCGSTAB";
        int status = 0;
        const long long products = fc::jacobian_products();
        const auto r = test_support::run_captured([&] {
            std::vector<double> rhs = b;
            std::fill(p.begin(), p.end(), 0.0);
            status = fn::solve_step(name, p, rhs, 300, 1e-10);
        });
        found.solve_products = fc::jacobian_products() - products;
        found.solve_lines = r.out;
        const std::string counted = " BICGSTAB (no. of iterations): ";
        if (const auto at = r.out.find(counted); at != std::string::npos)
            found.solve_iterations = std::stoi(r.out.substr(at + counted.size()));
        int iterations = 300, info = 0;
        double residual = 1e-10;
        sq3::bicg_templates::bicgstab_modified(static_cast<int>(n), want, iterations, residual, info, b,
                                               fc::matvec_df, fc::psolve_jac_current_df);
        std::string count_line;
        {
            sq3::out::capture line;
            sq3::out::print({"BICGSTAB (no. of iterations): ", iterations});
            count_line = line.str();
        }
        found.solve_is_products =
            r.status == -1 && status == info && p == want && contains(r.out, count_line);
    }
    found.product_mismatches.clear();
    for (const auto& [alpha, beta] : {std::pair{1.0, 0.0}, std::pair{-1.0, 1.0}, std::pair{0.7, -1.3}}) {
        std::vector<double> y = direction(n, 0.9), want = y;
        if (beta == 0.0) std::fill(y.begin(), y.end(), std::nan(""));
        fc::matvec_df(alpha, v, beta, y);
        term_by_term(alpha, v, beta, want);
        for (std::size_t i = 0; i < n; ++i)
            if (std::bit_cast<std::uint64_t>(y[i]) != std::bit_cast<std::uint64_t>(want[i])) {
                found.product_mismatches.push_back(std::to_string(alpha) + ", " + std::to_string(beta) +
                                                   " at " + std::to_string(i));
                break;
            }
    }
    fc::matvec_df(1.0, v, 0.0, jv);
    found.block_error.clear();
    std::vector<double> difference(n);
    for (std::size_t b = 0; b < 3; ++b) {
        for (std::size_t i = b * L; i < (b + 1) * L; ++i)
            difference[i] = jv[i] - (fp[i] - fm[i]) / (2 * h);
        found.block_error.push_back(norm(difference, b * L, L) / norm(jv, b * L, L));
    }
    fc::tmatvec_df(1.0, z, 0.0, jtz);
    const double a = std::inner_product(z.begin(), z.end(), jv.begin(), 0.0);
    const double t = std::inner_product(jtz.begin(), jtz.end(), v.begin(), 0.0);
    found.transpose_error = std::abs(a - t) / std::max(std::abs(a), std::abs(t));
    found.lengvecv = g::lengvecv;
    found.elements.clear();
    for (int k = 1; k <= 4; ++k)
        found.elements.push_back(sq3::current::block(k).nummaelemente);
    // b = d gives ones: d from the preconditioner's answer to b = 1.
    std::vector<double> ones(n, 1.0), inverse(n), back(n), d(n);
    fc::psolve_jac_current_df(inverse, ones);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = 1.0 / inverse[i];
    found.scaled_error.clear();
    {
        std::vector<double> sd(n), sj(n);
        for (std::size_t i = 0; i < n; ++i) {
            sd[i] = difference[i] * inverse[i];
            sj[i] = jv[i] * inverse[i];
        }
        for (std::size_t b = 0; b < 3; ++b)
            found.scaled_error.push_back(norm(sd, b * L, L) / norm(sj, b * L, L));
    }
    fc::psolve_jac_current_df(back, d);
    found.preconditioner_error = 0.0;
    for (double e : back)
        found.preconditioner_error = std::max(found.preconditioner_error, std::abs(e - 1.0));
    found.stops.clear();
    std::vector<double> short_y(5);
    found.stops.push_back(stop_line([&] { fc::matvec_df(1.0, v, 0.0, short_y); }));
    found.stops.push_back(stop_line([&] { fc::tmatvec_df(1.0, v, 0.0, short_y); }));
    {
        // A zero on the gathered diagonal: the first potential row's terms cancel.
        const double keep = fc::deriv_dens_efnv(1);
        fc::deriv_dens_efnv(1) = -(sq3::poisson::diagv(1) + fc::deriv_dens_efpv(1));
        fc::gather_jacobian_diagonal();
        found.stops.push_back(stop_line([&] { fc::psolve_jac_current_df(back, ones); }));
        fc::deriv_dens_efnv(1) = keep;
        fc::gather_jacobian_diagonal();
    }
    {
        std::vector<double> sa;
        std::vector<int> ija;
        found.stops.push_back(stop_line([&] { fn::cnv_tarn_ija(g::lengvecv, sa, ija); }));
    }
    fc::deallocate_jacobian_coupled();
    fc::set_potentials(x, true, true, true);
    sq3::mod_deallocate_poisson::deallocate_poisson();
    sq3::mod_deallocate_current::deallocate_current_cluster();
    found.ran = true;
}

int calls = 0;

// The first contact lines that `out` prints after its first line `after`
// (all of them, up to the first other line).
std::vector<std::string> first_contact_lines(const std::string& out, const std::string& after) {
    std::vector<std::string> lines;
    bool started = after.empty();
    for (const std::string& l : test_support::lines_of(out)) {
        if (!started) {
            started = l == after;
            continue;
        }
        const bool contact =
            l.rfind(" Contact no.", 0) == 0 || contains(l, "current through poisson-cluster");
        if (contact)
            lines.push_back(l);
        else if (!lines.empty())
            break;
    }
    return lines;
}

// Each coupled step: the contact currents of the present fields, as the
// residual prints them (the fields put back after), against those that the
// step's first evaluation prints.
int starts = 0, other_starts = 0;
void starting_step(bool poisson, bool electrons, bool holes) {
    namespace g = sq3::gitter;
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const std::vector<double> phi(sq3::potentials::phiv.begin(), sq3::potentials::phiv.end()),
        efn(sq3::fermi_level::fermi_nv.begin(), sq3::fermi_level::fermi_nv.end()),
        efp(sq3::fermi_level::fermi_pv.begin(), sq3::fermi_level::fermi_pv.end());
    std::vector<double> x;
    if (poisson) x.insert(x.end(), phi.begin(), phi.end());
    for (const auto* level : {electrons ? &efn : nullptr, holes ? &efp : nullptr})
        if (level)
            for (std::size_t i = 0; i < L; ++i)
                x.push_back((*level)[i] / q);
    std::string present;
    {
        sq3::out::capture c;
        fn::poissonl = poisson;
        fn::fermi_nl = electrons;
        fn::fermi_pl = holes;
        fn::total_length = static_cast<int>(x.size());
        if (poisson) sq3::mod_poisson_block::definepoissonproblem(false);
        sq3::current_functions::define_current_clusters();
        std::vector<double> f(x.size());
        fn::calculate_functional_coupled(x, f);
        if (poisson) sq3::mod_deallocate_poisson::deallocate_poisson();
        sq3::mod_deallocate_current::deallocate_current_cluster();
        std::copy(phi.begin(), phi.end(), sq3::potentials::phiv.begin());
        sq3::modify_fermi_level::setnewfermilevel(efn, "el");
        sq3::modify_fermi_level::setnewfermilevel(efp, "hl");
        present = c.str();
    }
    std::string step;
    {
        sq3::out::capture c;
        sq3::mod_current_poisson_coupled::current_poisson_coupled(poisson, electrons, holes);
        step = c.str();
    }
    sq3::out::stream() << step;
    ++starts;
    const auto first =
        first_contact_lines(step, " Solving coupled current-Poisson equation with Newton method...");
    if (first.empty() || first != first_contact_lines(present, "")) ++other_starts;
}

// The second coupled step (after one Newton solve and one Poisson step)
// meets fields away from the start values.
void checking_step(bool poisson, bool electrons, bool holes) {
    if (++calls == 2 && poisson && electrons && holes) check_jacobian();
    sq3::mod_current_poisson_coupled::current_poisson_coupled(poisson, electrons, holes);
}

// The products of the step's solve: many iterations (the diagonal
// preconditioner leaves hundreds), each of two products, and one for the
// residual of the start. BiCGSTAB on the gathered Jacobian preconditioned by
// its band LU would take one iteration and none of these products.
void expect_two_products_an_iteration() {
    EXPECT_GT(found.solve_iterations, 10) << found.solve_lines;
    EXPECT_GE(found.solve_products, 2LL * found.solve_iterations) << found.solve_lines;
    EXPECT_LE(found.solve_products, 2LL * found.solve_iterations + 1) << found.solve_lines;
}

class CoupledNewton : public sq3_data_dir_fixture {
  protected:
    CoupledNewton() : sq3_data_dir_fixture("coupled_newton") {}

    std::string run(const std::string& input, int& status, bool check,
                    void (*step)(bool, bool, bool) = nullptr) {
        sq3::run_state::reset_all();
        fs::current_path(dir);
        fs::remove_all(dir / "output");
        test_support::write_file(dir / "run.in", input);
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
        found = {};
        calls = 0;
        starts = other_starts = 0;
        if (check) cp::coupled_step = checking_step;
        if (step) cp::coupled_step = step;
        status = 0;
        sq3::out::capture cap;
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception& e) {
            status = e.status();
        }
        fs::current_path(old_dir);
        return cap.str();
    }

    // The 2 um Si diode at flow scheme 4, its p contact at 0.3 V, with the
    // given method line and SRH switch.
    static std::string diode(const std::string& method_line, const std::string& srh) {
        std::string s = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                                "pn_junction_si_current_1d.in");
        s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
        s = replaced(s, " zero-potential       = yes\n", method_line);
        s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
        s = replaced(s, "SRH-recombination = yes", "SRH-recombination = " + srh);
        return replaced(s, "contact-control = voltage   applied-voltage = 0d0",
                        "contact-control = voltage   applied-voltage = 0.3d0");
    }

    // The 10 um n-Si bar at 0.1 V, 25 x 4 x 4 nodes (inner lines of
    // nodes), without recombination, with the given 3D method.
    static std::string bar(const std::string& method) {
        std::string s = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                                "resistor_si_current_3d.in");
        s = replaced(s, " current-poisson-method = block-iterative\n",
                     " current-poisson-method = " + method + "\n");
        s = replaced(s, " y-nodes        = 1\n", " y-nodes        = 2\n");
        s = replaced(s, " z-nodes        = 1\n", " z-nodes        = 2\n");
        s = replaced(s, "contact-control = voltage   applied-voltage = 0d0",
                     "contact-control = voltage   applied-voltage = 0.1d0");
        // The 3D Jacobian holds no recombination derivative.
        s = replaced(s, "SRH-recombination = yes", "SRH-recombination = no");
        return test_support::without_block(s, "$voltage-sweep");
    }
};

} // namespace

TEST_F(CoupledNewton, JacobianProductsAreTheResidualsDerivative) {
    for (const char* srh : {"no", "yes"}) {
        SCOPED_TRACE(std::string("SRH ") + srh);
        int status = -1;
        const std::string out = run(diode("", srh), status, true);
        ASSERT_EQ(status, 0) << test_support::ending(out, 20);
        ASSERT_TRUE(found.ran);
        ASSERT_EQ(found.block_error.size(), 3u);
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_LT(found.block_error[b], 1e-4) << "equation " << b + 1;
        EXPECT_LT(found.transpose_error, 1e-12);
        EXPECT_EQ(found.product_mismatches, std::vector<std::string>{});
        for (int e : found.elements)
            EXPECT_EQ(e, 2 * found.lengvecv - 2);
        EXPECT_LT(found.preconditioner_error, 1e-14);
        // The widths of the stored rows; no node reaches past its neighbours.
        EXPECT_EQ(found.band_kl, found.rows_kl);
        EXPECT_EQ(found.band_ku, found.rows_ku);
        EXPECT_LE(std::max(found.band_kl, found.band_ku), 5);
        EXPECT_EQ(found.band_mismatches, 0);
        EXPECT_EQ(found.recombination_mismatches, 0);
        EXPECT_EQ(found.recombination_nodes > 0, std::string(srh) == "yes");
        const std::vector<std::string> stops = {" Error matvec_DF: Wrong dimension.",
                                                " Error Tmatvec_DF: Wrong dimension.",
                                                " Error  psolve_jac_current_DF: Diagonal element zero",
                                                " Error cnv_Tarn_ija: It seems that the case where both, "
                                                "fermi_nL and fermi_pL are .TRUE., is not "
                                                "implemented yet."};
        EXPECT_EQ(found.stops, stops);
        EXPECT_TRUE(has_line(out, " Solving coupled current-Poisson equation with Newton method..."));
        // The three equations of 1D: BiCGSTAB on the products, whatever
        // the name handed in, at every correction of the run as in the step.
        EXPECT_TRUE(found.solve_is_products) << found.solve_lines;
        expect_two_products_an_iteration();
        EXPECT_TRUE(
            has_line(found.solve_lines, " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'."))
            << found.solve_lines;
        EXPECT_TRUE(has_line(out, " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'."));
        EXPECT_TRUE(contains(out, "\n BICGSTAB (no. of iterations): "));
        EXPECT_EQ(test_support::other_solver_choice_lines(out), std::vector<std::string>{});
        EXPECT_FALSE(contains(out, "Warning current_poisson_coupled"));
    }
}

// The 3D bar with the seven-point and the anisotropic 19-point blocks (the
// row-indexed storage, its products and fixed contact rows): the Jacobian
// products are the derivative of the residual, the transposed product its
// transpose, the preconditioner the inverse diagonal.
TEST_F(CoupledNewton, JacobianProductsOfTheThreeDimensionalBlocks) {
    for (const char* method : {"couple-all-true", "couple-all-true-aniso"}) {
        SCOPED_TRACE(method);
        int status = -1;
        const std::string out = run(bar(method), status, true);
        ASSERT_EQ(status, 0) << test_support::ending(out, 20);
        ASSERT_TRUE(found.ran);
        ASSERT_EQ(found.block_error.size(), 3u);
        ASSERT_EQ(found.scaled_error.size(), 3u);
        for (std::size_t b = 0; b < 3; ++b) {
            EXPECT_LT(found.block_error[b], 1e-4) << "equation " << b + 1;
            EXPECT_LT(found.scaled_error[b], 1e-4) << "equation " << b + 1;
        }
        EXPECT_LT(found.transpose_error, 1e-12);
        EXPECT_EQ(found.product_mismatches, std::vector<std::string>{});
        EXPECT_LT(found.preconditioner_error, 1e-14);
        EXPECT_EQ(found.stops.size(), 4u);
        // BiCGSTAB on the products in 3D as well, without the 1D choice's line.
        EXPECT_TRUE(found.solve_is_products) << found.solve_lines;
        expect_two_products_an_iteration();
        EXPECT_FALSE(contains(found.solve_lines, "set to"));
    }
}

// Every coupled Newton solve starts from the present potential and levels:
// its first evaluation prints the contact currents of those fields, in the
// sweep from 0.3 to 0.6 V at every current-Poisson iteration of every step
// (a start extrapolated from the last two bias steps would print others
// from the third step on).
TEST_F(CoupledNewton, EachSolveStartsFromThePresentFields) {
    int status = -1;
    const std::string out =
        run(diode("", "yes") + "$voltage-sweep\n"
                               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1"
                               "  step-size = 0.1d0\n number-of-steps = 3\n"
                               "$end_voltage-sweep\n",
            status, false, starting_step);
    ASSERT_EQ(status, 0) << test_support::ending(out, 20);
    EXPECT_GE(starts, 4);
    EXPECT_EQ(other_starts, 0);
    EXPECT_FALSE(contains(out, "extrapolation"));
}

TEST_F(CoupledNewton, SolverChoiceAndTheStepWithoutEquations) {
    // Holes alone, then electrons alone: the band LU of the one carrier. (At
    // 0.3 V straight from equilibrium the one-carrier Newton of the last
    // iteration stalls far above its bound, which the run reports. At 0.1 V
    // the default row bound of 1e-6 A/m^2 lies near the current, 4.9e-4
    // A/m^2, and leaves it 2.3e-3 off, which the run reports too: the bound
    // is lowered.)
    int status = -1;
    const std::string out = run(
        replaced(
            diode(" current-poisson-method = couple-all-false\n coupled-current-poisson-residual = 1d-14\n",
                  "yes"),
            "applied-voltage = 0.3d0", "applied-voltage = 0.1d0"),
        status, false);
    ASSERT_EQ(status, 0) << test_support::ending(out, 20);
    const auto holes = out.find(" Fermi holes:\n");
    const auto electrons = out.find(" Fermi electrons:\n");
    ASSERT_NE(holes, std::string::npos);
    ASSERT_NE(electrons, std::string::npos);
    EXPECT_LT(holes, electrons);
    const auto band2 =
        out.find(" newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (2).\n", holes);
    const auto band1 =
        out.find(" newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (1).\n", electrons);
    EXPECT_LT(band2, electrons);
    EXPECT_NE(band1, std::string::npos);
    EXPECT_FALSE(contains(out, "CurrentPoissonLinEqSolv set to 'BiCGSTAB'"));

    fn::total_length = 7;
    const auto r = test_support::run_captured(
        [] { sq3::mod_current_poisson_coupled::current_poisson_coupled(false, false, false); });
    EXPECT_EQ(r.status, -1) << "no stop";
    EXPECT_EQ(r.out, " Warning current_poisson_coupled: No equations involved: RETURN.\n");
    EXPECT_EQ(fn::total_length, 0);
}

namespace {

// The first iteration at which a Newton solve with these largest residuals,
// one per iteration, has stalled (0 where it never does).
std::size_t stalled_at(const std::vector<double>& largest) {
    for (std::size_t n = 1; n <= largest.size(); ++n)
        if (sq3::mod_current_poisson_coupled::stalled(std::span<const double>(largest.data(), n))) return n;
    return 0;
}

// A residual that falls from 1 to 0.3 and then stays at 0.2 for `flat`
// iterations, and, with `then`, falls below 0.1 for good.
std::vector<double> stagnating(int flat, bool then) {
    std::vector<double> r{1.0, 0.3};
    r.insert(r.end(), static_cast<std::size_t>(flat), 0.2);
    if (then) r.insert(r.end(), 5, 0.05);
    return r;
}

} // namespace

// A Newton solve that another means follows has stalled where its largest
// residual does not halve over 50 iterations. The 4001-node 1D Si diode's
// 0.1 V Newton on the residual itself (Haswell) does not halve it over 36
// iterations before it ends at its rounding floor at its 43rd, and the
// weighted Newton of the 0.1 V step of a 2D p-Al0.3Ga0.7As/n-GaAs diode
// over 37 before it halves it again and ends there at its 93rd: a window of
// 30 cut both. Of the 743 Newton solves of the current-solver tests that
// ended at their bound or their floor, none went more than 27 iterations
// without halving it. Stagnation of 49 iterations is no stall; of 50 it is,
// at the iteration after them.
TEST(CoupledNewtonStall, ALargestResidualThatDoesNotHalveOverFiftyIterationsHasStalled) {
    const struct {
        const char* name;
        std::vector<double> largest;
        std::size_t at;
    } rows[] = {
        {"halving every iteration", {1.0, 0.4, 0.1, 0.03, 1e-3, 1e-6, 1e-12}, 0},
        {"36 iterations flat, then at its floor", stagnating(36, false), 0},
        {"37 iterations flat, then halving again", stagnating(37, true), 0},
        {"49 iterations flat", stagnating(49, false), 0},
        {"49 iterations flat, then halving again", stagnating(49, true), 0},
        {"50 iterations flat", stagnating(50, false), 52},
        {"90 iterations crawling by 1e-3 each", {}, 51},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> largest = row.largest;
        if (largest.empty())
            for (int k = 0; k < 90; ++k)
                largest.push_back(9.85e-3 * std::pow(1.0 - 1e-3, k));
        EXPECT_EQ(stalled_at(largest), row.at);
    }
}
