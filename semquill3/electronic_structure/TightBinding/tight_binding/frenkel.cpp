/*
 * Computes absorption and refractive index of a molecular dimer in two stages and writes the
 * results to numbered files and standard output. Franck-Condon tables supply the vibrational
 * overlaps for all couplings. Stage A diagonalises 20 Frenkel states; stage B puts the same 20 x
 * 20 block into a 420-state matrix with charge-transfer states added. Both stages then project the
 * eigenvectors on the basis dipoles, print the moments of the line shape and build spectra on one
 * energy grid. The output streams live in a shared map and stay open between calls, and each
 * diagonalisation overwrites its matrix with eigenvectors, so anything needing the matrix itself
 * must run before it or keep a copy.
 */
#include "electronic_structure/TightBinding/tight_binding/frenkel.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/matrix_view.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sq3::frenkel {

namespace {

namespace pc = mod_physical_constants;
using fortran_format::item;

// Model constants.
constexpr double s_eg = 0.88, s_pg = 0.35, s_mg = 0.65;
// The second value is the square of the first, 0.171 * 0.171 = 0.029241, and has to be changed
// with it.
constexpr double hw = 0.171, hw2 = 0.029241;
constexpr double e_f = 2.17, e_ct = 1.95;
constexpr double d_same = 0.14, j_other = 0.05;
constexpr double t_1 = 0.024, t_2 = -0.034;
constexpr double mu_dipole = 6.929999828338623; // 6.93 D, kept as entered in single precision
constexpr double mu_angle = 0.7155849933176751; // 41 degrees
// The step also sits inside de_over_pi, which is 0.005 / pi; with 1001 points the grid ends at
// 5.0. A new step needs both constants changed.
constexpr double d_e = 0.005;
constexpr int energy_points = 1001;          // E_i = 0.005 i, i = 0..1000
constexpr double debye2 = 1.11264942096e-59; // (1 Debye in C m)^2
constexpr double sqrt_2pi = 2.5066282746310007;
constexpr double de_over_pi = 0.0015915494309189536;
constexpr double pi = 3.141592653589793;

// The numbered files: each is created at its first line and stays open for
// the program run, so a second run of the flow scheme appends to it.
std::map<int, std::unique_ptr<result_stream>> units;

// Dropping the map entries destroys the streams and so closes the files. The next line for a
// number opens its file again with truncation and starts it from empty.
void reset() {
    units.clear();
}
// Constructing this object hands reset to the run-state registry, so nothing in this code calls it
// directly.
const run_state::registrar registered{reset};

result_stream& unit(int number) {
    // The lookup creates an empty entry for a new number, which the test below takes as the sign
    // that the file has yet to be opened. A file no line is written to is therefore never created.
    auto& f = units[number];
    if (!f) {
        const std::string name = "fort." + std::to_string(number);
        directoryfileexist::fileexistwrite(name);
        f = std::make_unique<result_stream>(directoryfileexist::native_path(name), std::ios::trunc);
        if (!*f) {
            out::print({"Error exciton_transfer: cannot write the file '" + name + "'."});
            stop();
        }
    }
    return *f;
}

void put(int number, std::string_view format, std::initializer_list<item> items) {
    result_stream& f = unit(number);
    // One format can yield several lines, for instance through a slash, and each gets its own line
    // end.
    for (const std::string& l : fortran_format::render(format, items))
        f << l << '\n';
}

void put(int number, std::string_view format, const std::vector<item>& items) {
    result_stream& f = unit(number);
    for (const std::string& l : fortran_format::render(format, std::span<const item>(items)))
        f << l << '\n';
}

void blank(int number) {
    unit(number) << '\n';
}

void write_stdout(std::string_view format, const std::vector<item>& items) {
    for (const std::string& l : fortran_format::render(format, std::span<const item>(items)))
        out::line(l);
}

// A Franck-Condon table printed as nine rows of levels 0..8.
void print_table(const char* header, const char* row, const fc_table& f, bool transposed) {
    // The empty item list prints the format's literal text alone. The tables run to level 12, but
    // only levels 0 to 8 are shown.
    put(31, header, {});
    for (int n = 0; n <= 8; ++n) {
        std::vector<item> items{n};
        for (int m = 0; m <= 8; ++m)
            items.emplace_back(transposed ? f[static_cast<std::size_t>(m)][static_cast<std::size_t>(n)]
                                          : f[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)]);
        put(31, row, items);
    }
    blank(31);
}

// Eigenvalues (ascending) and eigenvectors (columns of h) of the symmetric
// matrix h of order n; the workspace comes from a query, whose optimum is
// returned in best_work. A failed solve is printed and ends the run.
std::vector<double> diagonalise(std::vector<double>& h, int n, double& best_work) {
    std::vector<double> w(static_cast<std::size_t>(n));
    double query = 0.0;
    // A length of -1 asks only for the best workspace size; the matrix is not touched until the
    // second call.
    lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, h.data(), n, w.data(), &query, -1);
    std::vector<double> work;
    best_work = query;
    if (info == 0) {
        // The floor 3 n - 1 is the least length DSYEV accepts: 59 for n = 20 and 1259 for n = 420.
        work.resize(static_cast<std::size_t>(std::max(static_cast<int>(query), 3 * n - 1)));
        // Only the upper triangle of h is read, and on success the whole array is replaced by the
        // eigenvectors, column k belonging to w(k).
        info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', n, h.data(), n, w.data(), work.data(),
                                  static_cast<lapack_int>(work.size()));
    }
    write_stdout("('info ',i3)", {static_cast<int>(info)});
    if (info != 0) {
        out::print({"Error exciton_transfer: the eigensolver dsyev failed, info = ", static_cast<int>(info)});
        stop();
    }
    return w;
}

// Needs at least first + 5 eigenvalues: first = 7 prints states 7 to 12.
void print_lowest(const std::vector<double>& e, int first) {
    std::vector<item> items;
    for (int k = first; k < first + 6; ++k)
        items.emplace_back(at1(e, k));
    write_stdout("('lowest 6 eigenvalues',/,6(f10.6,1x))", items);
}

// Per eigenstate, the transition dipole along two perpendicular directions: s from the sine parts
// and c from the cosine parts of the molecular dipoles.
struct dipoles {
    std::vector<double> s, c;
};

// Projections of the eigenvectors (their first 20 components) on the basis
// dipoles.
dipoles project(const std::vector<double>& z, int n, const std::vector<double>& mu_s,
                const std::vector<double>& mu_c) {
    dipoles d{std::vector<double>(static_cast<std::size_t>(n)),
              std::vector<double>(static_cast<std::size_t>(n))};
    const matrix_view<const double> zm(z.data(), n, n);
    for (int k = 1; k <= n; ++k) {
        double s = 0.0, c = 0.0;
        // The limit is 20 for the large matrix too, because its states 21 to 420 carry no dipole
        // of their own and gain strength only by mixing with the first 20. n must not be below 20.
        for (int i = 1; i <= 20; ++i) {
            s += zm(i, k) * at1(mu_s, i);
            c += zm(i, k) * at1(mu_c, i);
        }
        at1(d.s, k) = s;
        at1(d.c, k) = c;
    }
    return d;
}

// The eigenvectors are orthonormal, so this sum over all states equals that of the basis dipoles,
// whatever the couplings. It comes to about 41.3 for s and 54.7 for c, in both stages, which makes
// it a useful check after a change.
double sum_of_squares(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return s;
}

void line_shape_summary(const std::vector<double>& e, const dipoles& d) {
    const double sum_s = sum_of_squares(d.s), sum_c = sum_of_squares(d.c);
    write_stdout("('squared transition dipoles, Debye**2')", {});
    out::print({sum_s, sum_c});
    out::print({""});
    write_stdout("('moments of line shape: <E>, <E**2>, <(Delta E)**2>')", {});
    std::array<double, 2> variance{};
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<double>& dv = pass == 0 ? d.s : d.c;
        const double total = pass == 0 ? sum_s : sum_c;
        double m1 = 0.0, m2 = 0.0;
        for (std::size_t k = 0; k < e.size(); ++k) {
            m1 += dv[k] * dv[k] * e[k];
            m2 += dv[k] * dv[k] * e[k] * e[k];
        }
        // Each squared dipole acts as a weight, so the total must not be zero.
        m1 /= total;
        m2 /= total;
        variance[static_cast<std::size_t>(pass)] = m2 - m1 * m1;
        out::print({m1, m2, m2 - m1 * m1});
    }
    out::print({""});
    // In stage A the electronic couplings shift the mean energy only, so the first number comes
    // out near the Huang-Rhys factor 0.88 printed beside it. The means are near 2.17 + 0.171 *
    // 0.88 + 0.14 - 0.05 = 2.410 for s and 2.510 for c. In stage B the charge-transfer coupling
    // adds to the width.
    write_stdout("('<(Delta E)**2>/hw**2, Huang-Rhys factor')", {});
    for (double v : variance)
        out::print({v / hw2, s_eg});
}

// Gaussian-broadened absorption of the eigenstates on the energy grid.
std::vector<double> absorption(const std::vector<double>& e, const std::vector<double>& d,
                               const std::vector<double>& sigma) {
    const double p = 2.0 / (pc::vacuum_permeability * 7.624e-28);
    const double charge = std::abs(pc::electron_charge);
    std::vector<double> alpha(energy_points, 0.0);
    for (int i = 0; i < energy_points; ++i) {
        const double en = d_e * i;
        double sum = 0.0;
        for (std::size_t k = 0; k < e.size(); ++k) {
            const double x = en - e[k];
            // The Gaussian is normalised by its own width, so a larger sigma lowers and widens a
            // peak without changing its full area. Every sigma must be above zero.
            sum += p * d[k] * d[k] * debye2 * pi * std::exp(-x * x / (2.0 * sigma[k] * sigma[k])) /
                   (sqrt_2pi * sigma[k] * charge);
        }
        alpha[static_cast<std::size_t>(i)] = sum;
    }
    return alpha;
}

// Refractive index from the absorption by a Kramers-Kronig sum over grid
// points 1..1000; the difference term of the point itself is left out.
template <class Background>
std::vector<double> refractive_index(const std::vector<double>& alpha, Background n_bg) {
    std::vector<double> n(energy_points);
    for (int i = 0; i < energy_points; ++i) {
        const double ei = d_e * i;
        double sum = 0.0;
        // Starting at 1 keeps the sum finite at zero energy, where point 0 would make ej + ei
        // vanish.
        for (int j = 1; j < energy_points; ++j) {
            const double ej = d_e * j;
            double term = 1.0 / (ej + ei);
            // At j = i the difference is exactly zero, so this term has to be skipped to avoid a
            // division by zero.
            if (j != i) term += 1.0 / (ej - ei);
            sum += alpha[static_cast<std::size_t>(j)] * de_over_pi * term;
        }
        n[static_cast<std::size_t>(i)] = n_bg(ei) + sum;
    }
    return n;
}

// The index is computed from the absorption of the same direction, so both absorption curves must
// be complete before the first index value.
void write_spectra(int absorption_unit, int index_unit, const std::vector<double>& e, const dipoles& d,
                   const std::vector<double>& sigma, double (*n_bg)(double)) {
    const auto alpha_s = absorption(e, d.s, sigma);
    const auto alpha_c = absorption(e, d.c, sigma);
    for (int i = 0; i < energy_points; ++i)
        put(absorption_unit, "(3(F14.6,1x))",
            {d_e * i, alpha_s[static_cast<std::size_t>(i)], alpha_c[static_cast<std::size_t>(i)]});
    const auto n_s = refractive_index(alpha_s, n_bg);
    const auto n_c = refractive_index(alpha_c, n_bg);
    for (int i = 0; i < energy_points; ++i)
        put(index_unit, "(3(F14.6,1x))",
            {d_e * i, n_s[static_cast<std::size_t>(i)], n_c[static_cast<std::size_t>(i)]});
}

// Without energies the column is left out, so stage B rows have one number fewer than stage A
// rows.
void write_dipoles(int number, const std::vector<double>* e, const dipoles& d) {
    for (int k = 1; k <= static_cast<int>(d.s.size()); ++k) {
        const double s = at1(d.s, k), c = at1(d.c, k);
        if (e)
            put(number, "(i3,1x,9(f10.6,1x))", {k, at1(*e, k), s, c, s * s, c * c});
        else
            put(number, "(i3,1x,9(f10.6,1x))", {k, s, c, s * s, c * c});
    }
}

// Each row is one basis component and each chosen state one column; the column numbers count from
// 1 in ascending energy.
void write_vectors(int number, const std::vector<double>& z, int n, std::initializer_list<int> columns) {
    const matrix_view<const double> zm(z.data(), n, n);
    for (int i = 1; i <= n; ++i) {
        std::vector<item> items{i};
        for (int k : columns)
            items.emplace_back(zm(i, k));
        put(number, "(i3,1x,9(f10.6,1x))", items);
    }
}

} // namespace

// Overlaps of two equal harmonic oscillators displaced against each other, f[n][m] for levels 0 to
// 12. For s = 0.88, f[0][0] = exp(-0.44) = 0.644, f[1][0] = -0.604 and f[0][1] = +0.604. Swapping
// the indices changes the sign when n + m is odd, so their order matters in every use. For s = 0
// the table is the unit matrix.
fc_table fc(double s) {
    std::array<double, 13> fact{};
    fact[0] = 1.0;
    for (int k = 1; k <= 12; ++k)
        fact[static_cast<std::size_t>(k)] = fact[static_cast<std::size_t>(k - 1)] * k;
    fc_table f{};
    for (int n = 0; n <= 12; ++n)
        for (int m = 0; m <= 12; ++m) {
            double sum = 0.0;
            // The limit min(n, m) keeps both factorial indices from going negative and the power
            // of s at zero or above.
            for (int k = 0; k <= std::min(n, m); ++k)
                sum += ((n - k) % 2 == 0 ? 1.0 : -1.0) * std::pow(s, 0.5 * (n + m) - k) /
                       (fact[static_cast<std::size_t>(k)] * fact[static_cast<std::size_t>(n - k)] *
                        fact[static_cast<std::size_t>(m - k)]);
            f[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)] =
                std::exp(-s / 2.0) *
                std::sqrt(fact[static_cast<std::size_t>(n)] * fact[static_cast<std::size_t>(m)]) * sum;
        }
    return f;
}

void exciton_transfer() {
    const double q_eg = std::sqrt(s_eg), q_pg = std::sqrt(s_pg), q_mg = std::sqrt(s_mg);
    const double q_ep = q_eg - q_pg, q_em = q_eg - q_mg;
    // Squaring loses the sign of the displacement, which would flip the overlaps with odd n + m.
    // Here both differences are positive, about 0.346 and 0.132, as the positive form in fc
    // assumes.
    const double s_ep = q_ep * q_ep, s_em = q_em * q_em;
    out::print({""});
    write_stdout("(' q_eg     q_pg     q_mg     q_ep     q_em ')", {});
    write_stdout("(5(f8.6,1x))", {q_eg, q_pg, q_mg, q_ep, q_em});
    out::print({""});
    write_stdout("(' s_eg     s_pg     s_mg     s_ep     s_em ')", {});
    write_stdout("(5(f8.6,1x))", {s_eg, s_pg, s_mg, s_ep, s_em});
    out::print({""});

    const fc_table fc_eg = fc(s_eg), fc_pg = fc(s_pg), fc_mg = fc(s_mg), fc_ep = fc(s_ep), fc_em = fc(s_em);
    const char* const nu_header = "('         nu_e=0  nu_e=1  nu_e=2  nu_e=3 '              ,' nu_e=4  "
                                  "nu_e=5  nu_e=5  nu_e=7  nu_e=8 ')";
    const char* const mu_header = "('         mu_g=0  mu_g=1  mu_g=2  mu_g=3 '              ,' mu_g=4  "
                                  "mu_g=5  mu_g=5  mu_g=7  mu_g=8 ')";
    const char* const nu_row = "(' nu_e=',i1,1x,13(f7.5,1x))";
    print_table(nu_header, "(' mu_g=',i1,1x,13(f7.5,1x))", fc_eg, true);
    print_table(mu_header, nu_row, fc_eg, false);
    print_table(mu_header, "('gam_p=',i1,1x,13(f7.5,1x))", fc_pg, false);
    print_table(mu_header, "('eta_m=',i1,1x,13(f7.5,1x))", fc_mg, false);
    print_table("('        gam_p=0 gam_p=1 gam_p=2 gam_p=3 '              ,'gam_p=4 gam_p=5 gam_p=5 gam_p=7 "
                "gam_p=8 ')",
                nu_row, fc_ep, false);
    print_table("('        eta_m=0 eta_m=1 eta_m=2 eta_m=3 '              ,'eta_m=4 eta_m=5 eta_m=5 eta_m=7 "
                "eta_m=8 ')",
                nu_row, fc_em, false);

    // Stage A: the Frenkel dimer; basis 1..10 is molecule 1 with nu = 0..9,
    // 11..20 molecule 2.
    auto f_nu = [&](int nu) { return fc_eg[static_cast<std::size_t>(nu)][0]; };
    constexpr int n20 = 20;
    std::vector<double> h20(n20 * n20, 0.0);
    const matrix_view<double> h(h20.data(), n20, n20);
    for (int nu = 0; nu <= 9; ++nu)
        for (int nup = 0; nup <= 9; ++nup) {
            // For nu = nup = 0 this is 0.14 * 0.4148 + 2.17 = 2.228, and the coupling between the
            // molecules is 0.05 * 0.4148 = 0.0207. The vibrational energy enters on the diagonal
            // only.
            const double dblock = d_same * f_nu(nu) * f_nu(nup) + (nu == nup ? e_f + hw * nu : 0.0);
            const double jblock = j_other * f_nu(nu) * f_nu(nup);
            h(nu + 1, nup + 1) = dblock;
            h(nu + 11, nup + 11) = dblock;
            h(nu + 1, nup + 11) = jblock;
            h(nup + 11, nu + 1) = jblock;
        }
    // Only the block of molecule 1 is written here, as that of molecule 2 is identical.
    for (int n = 1; n <= 10; ++n) {
        for (int v = 1; v <= 10; ++v)
            put(30, "(2(i2,1x),5(f10.6,1x))", {n, v, h(n, v)});
        std::vector<item> row;
        for (int v = 1; v <= 10; ++v)
            row.emplace_back(h(n, v));
        put(50, "(10(1x,F18.9))", row);
    }
    blank(31);
    for (int k = 1; k <= n20; ++k)
        put(31, "(2(i2,1x),5(f10.6,1x))", {k, k, h(k, k)});
    blank(31);
    for (int i = 1; i <= n20; ++i)
        for (int j = 1; j <= n20; ++j)
            put(31, "(2(i2,1x),5(f10.6,1x))", {i, j, h(i, j)});

    // The solver overwrites its argument, and stage B copies its Frenkel block from h, so a copy
    // is diagonalised.
    std::vector<double> z20 = h20;
    double best_work = 0.0;
    const std::vector<double> e20 = diagonalise(z20, n20, best_work);
    print_lowest(e20, 1);
    write_stdout("('best choice lwork ',f12.2)", {best_work});
    write_vectors(32, z20, n20, {1, 2, 3, 4});

    std::vector<double> mu_s(n20), mu_c(n20);
    for (int k = 1; k <= n20; ++k) {
        const int nu = k <= 10 ? k - 1 : k - 11;
        // The sine part changes sign between the molecules and the cosine part does not, so s
        // collects the difference of the two dipoles and c their sum.
        at1(mu_s, k) = (k <= 10 ? 1.0 : -1.0) * mu_dipole * std::sin(mu_angle) * f_nu(nu);
        at1(mu_c, k) = mu_dipole * std::cos(mu_angle) * f_nu(nu);
    }
    const dipoles d20 = project(z20, n20, mu_s, mu_c);
    write_dipoles(33, &e20, d20);
    line_shape_summary(e20, d20);
    const double sum_s20 = sum_of_squares(d20.s), sum_c20 = sum_of_squares(d20.c);
    std::vector<double> sigma20(n20);
    // Widths go by position in the ascending list of states, not by energy, so they rely on the
    // order the solver returns.
    for (int k = 1; k <= n20; ++k)
        at1(sigma20, k) = k <= 2 ? 0.05 : k <= 8 ? 0.08 : 0.1;
    // The background is 529.2 / 196 + 1 = 3.7 at zero energy. Its pole at 14 lies well beyond the
    // grid end at 5.
    write_spectra(34, 35, e20, d20, sigma20, [](double e) { return 529.2 / (196.0 - e * e) + 1.0; });

    // Stage B: Frenkel and charge-transfer states. CT pair c = 1..100 holds
    // the anion level a and the cation level b.
    out::print({""});
    constexpr int n420 = 420;
    std::vector<double> e_pair(100);
    for (int c = 1; c <= 100; ++c) {
        // Pair 37 splits into a = 3 and b = 6, with energy 1.95 + 0.171 * 9 = 3.489.
        const int a = (c - 1) / 10, b = (c - 1) % 10;
        at1(e_pair, c) = e_ct + hw * (a + b);
        put(36, "(3(i3,1x),5(F14.6,1x))", {c, a, b, at1(e_pair, c)});
        if (c % 10 == 0) blank(36);
    }
    std::vector<double> v_table(100 * 10);
    const matrix_view<double> v(v_table.data(), 100, 10);
    for (int c = 1; c <= 100; ++c) {
        const auto a = static_cast<std::size_t>((c - 1) / 10), b = static_cast<std::size_t>((c - 1) % 10);
        for (int nu = 0; nu <= 9; ++nu) {
            const auto n = static_cast<std::size_t>(nu);
            // Two transfer paths add up with their signs, so the index order in the four tables
            // matters: the excited level nu comes first in fc_ep and fc_em, and the ground level 0
            // second in fc_mg and fc_pg.
            v(c, nu + 1) = t_1 * fc_ep[n][b] * fc_mg[a][0] + t_2 * fc_em[n][a] * fc_pg[b][0];
            put(37, "(5(i3,1x),5(F14.6))",
                {c, static_cast<int>(a), static_cast<int>(b), nu + 1, nu, v(c, nu + 1)});
        }
    }
    std::vector<double> hh_store(static_cast<std::size_t>(n420) * n420, 0.0);
    const matrix_view<double> hh(hh_store.data(), n420, n420);
    for (int i = 1; i <= n20; ++i)
        for (int j = 1; j <= n20; ++j)
            hh(i, j) = h(i, j);
    // Blocks 1 and 2 couple to molecule 1 (columns 1..10), 3 and 4 to molecule 2.
    for (int block = 0; block < 4; ++block) {
        // The blocks start after rows 20, 120, 220 and 320. The two blocks of one molecule have
        // equal energies and couplings, so for each pair their difference decouples: 200 of the
        // 420 states stay at bare pair energies and carry no dipole.
        const int row0 = 20 + 100 * block, col0 = block < 2 ? 1 : 11;
        for (int c = 1; c <= 100; ++c) {
            hh(row0 + c, row0 + c) = at1(e_pair, c);
            for (int nu = 0; nu <= 9; ++nu)
                hh(row0 + c, col0 + nu) = v(c, nu + 1);
        }
    }
    // The couplings were written below the diagonal, but the solver reads the upper triangle.
    // Without this mirror step the charge-transfer states would not couple at all.
    for (int j = 1; j <= n420; ++j)
        for (int i = j + 1; i <= n420; ++i)
            hh(j, i) = hh(i, j);
    // File 38 comes into being only if a difference above the tolerance turns up.
    for (int i = 1; i <= n420; ++i)
        for (int j = 1; j <= n420; ++j)
            if (std::abs(hh(i, j) - hh(j, i)) > 1e-12)
                put(38, "(2(i3,1x),F14.6)", {i, j, hh(i, j) - hh(j, i)});
    // Second moments of the Frenkel dipoles: only the diagonal of hh^2 over
    // the Frenkel states is needed.
    double m_s = 0.0, m_c = 0.0;
    // This has to run before the diagonalisation below, which replaces hh by eigenvectors. The
    // inner sum covers all 420 states, so the charge-transfer couplings count as well.
    for (int k = 1; k <= n20; ++k) {
        double hh2 = 0.0;
        for (int m = 1; m <= n420; ++m)
            hh2 += hh(k, m) * hh(m, k);
        m_s += hh2 * at1(mu_s, k) * at1(mu_s, k);
        m_c += hh2 * at1(mu_c, k) * at1(mu_c, k);
    }
    out::print({m_s / sum_s20});
    out::print({m_c / sum_c20});

    const std::vector<double> e420 = diagonalise(hh_store, n420, best_work);
    print_lowest(e420, 1);
    print_lowest(e420, 7);
    write_stdout("('best choice lwork ',f12.2)", {best_work});
    write_vectors(39, hh_store, n420, {1, 2, 5, 6, 7, 8});
    for (int i = 1; i <= n420; ++i)
        if (at1(e420, i) < 4.0) put(40, "(i3,1x,9(f10.6,1x))", {i, at1(e420, i)});
    // hh_store now holds the eigenvectors. The dipoles of stage A are reused unchanged, as the
    // Frenkel states keep positions 1 to 20.
    const dipoles d420 = project(hh_store, n420, mu_s, mu_c);
    write_dipoles(43, nullptr, d420);
    line_shape_summary(e420, d420);
    std::vector<double> sigma420(n420);
    // Again by rank in ascending energy: state 8 gets about 0.055, state 9 about 0.065, and states
    // from 67 on 0.14.
    for (int k = 1; k <= n420; ++k)
        at1(sigma420, k) = k <= 8    ? 0.054999999701976776
                           : k <= 14 ? 0.06499999761581421
                           : k <= 34 ? 0.11
                           : k <= 66 ? 0.12
                                     : 0.14;
    // This background also starts at 37.8 / 14 + 1 = 3.7, and reaches 5.2 at the grid end.
    write_spectra(44, 45, e420, d420, sigma420, [](double e) { return 37.8 / (14.0 - e) + 1.0; });
    // The streams stay open for a later call, so they are flushed here to bring the results of
    // this one out of the buffers.
    for (auto& [number, f] : units)
        f->flush();
}

} // namespace sq3::frenkel
