/*
 * Computes the zincblende band structure along a fixed path of four straight segments and writes
 * energies, matrices and wave vectors to files. For each k point the driver interpolates the wave
 * vector, builds a 20 x 20 matrix with and without spin-orbit coupling, and diagonalises both. The
 * matrices hold their upper triangle only, which is the part the eigenvalue solver reads. One
 * running counter numbers the points alike in the two energy files and the k-vector file, so their
 * rows can be matched. Graphene input is handed on before any of this starts.
 */
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "electronic_structure/TightBinding/tight_binding_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

namespace sq3::tightbinding {

namespace {

using complex = std::complex<double>;
constexpr int dim = 20;
constexpr complex i_unit{0.0, 1.0};

// Element (r, c) of a 20 x 20 matrix stored column by column, from 1.
complex& at(hamiltonian20& m, int r, int c) {
    // Row 3, column 4 is element 63 counted from 1, as three full columns of 20 come before it.
    return at1(m, r + (c - 1) * dim);
}

result_stream open_output(std::string_view folder, std::string_view name) {
    return files::open_output("BulkTightBinding", folder, name);
}
using files::index_field;
using files::value_field;

} // namespace

// The set of the parameter table of this model (its "GaP" values), taken
// when the input gives no 16 parameters of its own.
const sp3s_parameters built_in_gap = {-8.63163, 0.77214, -1.778,  4.17259, 11.9005, 7.9967,
                                      -7.21087, 1.83129, 4.87432, 0.0,     6.12826, 6.10944,
                                      6.69771,  6.33303, 0.05379, 0.21636};

std::array<double, 3> calculate_k_point(const std::array<double, 3>& k_start,
                                        const std::array<double, 3>& k_end, int total, int actual) {
    if (actual > total) stop("Error Calculate_k_Point: ActualGridPoint > TotalNumberGridPoints");
    // The cast keeps the fraction: point 173 of 346 gives f = 0.5, the midpoint, where integer
    // division would give 0. With f = 1 the start drops out and the end point is met exactly.
    const double f = static_cast<double>(actual) / static_cast<double>(total);
    std::array<double, 3> k{};
    for (int d = 1; d <= 3; ++d)
        at1(k, d) = (1 - f) * at1(k_start, d) + f * at1(k_end, d);
    return k;
}

// At k = 0 the cosines are 1 and the sines 0, so g0 = 1 and g1 = g2 = g3 = 0: only states of the
// same kind couple. At k = (2 pi / a, 0, 0), x is pi / 2, which leaves g1 = i and the other three
// zero up to rounding.
std::array<complex, 4> get_g0g1g2g3(double kx, double ky, double kz, double a) {
    const double x = kx * a / 4, y = ky * a / 4, z = kz * a / 4;
    const double cx = std::cos(x), cy = std::cos(y), cz = std::cos(z);
    const double sx = std::sin(x), sy = std::sin(y), sz = std::sin(z);
    return {complex{cx * cy * cz, -sx * sy * sz}, complex{-cx * sy * sz, sx * cy * cz},
            complex{-sx * cy * sz, cx * sy * cz}, complex{-sx * sy * cz, cx * cy * sz}};
}

void setup_sp3s_hamiltonian(const sp3s_parameters& p, double kx, double ky, double kz, double a,
                            hamiltonian20& h0, hamiltonian20& h) {
    const double esa = at1(p, 1), epa = at1(p, 2), esc = at1(p, 3), epc = at1(p, 4), essa = at1(p, 5),
                 essc = at1(p, 6), vss = at1(p, 7), vxx = at1(p, 8), vxy = at1(p, 9), vssss = at1(p, 10),
                 vsapc = at1(p, 11), vscpa = at1(p, 12), vssapc = at1(p, 13), vpassc = at1(p, 14);
    // The input holds the full splittings, while the matrix elements need a third of each: 0.05379
    // gives 0.01793.
    const double la = at1(p, 15) / 3, lc = at1(p, 16) / 3;
    const auto [g0, g1, g2, g3] = get_g0g1g2g3(kx, ky, kz, a);
    // Elements not assigned below stay zero, including the whole lower triangle. A reader of these
    // matrices has to take the lower half as the conjugate of the upper one.
    h0.fill(0.0);
    // Spin-up block; the spin-down block is the same, shifted by 10.
    for (int s = 0; s <= 10; s += 10) {
        auto H = [&](int r, int c) -> complex& { return at(h0, r + s, c + s); };
        H(1, 1) = esa;
        H(2, 2) = esc;
        H(3, 3) = H(4, 4) = H(5, 5) = epa;
        H(6, 6) = H(7, 7) = H(8, 8) = epc;
        H(9, 9) = essa;
        H(10, 10) = essc;
        H(1, 2) = vss * g0;
        H(1, 6) = vsapc * g1;
        H(1, 7) = vsapc * g2;
        H(1, 8) = vsapc * g3;
        // Rows of cation states carry the conjugate phase factors, and rows of anion states the
        // plain ones. Mixing the two up would still give a Hermitian matrix, but with wrong bands.
        H(2, 3) = -vscpa * std::conj(g1);
        H(2, 4) = -vscpa * std::conj(g2);
        H(2, 5) = -vscpa * std::conj(g3);
        H(3, 6) = vxx * g0;
        H(3, 7) = vxy * g3;
        H(3, 8) = vxy * g2;
        H(4, 6) = vxy * g3;
        H(4, 7) = vxx * g0;
        H(4, 8) = vxy * g1;
        H(5, 6) = vxy * g2;
        H(5, 7) = vxy * g1;
        H(5, 8) = vxx * g0;
        H(6, 9) = vssapc * std::conj(g1);
        H(7, 9) = vssapc * std::conj(g2);
        H(8, 9) = vssapc * std::conj(g3);
        H(3, 10) = -vpassc * g1;
        H(4, 10) = -vpassc * g2;
        H(5, 10) = -vpassc * g3;
        H(9, 10) = vssss * g0;
    }
    // h0 must be complete before this copy; the spin-orbit terms then go into h alone, so both
    // spectra belong to the same k point.
    h = h0;
    // On-site spin-orbit coupling of the p states: anion (3..5, 13..15),
    // cation shifted by 3 (6..8, 16..18).
    for (const auto& site : {std::pair{0, la}, std::pair{3, lc}}) {
        const int shift = site.first;
        const double lambda = site.second;
        auto H = [&h, shift](int r, int c) -> complex& { return at(h, r + shift, c + shift); };
        // The six elements stay in the upper triangle for both sites. Taken alone, they shift four
        // p states by +lambda and two by -2 lambda, so the splitting is 3 lambda, which is the
        // input value again.
        H(3, 4) += -i_unit * lambda;
        H(13, 14) += i_unit * lambda;
        H(3, 15) += lambda;
        H(4, 15) += -i_unit * lambda;
        H(5, 13) += -lambda;
        H(5, 14) += i_unit * lambda;
    }
}

namespace {

// The eigenvalue solver of one k point, with its workspaces sized once.
class eigen_solver {
  public:
    // Eigenvalues of the Hermitian matrix whose upper triangle `m` holds, in
    // ascending order; `m` is left untouched.
    const std::array<double, dim>& solve(const hamiltonian20& m, std::string_view info_label) {
        // The solver destroys its input, and the caller still prints h after the last solve, so
        // the work is done on a copy.
        a_ = m;
        // The workspace lengths 2 * 20 - 1 = 39 and 3 * 20 - 2 = 58 are the minimum that ZHEEV
        // accepts; they follow dim and must keep doing so.
        const lapack_int info =
            LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'N', 'U', dim, a_.data(), dim, w_.data(), work_.data(),
                               static_cast<lapack_int>(work_.size()), rwork_.data());
        if (info != 0) {
            out::print({"Error CalculateEigenvalues: Error in ZHEEV."});
            out::print({info_label, static_cast<int>(info)});
            stop();
        }
        // The reference points into the solver, so the next call overwrites the values. Each
        // result has to be written out before the following solve.
        return w_;
    }

  private:
    hamiltonian20 a_{};
    std::array<double, dim> w_{};
    std::array<complex, 2 * dim - 1> work_{};
    std::array<double, 3 * dim - 2> rwork_{};
};

// The energies are sorted at every point, so a column follows the n-th lowest level and not one
// band through a crossing.
void write_eigenvalues(result_stream& f, std::string& line, int counter, const std::array<double, dim>& w) {
    index_field(line, counter);
    for (double e : w)
        value_field(line, e);
    f << line << '\n';
}

struct segment {
    std::array<double, 3> start, end; // units of 2 pi / a
    int count;                        // points i = 0 .. count - 1 (.. count on the last)
    const char* label;
};

} // namespace

void bulktightbinding(std::string_view folder) {
    namespace cn = control_numeric;
    // This test comes before the check of the method name, so the graphene models never meet the
    // zincblende-only name test.
    if (cn::numberoftbparameters == 3 || cn::numberoftbparameters == 7) {
        bulktightbindinggraphene(folder);
        return;
    }
    if (cn::tightbindingmethodc != "bulk-zincblende-sp3s*-nn")
        stop("Error BulkTightBinding: TightBindingMethodC ill-defined.");
    out::line(" Tight-binding: Calculate band structure E(kx,ky,kz).");
    out::line(" Writing tight-binding output to folder: " + std::string(folder));

    sp3s_parameters p = built_in_gap;
    // A count other than 16 that reaches this point keeps the built-in set without a message.
    if (cn::numberoftbparameters == 16)
        for (int n = 1; n <= 16; ++n)
            at1(p, n) = at1(cn::tightbindingparametersv, n);
    const double a = 1.0;
    const double scale = 2 * std::numbers::pi / a;

    result_stream bands = open_output(folder, "BandStructure.dat");
    result_stream bands_without_so = open_output(folder, "BandStructure_without_so.dat");
    result_stream h_real = open_output(folder, "Hamiltonian_real.dat");
    result_stream h_imag = open_output(folder, "Hamiltonian_imag.dat");
    result_stream kfile = open_output(folder, "k_vectors.dat");
    kfile << " no.          kx           ky           kz           |k|          kx[2pi/a]    ky[2pi/a]    "
             "kz[2pi/a]    |k|[2pi/a]\n";

    // The path jumps from (1, 0.25, 0.25) to (0.75, 0, 0.75) between the last two segments; the
    // two points are equivalent by the symmetry of the reciprocal lattice, so the energies join
    // up.
    const segment segments[] = {
        {{0.5, 0.5, 0.5}, {0, 0, 0}, 346, "no. of grid points between L     <==> Gamma: "},
        {{0, 0, 0}, {1, 0, 0}, 400, "no. of grid points between Gamma <==> X:     "},
        {{1, 0, 0}, {1, 0.25, 0.25}, 141, "no. of grid points between X     <==> U,K:   "},
        {{0.75, 0, 0.75}, {0, 0, 0}, 424, "no. of grid points between U,K   <==> Gamma: "},
    };
    for (const segment& s : segments)
        out::print({s.label, s.count});

    hamiltonian20 h0{}, h{};
    eigen_solver solver;
    std::string line, imag_line;
    int counter = 0;
    for (int seg = 1; seg <= 4; ++seg) {
        const segment& s = at1(segments, seg);
        std::array<double, 3> start{}, end{};
        for (int d = 1; d <= 3; ++d) {
            at1(start, d) = at1(s.start, d) * scale;
            at1(end, d) = at1(s.end, d) * scale;
        }
        // Leaving out the end of the first three segments avoids writing Gamma and X twice where
        // segments meet. The total is 346 + 400 + 141 + 425 = 1312 points.
        const int last = seg == 4 ? s.count : s.count - 1;
        for (int i = 0; i <= last; ++i) {
            ++counter;
            const auto [kx, ky, kz] = calculate_k_point(start, end, s.count, i);
            setup_sp3s_hamiltonian(p, kx, ky, kz, a, h0, h);
            // Only the first segment writes its matrices, 20 rows per k point, which makes 6920
            // rows in each of the two files.
            if (seg == 1)
                for (int r = 1; r <= dim; ++r) {
                    index_field(line, r);
                    index_field(imag_line, r);
                    for (int c = 1; c <= dim; ++c) {
                        value_field(line, at(h, r, c).real());
                        value_field(imag_line, at(h, r, c).imag());
                    }
                    h_real << line << '\n';
                    h_imag << imag_line << '\n';
                }
            write_eigenvalues(bands, line, counter, solver.solve(h, "info = "));
            write_eigenvalues(bands_without_so, line, counter, solver.solve(h0, "info2 = "));
            const double norm = std::sqrt(kx * kx + ky * ky + kz * kz);
            index_field(line, counter);
            for (double v : {kx, ky, kz, norm, kx / scale, ky / scale, kz / scale, norm / scale})
                value_field(line, v);
            kfile << line << '\n';
        }
    }
    // The closing block of both Hamiltonian files: H of the last k point as
    // built, column by column, real and imaginary parts alternating, 20
    // values per line.
    for (result_stream* f : {&h_real, &h_imag}) {
        // These lines have no leading index, so the buffer is emptied by hand here and after each
        // full line.
        line.clear();
        int in_line = 0;
        for (int c = 1; c <= dim; ++c)
            for (int r = 1; r <= dim; ++r)
                for (double v : {at(h, r, c).real(), at(h, r, c).imag()}) {
                    value_field(line, v);
                    // 400 elements with two parts each give 800 values, exactly 40 lines, so
                    // nothing is left in the buffer after the loops. Another matrix size or line
                    // length could leave a rest unwritten.
                    if (++in_line == 20) {
                        *f << line << '\n';
                        line.clear();
                        in_line = 0;
                    }
                }
    }
    for (result_stream* f : {&bands, &bands_without_so, &h_real, &h_imag, &kfile}) {
        // Closing first forces out buffered data, so the test below also catches a write that
        // fails only at this late stage.
        f->close();
        if (!*f) stop("Error BulkTightBinding: writing the band-structure files failed.");
    }
}

} // namespace sq3::tightbinding
