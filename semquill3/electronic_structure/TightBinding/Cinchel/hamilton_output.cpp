/*
 * Writes the model's couplings and the finished matrices as fixed-width text. The coupling table
 * and the tiled real part go to the run's normal output, while element lists and 3 x 3 matrices go
 * to a stream the caller supplies. At a high debug level the element list also collects its first
 * matrix in a dense copy, which is then written to a set of files named after the k vector. In
 * mode "full" the listing completes the matrices it is given, so it changes the caller's data.
 */
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"

#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "numerical_library/farray.hpp"
#include "output/out_avs.hpp"

#include <cmath>
#include <fstream>
#include <ostream>

namespace sq3::cinchel {

namespace {

// One format can render to several records; each gets its own line end.
void put(std::ostream& unit, std::string_view format, std::initializer_list<fortran_format::item> items) {
    for (const std::string& r : fortran_format::render(format, items))
        unit << r << '\n';
}

std::string trimmed_mode(std::string_view mode) {
    std::string t(mode);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Removes blanks at both ends; an all-blank string gives an empty one instead of an invalid substr
// position.
std::string strip(std::string s) {
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The four dense debug files of one matrix, one record per row, at most
// 1000 values to a record.
void write_debug_files(const std::string& base, const farray<complex, 2>& t, int n) {
    // The directory comes from the global control module, so it must be set before any debug
    // output is requested.
    const std::string dir = mod_cinchel_control::tightbindingdirectoryc;
    out_avs::write2dtableavs_c(1, n, 1, n, matrix_view<const complex>(t.data(), n, n), base, dir);
    const char* suffix[] = {"_real.mtx", "_imag.mtx", "_ABS(imag).mtx", "_ABS(real+i_imag).mtx"};
    result_stream f[4];
    // All four files are opened before the first row is written, so one that cannot be opened
    // stops the run before any matrix rows go out.
    for (int u = 0; u < 4; ++u) {
        const std::string path = strip(dir) + base + suffix[u];
        f[u].open(path);
        if (!f[u]) {
            out::text("Error matrix_file_output: cannot open " + path);
            stop();
        }
    }
    for (int r = 1; r <= n; ++r)
        for (int u = 0; u < 4; ++u) {
            std::string record;
            for (int c = 1; c <= n; ++c) {
                const complex z = t(r, c);
                const double v = u == 0   ? z.real()
                                 : u == 1 ? z.imag()
                                 : u == 2 ? std::abs(z.imag())
                                          : std::abs(z);
                record += ' ' + fortran_format::format_f(v, 16, 9);
                // Long rows are split: n = 2500 gives records of 1000, 1000 and 500 values for
                // each matrix row.
                if (c % 1000 == 0 || c == n) {
                    f[u] << record << '\n';
                    record.clear();
                }
            }
        }
    // Writes may sit in buffers, so a failure such as a full disk can first show at this flush;
    // without the check the run would go on with truncated files.
    for (auto& s : f)
        if (!s.flush()) {
            out::text("Error matrix_file_output: writing the debug matrix files of " + base + " failed.");
            stop();
        }
}

} // namespace

// Prints one line per star member, since members of one star may differ in length. The scaling is
// applied whether or not fuzzyequal is set, whereas tb_hamiltonian scales only when it is.
void fuzzytb_output(const cinchel_model& m, const std::vector<pair_stars>& stars) {
    std::string names;
    for (int k = 1; k <= m.ncoup; ++k)
        names += out::sformat("(a9)", {at1(m.coup_names, k)});
    out::line("");
    out::text("values of inter-site TB matrix elements in eV...");
    out::line(out::sformat("(3x,'#atom',3x,'#atom',3x,'star',2x,'elem',3x,'dist')", {}) + names);
    for (int i = 1; i <= m.nbasis; ++i)
        for (int j = 1; j <= i; ++j) {
            const int p = pair_index(i, j);
            const pair_stars& ps = at1(stars, p);
            const vec3 delta = compute_deltabasis(m.lattice, j, i);
            for (int s = 1; s <= ps.count; ++s) {
                const star& st = at1(ps.s, s);
                for (int e = 1; e <= st.members; ++e) {
                    const vec3 R = lattice_vector(m.lattice, at1(st.n, e));
                    // The length includes the basis difference, so it is the atom-to-atom distance
                    // and not the length of R.
                    const double d = std::sqrt((R[0] + delta[0]) * (R[0] + delta[0]) +
                                               (R[1] + delta[1]) * (R[1] + delta[1]) +
                                               (R[2] + delta[2]) * (R[2] + delta[2]));
                    std::string r =
                        out::sformat("(i4,1x,a5,i4,1x,a5,i3,3x,i3,f8.4)",
                                     {i, at1(m.basis_names, i), j, at1(m.basis_names, j), s, e, d});
                    for (int k = 1; k <= m.ncoup; ++k) {
                        // Before the distance tables are allocated, power 0 and d0 = 1 make the
                        // factor 1, and the coupling prints as it was read.
                        const double power = m.distance_pow.allocated() ? m.distance_pow(p, s, k) : 0.0;
                        const double d0 = m.distance_0.allocated() ? m.distance_0(p, s) : 1.0;
                        r += out::sformat("(f9.4)", {m.tb_coup(p, s, k) * std::pow(d0 / d, power)});
                    }
                    out::line(r);
                }
            }
        }
}

void hamilton_std_output(int n, matrix_view<const complex> h) {
    auto tile = [&](int c0, int c1, int r0, int r1) {
        // Column numbers advance by 9 characters, the width of the F9.4 values below them.
        std::string head = "        ";
        for (int c = c0; c <= c1; ++c)
            head += fortran_format::format_i(c, 2) + "       ";
        while (!head.empty() && head.back() == ' ')
            head.pop_back();
        out::line(head);
        for (int r = r0; r <= r1; ++r) {
            std::string line = fortran_format::format_i(r, 3) + " ";
            for (int c = c0; c <= c1; ++c)
                line += fortran_format::format_f(h(r, c).real(), 9, 4);
            out::line(line);
        }
    };
    const int m = n / 10;
    // The column range is the outer loop: with n = 25, b = 2 and a = 1 print columns 11 to 20 of
    // rows 1 to 10, after every full row range of columns 1 to 10 has been printed.
    for (int b = 1; b <= m; ++b)
        for (int a = 1; a <= m; ++a)
            tile(10 * (b - 1) + 1, 10 * b, 10 * (a - 1) + 1, 10 * a);
    if (n % 10 != 0) tile(10 * m + 1, n, 10 * m + 1, n);
}

// k = (0.5, 0, 0) gives "HamiltonianMatrix0.5000000.0000000.000000". Vectors that agree to six
// decimals share a name, and so share their files.
std::string debug_matrix_name(double k1, double k2, double k3) {
    return "HamiltonianMatrix" + strip(fortran_format::format_f(k1, 9, 6)) +
           strip(fortran_format::format_f(k2, 9, 6)) + strip(fortran_format::format_f(k3, 9, 6));
}

// Trailing blanks in `mode` are ignored. "none" returns before the header is written, so nothing
// reaches the stream or the debug files.
void matrix_file_output(std::string_view mode, std::ostream& unit, std::span<const matrix_view<complex>> m,
                        int n, double threshold, double k1, double k2, double k3) {
    const std::string md = trimmed_mode(mode);
    if (md == "none") return;
    const bool debug = system_specific_module::debuglevel > 10;
    farray<complex, 2> t;
    if (debug) t.allocate({n, n});
    put(unit, "(a)", {"  k-vector, matrix dim/matrix"});
    put(unit, "(1x,3f12.6,1x,i8)", {k1, k2, k3, n});
    const int nc = static_cast<int>(m.size());
    std::string format = "(1x,2i5,2x," + std::to_string(2 * nc) + "e19.10)";
    auto list = [&](int r, int c) {
        double sum = 0.0;
        for (const auto& q : m)
            sum += std::abs(q(r, c));
        // The negated comparison also leaves out an element whose sum is NaN. With threshold 0,
        // exact zeros are dropped and all other finite elements are listed.
        if (!(sum > threshold)) return;
        std::string line = fortran_format::format_i(r, 6) + fortran_format::format_i(c, 5) + "  ";
        for (const auto& q : m)
            line += fortran_format::format_e(q(r, c).real(), 19, 10) +
                    fortran_format::format_e(q(r, c).imag(), 19, 10);
        unit << line << '\n';
        // Only elements that pass the threshold are copied, and only from the first matrix, so
        // derivative matrices further along the span do not reach the debug files.
        if (debug) t(r, c) = m.front()(r, c);
    };
    if (md == "full") {
        // This writes through the views into the caller's storage. It must finish before the
        // listing, which reads the upper triangle too.
        for (const auto& q : m)
            for (int c = 1; c <= n; ++c)
                for (int r = 1; r <= c; ++r)
                    q(r, c) = std::conj(q(c, r));
        for (int c = 1; c <= n; ++c)
            for (int r = 1; r <= n; ++r)
                list(r, c);
    } else if (md == "lower") {
        // The upper triangle is neither read nor written in this mode, so it may hold anything.
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= r; ++c)
                list(r, c);
    }
    if (debug) write_debug_files(debug_matrix_name(k1, k2, k3), t, n);
}

void matrix33_output(std::ostream& unit, const std::array<std::array<double, 3>, 3>& a) {
    put(unit, "(1x,12x,a1,17x,a1,18x,a1)", {"x", "y", "z"});
    const char* label[] = {"x", "y", "z"};
    for (int r = 0; r < 3; ++r)
        put(unit, "(1x,a1,3f18.10)", {label[r], a[r][0], a[r][1], a[r][2]});
}

} // namespace sq3::cinchel
