/*
 * Integrates the Green's functions and self-energies over the longitudinal energy and writes them
 * for each total energy, in real space and projected onto the states from solve_schroedinger.
 * correlation drives the sequence: add_interval sums the Ez intervals into w.energy, which is
 * scaled, added to w.total with its trapezoidal weight and written; the totals are written after
 * the loop. One `work` holds the buffers, which are overwritten from matrix to matrix, while the
 * states are kept through the energy loop. Density and retarded function are full matrices, the
 * self-energies are banded by offset.
 */
#include "green/correlation_output.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/coherent_eigenstates.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"

#include <algorithm>
#include <array>
#include <complex>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;
using complex_matrix = negf_array<complex8, 2>;
using real_matrix = negf_array<double, 2>;

constexpr double pi_squared = 9.869604401089358;

// The four matrices of one energy point (or their totals).
struct matrices {
    complex_matrix density; // -i G<, scaled
    complex_matrix wave;    // G^R, scaled
    complex_matrix self_r;  // Sigma^R, banded
    complex_matrix self_l;  // Sigma<, banded

    bool allocate(int nz, int nr) {
        return density.allocate({nz, nz}) && wave.allocate({nz, nz}) && self_r.allocate({1, -nr}, {nz, nr}) &&
               self_l.allocate({1, -nr}, {nz, nr});
    }
    // add_interval only adds, so the matrices have to be cleared before each energy point.
    void zero() {
        for (complex_matrix* m : {&density, &wave, &self_r, &self_l})
            m->fill(complex8{});
    }
};

// The sub-directories of the output; nothing else creates them.
void create_directories() {
    // Missing parents such as "schroedinger" are created too, and a directory that already exists
    // is no error, so repeated runs pass. The error_code form reports a failure instead of
    // throwing, which lets the message name the path.
    for (const char* d : {"cor", "cor2", "wav", "wav2", "schroedinger/cor", "schroedinger/cor2",
                          "schroedinger/wav", "schroedinger/wav2"}) {
        const std::filesystem::path p = std::filesystem::path(gv::greendirectoryc) / d;
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        if (ec) {
            out::print({"Error correlation: Cannot create the directory ", p.string(), ": ", ec.message()});
            stop();
        }
    }
}

// One row of values per record, reusing the row buffer.
class table_writer {
  public:
    void open(const std::string& name) {
        f_ = negf_files::replace_file(gv::greendirectoryc + name, "correlation");
    }
    template <class F> void record(int first, int last, F value) {
        row_.clear();
        for (int k = first; k <= last; ++k)
            row_.emplace_back(value(k));
        negf_files::write_row(f_, row_);
    }
    void close() { f_.close(); }

  private:
    result_stream f_;
    std::vector<fortran_format::item> row_;
};

// The eight real-space files of one energy point (suffix NNN + ".dat") or of
// the totals ("total_" prefix).
struct file_pair {
    const char* dir;
    const char* stem;
};
// The loops over k rely on this order: k / 2 selects density, retarded function, retarded or
// lesser self-energy, and an odd k means the imaginary part, kept in the directory ending in 2.
// Entries 4 and 5, for example, are the real and imaginary retarded self-energy.
constexpr std::array<file_pair, 8> space_files{{{"cor/", "correlation"},
                                                {"cor2/", "correlation"},
                                                {"wav/", "retarded"},
                                                {"wav2/", "retarded"},
                                                {"wav/", "retardedself"},
                                                {"wav2/", "retardedself"},
                                                {"cor/", "lesserself"},
                                                {"cor2/", "lesserself"}}};

// Number 007 with entry 5 and `projected` gives "schroedinger/wav2/retardedself007.dat"; an empty
// number selects the total_ form, as in "cor/total_correlation.dat".
std::string file_name(const file_pair& p, const std::string& number, bool projected) {
    const std::string prefix = projected ? "schroedinger/" : "";
    if (number.empty()) return prefix + p.dir + "total_" + p.stem + ".dat";
    return prefix + p.dir + p.stem + number + ".dat";
}

// Matrix k (0..7 in the order of space_files) as a complex matrix (banded
// ones unfolded in `full`), and whether its imaginary part is wanted.
const complex_matrix& full_matrix(const matrices& m, int k, complex_matrix& full) {
    const complex_matrix* banded = nullptr;
    if (k < 2) return m.density;
    if (k < 4) return m.wave;
    banded = k < 6 ? &m.self_r : &m.self_l;
    const int nz = nc::nz;
    const int nr = nc::nr_dself;
    // Elements farther than nr from the diagonal are not stored and must read as zero, while the
    // buffer still holds the previous matrix. The returned reference is to this buffer, so its
    // contents last only until the next banded matrix is unfolded.
    full.fill(complex8{});
    // X(i, d) is the element with row - column = d and smaller index i.
    for (int d = 0; d <= nr; ++d)
        for (int i = 1; i <= nz - d; ++i)
            full(i + d, i) = (*banded)(i, d);
    // For negative d the smaller index is the row: X(3, -2) lands in full(3, 5), whereas X(3, 2)
    // went to full(5, 3) above.
    for (int d = -nr; d <= -1; ++d)
        for (int i = 1; i <= nz + d; ++i)
            full(i, i - d) = (*banded)(i, d);
    return full;
}

struct work {
    matrices energy, total;
    real_matrix states, part, projected, scratch;
    complex_matrix full;
    table_writer writer;
};

void write_space_files(work& w, const matrices& m, const std::string& number) {
    const int nz = nc::nz;
    const int nr = nc::nr_dself;
    for (int k = 0; k < 8; ++k) {
        const bool imaginary = k % 2 == 1;
        auto part = [imaginary](const complex8& c) { return imaginary ? c.imag() : c.real(); };
        w.writer.open(file_name(space_files[static_cast<std::size_t>(k)], number, false));
        if (k < 4) {
            const complex_matrix& a = k < 2 ? m.density : m.wave;
            for (int p = 1; p <= nz; ++p)
                w.writer.record(1, nz, [&](int z) { return part(a(z, p)); });
        } else {
            // Self-energies stay in band form here: record p holds the offsets -nr to nr of point
            // p, not a row of nz values.
            const complex_matrix& a = k < 6 ? m.self_r : m.self_l;
            for (int p = 1; p <= nz; ++p)
                w.writer.record(-nr, nr, [&](int d) { return part(a(p, d)); });
        }
        w.writer.close();
    }
}

// The projections onto the eigenstates; `solve` computes them first.
void write_projected_files(work& w, const matrices& m, const std::string& number, bool solve) {
    const int nz = nc::nz;
    // Later energies reuse the states of the first solve, so a call with `solve` must precede any
    // call without it.
    if (solve) solve_schroedinger(w.states);
    for (int k = 0; k < 8; ++k) {
        const bool imaginary = k % 2 == 1;
        const complex_matrix& a = full_matrix(m, k, w.full);
        for (int c = 1; c <= nz; ++c)
            for (int r = 1; r <= nz; ++r)
                w.part(r, c) = imaginary ? a(r, c).imag() : a(r, c).real();
        // The states are real, so real and imaginary parts can be projected separately, each as a
        // real matrix.
        transformation(w.states, w.part, w.projected, w.scratch);
        w.writer.open(file_name(space_files[static_cast<std::size_t>(k)], number, true));
        for (int n = 1; n <= nz; ++n)
            w.writer.record(1, nz, [&](int r) { return w.projected(r, n); });
        w.writer.close();
    }
}

// Adds weight * (slice k + slice k + 1) / 2 of the four arrays at energy j.
void add_interval(matrices& m, int k, int j, double weight) {
    const int nz = nc::nz;
    const int nr = nc::nr_dself;
    // Trapezoid rule: half the interval width times the sum of both end values, so a width of 0.02
    // eV gives h = 0.01. Slice k + 1 is read, hence k may not exceed nez - 1.
    const double h = 0.5 * weight;
    for (int c = 1; c <= nz; ++c)
        for (int r = 1; r <= nz; ++r) {
            m.density(r, c) += h * (gv::greenlt4(r, c, k, j) + gv::greenlt4(r, c, k + 1, j));
            m.wave(r, c) += h * (gv::greenrt4(r, c, k, j) + gv::greenrt4(r, c, k + 1, j));
        }
    for (int d = -nr; d <= nr; ++d)
        for (int r = 1; r <= nz; ++r) {
            m.self_r(r, d) += h * (gv::selfrt4(r, d, k, j) + gv::selfrt4(r, d, k + 1, j));
            m.self_l(r, d) += h * (gv::selflt4(r, d, k, j) + gv::selflt4(r, d, k + 1, j));
        }
}

void scale(complex_matrix& a, complex8 factor) {
    for (complex8& v : a.flat())
        v *= factor;
}

void accumulate(complex_matrix& total, const complex_matrix& a, double weight) {
    const auto src = a.flat();
    auto dst = total.flat();
    for (std::size_t i = 0; i < dst.size(); ++i)
        dst[i] += weight * src[i];
}

// The raw lesser function between every point and the centre point.
void write_green_profile() {
    const int nz = nc::nz;
    // The position written below is zero at this point: with nz = 101 the centre is 51 and p = 1
    // lies at -50 delta. The values belong to the first Ez and the last total energy.
    const int centre = nz / 2 + 1;
    result_stream f = negf_files::replace_file(gv::greendirectoryc + "green.dat", "correlation");
    for (int p = 1; p <= nz; ++p)
        negf_files::write_row(f, {(p - nz / 2 - 1) * nc::delta, gv::greenlt4(p, centre, 1, nc::ne).imag()});
}

// One record appended to each probe file at energy point 10; the in-plane
// point of the unintegrated probes is 5, or the last one of a shorter grid.
void append_probes(const matrices& m) {
    const int nz = nc::nz;
    const int nr = nc::nr_dself;
    const int ez = std::min(5, nc::nez);
    const int centre = nz / 2 + 1;
    const std::string dir = gv::greendirectoryc + gv::greendirectoryscratesc;
    std::vector<fortran_format::item> row;
    auto append = [&](const char* name, int first, int last, auto value) {
        result_stream f = negf_files::append_file(dir + name, "correlation");
        row.clear();
        for (int k = first; k <= last; ++k)
            row.emplace_back(value(k));
        negf_files::write_row(f, row);
    };
    // Pairing p with nz + 1 - p follows the antidiagonal: the midpoint of the two positions stays
    // fixed while their separation runs through the grid. With nz = 5 the pairs are (1, 5), (2,
    // 4), (3, 3), (4, 2) and (5, 1).
    append("aimaggrint.dat", 1, nz, [&](int p) { return m.wave(p, nz + 1 - p).imag(); });
    append("aimaggr.dat", 1, nz, [&](int p) { return gv::greenrt4(p, nz + 1 - p, ez, 10).imag(); });
    append("aimagselfint.dat", -nr, nr, [&](int d) { return m.self_r(1, d).imag(); });
    append("realselfint.dat", -nr, nr, [&](int d) { return m.self_r(1, d).real(); });
    append("aimagself.dat", -nr, nr, [&](int d) { return gv::selfrt4(centre, d, ez, 10).imag(); });
    append("realself.dat", -nr, nr, [&](int d) { return gv::selfrt4(centre, d, ez, 10).real(); });
}

} // namespace

void correlation() {
    const int nz = nc::nz;
    const int ne = nc::ne;
    const int nez = nc::nez;
    const int nr = nc::nr_dself;
    create_directories();
    work w;
    if (!w.energy.allocate(nz, nr) || !w.total.allocate(nz, nr)) {
        out::print({"Error: Allocation failed. - correlation"});
        stop();
    }
    if (!w.states.allocate({nz, nz}) || !w.full.allocate({nz, nz})) {
        out::print({"Error: Allocation failed. - correlation2b"});
        stop();
    }
    if (!w.part.allocate({nz, nz}) || !w.projected.allocate({nz, nz}) || !w.scratch.allocate({nz, nz})) {
        out::print({"Error: Allocation failed. - correlation2a"});
        stop();
    }
    write_green_profile();
    const auto& e = gv::e_mappingv;
    const auto& ezv = gv::ez_mappingv;
    for (int j = 1; j <= ne; ++j) {
        w.energy.zero();
        // An interval counts only if its upper end lies strictly below E: with Ez at 0, 0.1 and
        // 0.2 and E = 0.15, only the first one contributes. If none qualifies, the matrices stay
        // zero.
        for (int k = 1; k <= nez - 1; ++k)
            if (ezv(k + 1) - e(j) < 0.0) add_interval(w.energy, k, j, ezv(k + 1) - ezv(k));
        const double s = 1.0 / (gv::kineticm(1, j) * nc::delta * nc::delta);
        // The constants combine to -i / (4 pi squared), about -0.0253i, times s. The factor -i
        // turns the anti-Hermitian lesser function into a Hermitian density.
        scale(w.energy.density, complex8(0.0, -2.0) * 0.5 * s * 0.25 / pi_squared);
        for (complex_matrix* a : {&w.energy.wave, &w.energy.self_r, &w.energy.self_l})
            scale(*a, complex8(0.5 * s));
        // Trapezoidal weights of the non-uniform total-energy grid.
        const double we = j == 1 ? e(2) - e(1) : j == ne ? e(ne) - e(ne - 1) : e(j + 1) - e(j - 1);
        // The factor 0.5 completes the trapezoid rule. On the grid 0, 1, 3 the spans are 1, 3 and
        // 2 and the weights 0.5, 1.5 and 1, which add up to the full width 3. Scaling has to come
        // first, because s changes with j.
        accumulate(w.total.density, w.energy.density, 0.5 * we);
        accumulate(w.total.wave, w.energy.wave, 0.5 * we);
        accumulate(w.total.self_r, w.energy.self_r, 0.5 * we);
        accumulate(w.total.self_l, w.energy.self_l, 0.5 * we);
        const std::string number = zero_padded_integer::int_to_char999(j);
        write_space_files(w, w.energy, number);
        write_projected_files(w, w.energy, number, j == 1);
        // A grid with fewer than ten total energies never gets here and appends no probe records.
        if (j == 10) append_probes(w.energy);
    }
    write_space_files(w, w.total, "");
    write_projected_files(w, w.total, "", true);
}

} // namespace sq3::subroutines
