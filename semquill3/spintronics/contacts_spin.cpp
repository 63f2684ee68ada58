// Iterated lead self-energies of the spin NEGF device.
//
// A lead continues the device beyond an edge with copies of the three
// outermost device columns (rows for the up and down leads), translated
// outwards: the cell's slices a = 1, 2, 3 are the innermost, middle and edge
// column of the device, so in the lead slice 1 is the one next to the device
// and slice 3 the one next to the rest of the lead. Pass p puts one more cell
// in front of the chain the previous self-energy stands for:
//
//   G_p     = (C + eta_p (1 + i) - dx dy [Sigma_(p-1) at slice 3] - Z)^-1 / (dx dy)
//   Sigma_p = M(inner, edge) [G_p at slice 1] M(edge, inner)
//
// with C the block of the three columns in the device matrix, Z the lead's
// own Zeeman term, M(x, x') the coupling block from column x to column x'
// (edge = the device's outermost column, inner = its neighbour) and
// eta_p = 0.8 exp(-0.2 p): the cells farthest out carry the largest
// broadening, which absorbs what runs out along the lead. Translating the
// cell (rather than mirroring it) keeps every coupling pointing the way it
// points in the device, which matters once spin-orbit terms make the
// couplings differ from their transposes.
#include "spintronics/contacts_spin.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/matrix_view.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"
#include "spintronics/subroutines_spin.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::contacts {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;
using complex8 = std::complex<double>;

constexpr int passes = 125;
constexpr const char* diagnostic_format = "(3000(1X,E13.6))";

// The diagnostic files of one lead: real / imaginary parts of the cell
// inverse, the cell Green's function, the surface block, the coupling and
// the new self-energy.
struct diagnostic_names {
    const char* inverse[2];
    const char* green[2];
    const char* surface[2];
    const char* tau[2];
    const char* self[2];
};

struct lead_frame {
    const char* name;
    bool columns;  // the cell is made of device columns (left and right leads)
    int edge_line; // the device's outermost column or row at the lead
    int inward;    // +1 when the lines of the cell count up from the edge inwards
    negf_array<complex8, 2>* self;
    double bx, by, bz;
    const char* failure;
    bool inverse_after_feed; // the cell-inverse diagnostics follow the feedback and the field
    diagnostic_names files;
};

lead_frame frame(int lead) {
    switch (lead) {
    case 1:
        return {"left",
                true,
                1,
                1,
                &gv::left_contact_selfm,
                pc::bx_field_left,
                pc::by_field_left,
                pc::bz_field_left,
                "error in ZGESV-left",
                false,
                {{"test/inv_cgreenRM.dat", "test/aiinv_cgreenRM.dat"},
                 {"test/cgreenRM.dat", "test/aicgreenRM.dat"},
                 {"test/lrpart_cgreen.dat", "test/lipart_cgreen.dat"},
                 {"test/ltau1M.dat", "test/laitau1M.dat"},
                 {"test/selfRM.dat", "test/aiselfRM.dat"}}};
    case 3:
        return {"right",
                true,
                nc::nx,
                -1,
                &gv::right_contact_selfm,
                pc::bx_field_right,
                pc::by_field_right,
                pc::bz_field_right,
                "error in ZGESV-right",
                true,
                {{"test/rinv_cgreenRM.dat", "test/raiinv_cgreenRM.dat"},
                 {"test/cgreenRM2.dat", "test/aicgreenRM2.dat"},
                 {"test/rrpart_cgreen.dat", "test/ripart_cgreen.dat"},
                 {"test/rtau1M.dat", "test/raitau1M.dat"},
                 {"test/rselfRM.dat", "test/raiselfRM.dat"}}};
    case 2:
        return {"up",
                false,
                nc::ny,
                -1,
                &gv::up_contact_selfm,
                pc::bx_field_up,
                pc::by_field_up,
                pc::bz_field_up,
                "error in ZGESV-up",
                false,
                {{"test/uinv_cgreenRM.dat", "test/uaiinv_cgreenRM.dat"},
                 {"test/ucgreenRM.dat", "test/uaicgreenRM.dat"},
                 {"test/urpart_cgreen.dat", "test/uipart_cgreen.dat"},
                 {"test/utau1M.dat", "test/uaitau1M.dat"},
                 {"test/upselfRM.dat", "test/upaiselfRM.dat"}}};
    default:
        return {"down",
                false,
                1,
                1,
                &gv::down_contact_selfm,
                pc::bx_field_down,
                pc::by_field_down,
                pc::bz_field_down,
                "error in ZGESV-down",
                false,
                {{"test/dinv_cgreenRM.dat", "test/daiinv_cgreenRM.dat"},
                 {"test/dcgreenRM.dat", "test/daicgreenRM.dat"},
                 {"test/drpart_cgreen.dat", "test/dipart_cgreen.dat"},
                 {"test/dtau1M.dat", "test/daitau1M.dat"},
                 {"test/downselfRM.dat", "test/downaiselfRM.dat"}}};
    }
}

// The numbering of one lead: lead-local index k (1..m) of a site and spin,
// the device index of k on a device line, and the cell position of k on a
// slice.
struct lead_numbering {
    bool columns, interleaved;
    int n, m;
    int site(int k) const { return interleaved ? (k + 1) / 2 : (k - 1) % n + 1; }
    int spin(int k) const { return interleaved ? 2 - k % 2 : (k - 1) / n + 1; }
    int up(int x) const { return interleaved ? 2 * x - 1 : x; }
    int down(int x) const { return interleaved ? 2 * x : n + x; }
    int device(int line, int k) const {
        const int nx = nc::nx, points = nc::nx * nc::ny;
        if (interleaved) return 2 * nx * (line - 1) + k;
        if (columns) return line + (site(k) - 1) * nx + (spin(k) - 1) * points;
        return site(k) + (line - 1) * nx + (spin(k) - 1) * points;
    }
    int cell(int slice, int k) const {
        if (interleaved) return 2 * n * (slice - 1) + k;
        if (columns) return 3 * (k - 1) + slice;
        return site(k) + (slice - 1) * n + (spin(k) - 1) * 3 * n;
    }
};

// c = a * b for square matrices of order m.
void product(matrix_view<const complex8> a, matrix_view<const complex8> b, matrix_view<complex8> c) {
    const int m = a.rows();
    for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= m; ++i)
            c(i, j) = 0.0;
        for (int l = 1; l <= m; ++l) {
            const complex8 blj = b(l, j);
            for (int i = 1; i <= m; ++i)
                c(i, j) += a(i, l) * blj;
        }
    }
}

void write_parts(const char* const (&names)[2], matrix_view<const complex8> m) {
    spin_files::write_parts(names[0], names[1], m, diagnostic_format, "iterative_contact");
}

} // namespace

void iterative_contact(int lead) {
    const lead_frame f = frame(lead);
    if (gv::reorderedl && f.columns) {
        out::print({lead == 1 ? "no left contact possible in the faster regime"
                              : "no right contact possible in the faster regime"});
        stop();
    }
    const int lines = f.columns ? nc::nx : nc::ny;
    if (lines < 3) {
        out::write("(A,A,A,A,A,I0,A)",
                   {"Error iterative_contact: the ", f.name, " lead needs three device ",
                    f.columns ? "columns" : "rows", " at its edge; the device has ", lines, "."});
        stop();
    }
    const bool spin = gv::include_spinl;
    lead_numbering num;
    num.columns = f.columns;
    num.interleaved = gv::reorderedl && spin;
    num.n = f.columns ? nc::ny : nc::nx;
    num.m = (spin ? 2 : 1) * num.n;
    const int m = num.m, cm = 3 * m;
    const int order = (spin ? 2 : 1) * nc::nx * nc::ny;
    const bool built = gv::reorderedl ? gv::abm.allocated() && gv::abm.extent(2) == order
                                      : gv::leftm.allocated() && gv::leftm.extent(1) == order &&
                                            gv::leftm.extent(2) == order;
    if (!built) {
        out::print(
            {"Error iterative_contact: the inverse Green's function of the device has not been built."});
        stop();
    }

    spin_arrays::ensure(*f.self, {m, m}, "iterative_contact");
    negf_array<complex8, 2>& self = *f.self;
    self.fill(complex8(0.0));

    // Device line of slice a: the innermost (a = 1) to the edge (a = 3).
    auto line = [&f](int slice) { return f.edge_line + f.inward * (3 - slice); };
    auto entry = [](int i, int j) { return subroutines_spin::inverse_green_entry(i, j); };

    std::vector<complex8> cell(static_cast<std::size_t>(cm) * cm), tau1(static_cast<std::size_t>(m) * m),
        tau2(tau1.size());
    matrix_view<complex8> c(cell.data(), cm, cm), t1(tau1.data(), m, m), t2(tau2.data(), m, m);
    for (int b = 1; b <= 3; ++b)
        for (int l = 1; l <= m; ++l) {
            const int column = num.device(line(b), l);
            for (int a = 1; a <= 3; ++a)
                for (int k = 1; k <= m; ++k)
                    c(num.cell(a, k), num.cell(b, l)) = entry(num.device(line(a), k), column);
        }
    // tau1 = M(edge, inner), tau2 = M(inner, edge).
    for (int l = 1; l <= m; ++l)
        for (int k = 1; k <= m; ++k) {
            t1(k, l) = entry(num.device(line(3), k), num.device(line(2), l));
            t2(k, l) = entry(num.device(line(2), k), num.device(line(3), l));
        }

    // Only the slice-1 block of the cell's Green's function is needed; the
    // diagnostics show all of it.
    const bool debug = control_numeric::debugl;
    const int rhs_columns = debug ? cm : m;
    std::vector<complex8> inverse(cell.size()), green(static_cast<std::size_t>(cm) * rhs_columns),
        surface(tau1.size()), partial(tau1.size());
    std::vector<lapack_int> pivots(static_cast<std::size_t>(cm));
    matrix_view<complex8> inv(inverse.data(), cm, cm), g(green.data(), cm, rhs_columns),
        s1(surface.data(), m, m), s2(partial.data(), m, m);
    matrix_view<complex8> result(self.data(), m, m);
    auto rhs_column = [&](int k) { return debug ? num.cell(1, k) : k; };
    for (int p = 1; p <= passes; ++p) {
        std::fill(green.begin(), green.end(), complex8(0.0));
        for (int k = 1; k <= (debug ? cm : m); ++k)
            g(debug ? k : num.cell(1, k), k) = 1.0;
        inverse = cell;
        const double eta = 0.8 * std::exp(0.2 * (passes - p)) / 72004899337.38588;
        for (int d = 1; d <= cm; ++d)
            inv(d, d) += complex8(eta, eta);
        if (debug && !f.inverse_after_feed) write_parts(f.files.inverse, inv);
        // The rest of the lead, as the previous pass left it, beyond the
        // cell's outer slice.
        for (int l = 1; l <= m; ++l)
            for (int k = 1; k <= m; ++k)
                inv(num.cell(3, k), num.cell(3, l)) -= self(k, l) * nc::delta_x * nc::delta_y;
        // The lead's own field: bx sx + by sy + bz sz at every site of the cell.
        if (spin)
            for (int a = 1; a <= 3; ++a)
                for (int x = 1; x <= num.n; ++x) {
                    const int u = num.cell(a, num.up(x)), w = num.cell(a, num.down(x));
                    inv(u, u) -= f.bz;
                    inv(w, w) += f.bz;
                    inv(u, w) += complex8(-f.bx, f.by);
                    inv(w, u) += complex8(-f.bx, -f.by);
                }
        if (debug && f.inverse_after_feed) write_parts(f.files.inverse, inv);

        const lapack_int info = LAPACKE_zgesv_work(LAPACK_COL_MAJOR, cm, rhs_columns, inverse.data(), cm,
                                                   pivots.data(), green.data(), cm);
        if (info != 0) {
            out::print({f.failure});
            out::print({"info was:", static_cast<int>(info)});
            out::print({"iteration number", p});
            // The cell's blocks are those of the device's matrix.
            subroutines_spin::name_device_field();
            stop();
        }
        for (complex8& x : green)
            x = x / nc::delta_x / nc::delta_y;
        if (debug) write_parts(f.files.green, g);

        for (int l = 1; l <= m; ++l)
            for (int k = 1; k <= m; ++k)
                s1(k, l) = g(num.cell(1, k), rhs_column(l));
        if (debug) {
            write_parts(f.files.surface, s1);
            write_parts(f.files.tau, t1);
        }
        product(t2, s1, s2);
        product(s2, t1, result);
        if (debug) write_parts(f.files.self, result);
    }
}

} // namespace sq3::contacts
