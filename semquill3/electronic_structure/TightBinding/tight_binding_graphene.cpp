// The graphene models of flow-scheme 60: the two pi bands with first-
// neighbour (closed form, with overlap) or first- to third-neighbour
// couplings (a generalized 2 x 2 eigenproblem), their Dirac-cone
// approximation at K, and optionally both bands on a square (kx, ky) grid.
#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "electronic_structure/TightBinding/tight_binding_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace sq3::tightbinding {

namespace {

using complex = std::complex<double>;
constexpr double pi = std::numbers::pi;
const double sqrt3 = std::sqrt(3.0);

// The two _nn models are solved in closed form with the first three parameters; the two _3rd
// models use all seven and go through a quadratic equation.
enum class method { saito_nn, scholz_nn, reich_3rd, scholz_3rd };

std::optional<method> method_of(std::string_view name) {
    if (name == "bulk-graphene-Saito-nn") return method::saito_nn;
    if (name == "bulk-graphene-Scholz-nn") return method::scholz_nn;
    if (name == "bulk-graphene-Reich-3rd-nn") return method::reich_3rd;
    if (name == "bulk-graphene-Scholz-3rd-nn") return method::scholz_3rd;
    return std::nullopt;
}

// Turns an unknown name into a stopped run, so the optional is dereferenced only when it holds a
// value.
method checked_method(std::string_view name) {
    const auto m = method_of(name);
    if (!m) {
        out::print({"Error SetupTBHamiltonian: TightBindingMethodC ill-defined."});
        out::print({"                          TightBindingMethodC = " + std::string(name)});
        stop();
    }
    return *m;
}

// The neighbour shells of a carbon atom, lattice constant a; a_cc = a/sqrt3.
struct shells {
    std::array<std::array<double, 2>, 2> lattice;
    std::array<std::array<double, 2>, 3> first;
    std::array<std::array<double, 2>, 6> second;
    std::array<std::array<double, 2>, 3> third;
};

// Builds the shells with one atom at the origin and a first neighbour on the +x axis. Each third
// neighbour is -2 times a first neighbour, for example (-2 acc, 0) and (acc, 0), which the closed
// form for f3 in setuptbhamiltonian relies on.
shells shells_of(double a) {
    const double acc = a / sqrt3;
    return {{{{a * sqrt3 / 2, -a / 2}, {a * sqrt3 / 2, a / 2}}},
            {{{acc, 0}, {-acc / 2, a / 2}, {-acc / 2, -a / 2}}},
            {{{sqrt3 * a / 2, a / 2},
              {0, a},
              {-sqrt3 * a / 2, a / 2},
              {-sqrt3 * a / 2, -a / 2},
              {0, -a},
              {sqrt3 * a / 2, -a / 2}}},
            {{{-2 * acc, 0}, {acc, -a}, {acc, a}}}};
}

// k1, k2 of (kx, ky) and the second-neighbour sum u.
std::array<double, 2> get_k1_k2(double a, double kx, double ky) {
    // These are the products of k with the two lattice vectors, divided by 2 pi. At K = (0, 4 pi /
    // 3) with a = 1 they are 1/3 and -1/3.
    return {a * (sqrt3 / 2 * kx + ky / 2) / (2 * pi), a * (sqrt3 / 2 * kx - ky / 2) / (2 * pi)};
}

double get_u(double a, double kx, double ky) {
    const auto [k1, k2] = get_k1_k2(a, kx, ky);
    // Equals the phase sum over the six second neighbours, whose opposite pairs combine into
    // cosines. It is 6 at Gamma and, with 1/3 and -1/3 from above, -1 - 1 - 1 = -3 at K.
    return 2 * std::cos(2 * pi * k1) + 2 * std::cos(2 * pi * k2) + 2 * std::cos(2 * pi * (k1 - k2));
}

// The quantities of one third-neighbour evaluation that the explicit-sum
// method reports.
struct third_neighbour_terms {
    // setuptbhamiltonian fills this struct by position, so the order of the members must match the
    // list there. c, b and a belong to the secular equation: haa^2 - |hab|^2, the mixed term and
    // saa^2 - |sab|^2.
    complex f1, f2, f3, haa, hab, c, saa, sab, a, haa_saa, b;
};

template <std::size_t N>
complex phase_sum(const std::array<std::array<double, 2>, N>& d, double kx, double ky) {
    complex sum = 0.0;
    for (const auto& v : d)
        sum += std::polar(1.0, kx * v[0] + ky * v[1]);
    return sum;
}

// parameters_of fills these by position from the seven input values, so reordering the members
// would silently reassign the input.
struct parameters7 {
    double e2p, gamma0, s0, gamma1, s1, gamma2, s2;
};

// The on-site energy or the second-neighbour hopping set so that the bands
// meet at 0 at K, as "tight-binding-calculate-parameter" asks.
void rescaletbparameters(double& e2p, double& gamma1) {
    // The factor 3 comes from the second-neighbour sum being -3 at K: the diagonal element there
    // is e2p - 3 gamma1, which vanishes for e2p = 3 gamma1. Any other setting leaves both values
    // as given.
    const std::string& which = control_numeric::tbcalculateparameterc;
    if (which == "E2p")
        e2p = 3 * gamma1;
    else if (which == "gamma1")
        gamma1 = e2p / 3;
}

// Returns the two energies at one k point. p is taken by value, so the rescaling below acts on a
// copy and starts from the caller's parameters at each k point. terms may be null, and only the
// scholz_3rd branch writes to it.
std::array<double, 2> setuptbhamiltonian(method m, parameters7 p, double a, double kx, double ky,
                                         third_neighbour_terms* terms) {
    if (m == method::saito_nn || m == method::scholz_nn) {
        double w = 0.0;
        if (m == method::saito_nn) {
            const double cy = std::cos(ky * a / 2);
            // Rounding can take the radicand a little below 0 at K.
            w = std::sqrt(std::max(0.0, 1 + 4 * std::cos(sqrt3 * kx * a / 2) * cy + 4 * cy * cy));
        } else {
            // This is the modulus of the first-neighbour phase sum, mathematically the same w as
            // in the other branch. No clamp is needed because a modulus cannot come from a
            // negative radicand.
            w = std::abs(std::polar(1.0, kx * a / sqrt3) +
                         2.0 * std::polar(1.0, -kx * a / (2 * sqrt3)) * std::cos(ky * a / 2));
        }
        // For e2p = 0, gamma0 = -3 and s0 = 0.1, Gamma (w = 3) gives 9 / 0.7 = 12.86 and -9 / 1.3
        // = -6.92. A negative gamma0 thus puts the upper band first, and the overlap makes the
        // bands asymmetric. At K, w = 0 and both energies equal e2p.
        return {(p.e2p - p.gamma0 * w) / (1 - p.s0 * w), (p.e2p + p.gamma0 * w) / (1 + p.s0 * w)};
    }
    // Reached only by the third-neighbour models; the closed forms above use e2p as given.
    rescaletbparameters(p.e2p, p.gamma1);
    double haa = 0, saa = 0, hab2 = 0, sab2 = 0, cross = 0;
    if (m == method::reich_3rd) {
        const double u = get_u(a, kx, ky);
        // The squared moduli of the first- and third-neighbour phase sums. Since the third shell
        // is -2 times the first, its sum is the first one taken at doubled k. At Gamma both are 3
        // + 6 = 9, and at K both are 0.
        const double f1sq = 3 + u, f3sq = 3 + get_u(a, 2 * kx, 2 * ky);
        // The product has nine phases: six are second-neighbour vectors and give 2 u, the other
        // three are tripled first-neighbour vectors. These form a second-neighbour pattern turned
        // by 90 degrees and stretched by sqrt3, hence the swapped and scaled kx and ky. At Gamma
        // this is 6 + 12 = 18 = 2 * 3 * 3.
        const double re13 = get_u(a, sqrt3 * ky, sqrt3 * kx) + 2 * u; // 2 Re(f1 conj f3)
        haa = p.e2p + p.gamma1 * u;
        saa = 1 + p.s1 * u;
        hab2 = p.gamma0 * p.gamma0 * f1sq + p.gamma2 * p.gamma2 * f3sq + p.gamma0 * p.gamma2 * re13;
        sab2 = p.s0 * p.s0 * f1sq + p.s2 * p.s2 * f3sq + p.s0 * p.s2 * re13;
        cross = 2 * (p.gamma0 * p.s0 * f1sq + p.gamma2 * p.s2 * f3sq) +
                (p.gamma0 * p.s2 + p.gamma2 * p.s0) * re13;
    } else {
        const shells s = shells_of(a);
        const complex f1 = phase_sum(s.first, kx, ky), f2 = phase_sum(s.second, kx, ky),
                      f3 = phase_sum(s.third, kx, ky);
        // The second shell contains each vector with its negative, so the imaginary part of f2
        // cancels up to rounding and only the real part is used.
        haa = p.e2p + p.gamma1 * f2.real();
        saa = 1 + p.s1 * f2.real();
        const complex hab = p.gamma0 * f1 + p.gamma2 * f3, sab = p.s0 * f1 + p.s2 * f3;
        hab2 = std::norm(hab);
        sab2 = std::norm(sab);
        cross = 2 * (hab * std::conj(sab)).real();
        if (terms)
            *terms = {f1, f2, f3, haa, hab, haa * haa - hab2, saa, sab, saa * saa - sab2, haa * saa, cross};
    }
    // det(H - E S) = 0: A E^2 + B E + C = 0.
    const double qa = saa * saa - sab2, qb = cross - 2 * haa * saa, qc = haa * haa - hab2;
    // At K the off-diagonal terms vanish, so the equation has the double root haa / saa, which is
    // where the two bands touch.
    std::array<double, 2> e{};
    generalmath::quadraticequation(qa, qb, qc, e);
    return e;
}

parameters7 parameters_of(const std::array<double, 7>& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

result_stream open_output(std::string_view folder, std::string_view name) {
    return files::open_output("BulkTightBindingGraphene", folder, name);
}
using files::index_field;
using files::value_field;

// A line of values in "(F8.4,1X)" after one blank.
void write_terms(result_stream& f, double kx, double ky, std::initializer_list<complex> values) {
    std::string line = " ";
    // The leading columns are kx, ky and a constant 0 for kz; each complex value then adds its
    // real and imaginary part, so three values make nine columns.
    for (double v : {kx, ky, 0.0}) {
        line += fortran_format::format_f(v, 8, 4);
        line += ' ';
    }
    for (const complex& c : values)
        for (double v : {c.real(), c.imag()}) {
            line += fortran_format::format_f(v, 8, 4);
            line += ' ';
        }
    f << line << '\n';
}

// The four report files of the explicit-sum method; each holds the line of
// the last evaluated k point.
void write_third_neighbour_files(std::string_view folder, double kx, double ky,
                                 const third_neighbour_terms& t) {
    result_stream f1 = open_output(folder, "TightBinding_3rdNeighborScholz_1.dat");
    write_terms(f1, kx, ky, {t.f1, t.f2, t.f3});
    result_stream f2 = open_output(folder, "TightBinding_3rdNeighborScholz_2.dat");
    write_terms(f2, kx, ky, {t.haa, t.hab, t.c});
    result_stream f3 = open_output(folder, "TightBinding_3rdNeighborScholz_3.dat");
    write_terms(f3, kx, ky, {t.saa, t.sab, t.a});
    result_stream f4 = open_output(folder, "TightBinding_3rdNeighborScholz_4.dat");
    write_terms(f4, kx, ky, {t.haa_saa, t.b});
}

void write_lattice_vectors(std::string_view folder, const shells& s) {
    result_stream f = open_output(folder, "lattice_vectors.dat");
    // The vectors lie in the plane, so a zero z component is written as the third column.
    auto vectors = [&f](const char* title, const auto& list) {
        f << '\n' << title << '\n';
        for (const auto& v : list)
            f << fortran_format::format_f(v[0], 7, 4) << ' ' << fortran_format::format_f(v[1], 7, 4) << ' '
              << fortran_format::format_f(0.0, 7, 4) << " \n";
    };
    vectors("lattice vectors:", s.lattice);
    vectors("shell of 1st neighbors:", s.first);
    vectors("shell of 2nd neighbors:", s.second);
    vectors("shell of 3rd neighbors:", s.third);
}

// One straight piece of the path K - Gamma - M - K. The counts 461, 400 and 230 suit the lengths
// 0.667, 0.577 and 0.333, giving nearly the same spacing of about 0.00145 (2 pi / a) on each
// piece.
struct segment {
    std::array<double, 3> start, end; // units of 2 pi / a
    int count;
    std::array<double, 2> dirac_point; // K of the Dirac-cone approximation, times a
    const char* label;
};

} // namespace

// Works with a = 1, so kx and ky are expected in units of 1 / a.
std::array<double, 2> graphene_bands(std::string_view method_name, const std::array<double, 7>& parameters,
                                     double kx, double ky) {
    return setuptbhamiltonian(checked_method(method_name), parameters_of(parameters), 1.0, kx, ky, nullptr);
}

void bulktightbindinggraphene(std::string_view folder) {
    namespace cn = control_numeric;
    // The method is checked before any file is written.
    const method m = checked_method(cn::tightbindingmethodc);
    std::array<double, 7> values{};
    for (int n = 1; n <= 7; ++n)
        at1(values, n) = at1(cn::tightbindingparametersv, n);
    const parameters7 p = parameters_of(values);
    const double a = 1.0;
    const double scale = 2 * pi / a;
    const shells s = shells_of(a);

    result_stream bands = open_output(folder, "BandStructureGraphene.dat");
    result_stream bands_kp = open_output(folder, "BandStructureGraphene_kp.dat");
    result_stream kfile = open_output(folder, "k_vectors.dat");
    kfile << " no.          kx           ky           |k|          kx[2pi/a]    ky[2pi/a]    |k|[2pi/a]\n";
    write_lattice_vectors(folder, s);

    // Two equivalent K points, both at a distance of 4 pi / 3 from Gamma. The cone energies
    // therefore do not jump at Gamma, where the path changes from k_top to k_side.
    const std::array<double, 2> k_top{0, 4 * pi / 3}, k_side{2 * pi / sqrt3, 2 * pi / 3};
    const segment segments[] = {
        {{0, 2.0 / 3, 0}, {0, 0, 0}, 461, k_top, "no. of grid points between K     <==> Gamma: "},
        {{0, 0, 0}, {1 / sqrt3, 0, 0}, 400, k_side, "no. of grid points between Gamma <==> M:     "},
        {{1 / sqrt3, 0, 0},
         {1 / sqrt3, 1.0 / 3, 0},
         230,
         k_side,
         "no. of grid points between M     <==> K:     "},
    };
    for (const segment& sg : segments)
        out::print({sg.label, sg.count});

    third_neighbour_terms terms{};
    // Null for the other models, which would leave the terms at zero; the same pointer later
    // decides whether the report files are written.
    third_neighbour_terms* report = m == method::scholz_3rd ? &terms : nullptr;
    double last_kx = 0, last_ky = 0;
    std::string line;
    int counter = 0;
    for (int seg = 1; seg <= 3; ++seg) {
        const segment& sg = at1(segments, seg);
        std::array<double, 3> start{}, end{};
        for (int d = 1; d <= 3; ++d) {
            at1(start, d) = at1(sg.start, d) * scale;
            at1(end, d) = at1(sg.end, d) * scale;
        }
        // The end of a piece is the start of the next, so it is skipped except on the last one.
        // This gives 461 + 400 + 231 = 1092 lines with no repeated corner point.
        const int last = seg == 3 ? sg.count : sg.count - 1;
        for (int i = 0; i <= last; ++i) {
            ++counter;
            const auto [kx, ky, kz] = calculate_k_point(start, end, sg.count, i);
            const auto e = setuptbhamiltonian(m, p, a, kx, ky, report);
            // Remembered because terms holds the values of the latest evaluation, and the report
            // files must show the k point that belongs to them.
            last_kx = kx, last_ky = ky;
            const double q = std::hypot(kx - sg.dirac_point[0] / a, ky - sg.dirac_point[1] / a);
            // The linear cone around K. It is centred at zero energy and ignores e2p and the
            // overlaps; with a negative gamma0, -ekp is the upper branch and so comes first, like
            // e[0] above.
            const double ekp = sqrt3 / 2 * a * p.gamma0 * q;
            // index_field replaces the content of the shared buffer while value_field appends to
            // it, so each line has to begin with the index.
            index_field(line, counter);
            value_field(line, e[0]);
            value_field(line, e[1]);
            bands << line << '\n';
            index_field(line, counter);
            value_field(line, -ekp);
            value_field(line, ekp);
            bands_kp << line << '\n';
            const double norm = std::sqrt(kx * kx + ky * ky + kz * kz);
            index_field(line, counter);
            for (double v : {kx, ky, norm, kx / scale, ky / scale, norm / scale})
                value_field(line, v);
            kfile << line << '\n';
        }
    }
    for (result_stream* f : {&bands, &bands_kp, &kfile}) {
        // Closing first flushes the buffered output, so the check below also catches errors that
        // appear only at that point.
        f->close();
        if (!*f) stop("Error BulkTightBindingGraphene: writing the band-structure files failed.");
    }

    if (control_output::bulk_dispersion2d_graphenel) {
        // A setting of 0 means 100, which gives 201 points per axis from -2/3 to 2/3 in units of 2
        // pi / a. The middle point is exactly 0, and K at (0, 2/3) lies on the edge of the square.
        const int n = control_output::kp_par_disp_num_k == 0 ? 100 : control_output::kp_par_disp_num_k;
        const int size = 2 * n + 1;
        std::vector<double> x(static_cast<std::size_t>(size));
        for (int i = -n; i <= n; ++i)
            at1(x, i + n + 1) = 2.0 / 3.0 * i / n;
        std::vector<double> cb(x.size() * x.size()), vb(cb.size());
        // The views refer to the storage of the two vectors, which therefore must not be resized
        // while the views are in use.
        const matrix_view<double> cbm(cb.data(), size, size), vbm(vb.data(), size, size);
        for (int i = 1; i <= size; ++i)
            for (int j = 1; j <= size; ++j) {
                // x stays in units of 2 pi / a for the output files, so the scale is applied only
                // for the evaluation.
                last_kx = at1(x, i) * scale, last_ky = at1(x, j) * scale;
                const auto e = setuptbhamiltonian(m, p, a, last_kx, last_ky, report);
                cbm(i, j) = e[0];
                vbm(i, j) = e[1];
            }
        out_avs::write2dmatrixavs_r(x, x, cbm, "EnergyDispersionM", "BandStructureGraphene_cb", folder);
        out_avs::write2dmatrixavs_r(x, x, vbm, "EnergyDispersionM", "BandStructureGraphene_vb", folder);
    }
    // Comes last on purpose: if the square grid was computed, the files describe its final corner
    // (2/3, 2/3) in units of 2 pi / a, otherwise the end of the path at K.
    if (report) write_third_neighbour_files(folder, last_kx, last_ky, terms);
}

} // namespace sq3::tightbinding
