/*
 * Writes the 1D states of one equation, degeneracy index and K vector as up to four column tables:
 * densities and complex amplitudes, each also shifted by the eigenvalues. multi_sg_1b_1d checks
 * its arguments against the store, copies the scaled amplitudes into a buffer ordered by point,
 * prepares the header lines and then runs one table routine with a different field callback for
 * each file. The headers and the callbacks are tied only by their order, so a column added to one
 * has to be added to the other.
 */
#include "profiles/sg_state_tables.hpp"

#include "common/directoryfileexist.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "profiles/exponent_fields.hpp"

#include <complex>
#include <vector>

namespace sq3::out_routines {

namespace {

// Serves only to reserve room for a header line; the cells themselves take the width given to the
// header builders.
constexpr std::size_t cell_width = 13;
// Shared by header_line and the data record, so that both break a long line after the same number
// of fields.
constexpr int fields_per_line = 1000;
constexpr int number_width = 16;
// Amplitudes per Angstrom^(1/2) become amplitudes per nm^(1/2).
constexpr double sqrt_10 = 3.1622776601683795;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Pads a short text with blanks and cuts a long one: at width 13, "ev_(001)[eV]" with its 12
// characters gets one blank.
void put_cell(std::string& cell, std::string text, std::size_t width) {
    text.resize(width, ' ');
    cell = std::move(text);
}

std::string nnn(int ev) {
    return zero_padded_integer::int_to_char999(ev);
}

// The cells of both header forms; `cmplx` gives two cells per state.
int header(std::string_view first, bool ev_labels, bool dens_labels, bool edge_label, int min_ev, int max_ev,
           std::span<std::string> cells, std::size_t width, bool cmplx) {
    // Counts the filled cells and is not checked against the span; the caller has to provide room
    // for the position, the labels of every state and the edge.
    std::size_t n = 0;
    const auto add = [&](std::string text) { put_cell(cells[n++], std::move(text), width); };
    add(std::string(first));
    if (ev_labels)
        for (int ev = min_ev; ev <= max_ev; ++ev)
            add("ev_(" + nnn(ev) + ")[eV]");
    if (dens_labels)
        for (int ev = min_ev; ev <= max_ev; ++ev) {
            // Real and imaginary labels alternate state by state, the order in which the complex
            // tables add their values.
            if (cmplx) {
                add("psi_re(" + nnn(ev) + ")");
                add("psi_im(" + nnn(ev) + ")");
            } else {
                add("psi^2_(" + nnn(ev) + ")");
            }
        }
    if (edge_label) add("E_edge[eV]");
    // The caller needs this count, because cells beyond it may still hold labels of an earlier
    // header.
    return static_cast<int>(n);
}

// One header line: a blank before every cell, a new line after every
// thousand cells.
std::string header_line(std::span<const std::string> cells, int filled) {
    std::string line;
    line.reserve(u(filled) * (cell_width + 1) + 1);
    for (int c = 0; c < filled; ++c) {
        // With 1001 cells the last one starts a second line; the test for c > 0 keeps the first
        // line from being empty.
        if (c > 0 && c % fields_per_line == 0) line += '\n';
        line += ' ';
        line += cells[u(c)];
    }
    line += '\n';
    return line;
}

} // namespace

int generate_header(std::string_view first, bool ev_labels, bool dens_labels, bool edge_label, int min_ev,
                    int max_ev, std::span<std::string> header_cells, std::size_t width) {
    return header(first, ev_labels, dens_labels, edge_label, min_ev, max_ev, header_cells, width, false);
}

// Needs the most room: for n states with all labels it fills 1 + n + 2n + 1 = 3n + 2 cells.
int generate_header_cmplx(std::string_view first, bool ev_labels, bool dens_labels, bool edge_label,
                          int min_ev, int max_ev, std::span<std::string> header_cells, std::size_t width) {
    return header(first, ev_labels, dens_labels, edge_label, min_ev, max_ev, header_cells, width, true);
}

void multi_sg_1b_1d(std::string_view chargeC, int num_qc, int num_sg, int deg, int ev_min, int ev_max,
                    int kSL, std::string_view path, double scale, bool shift, bool wavefunctions,
                    std::optional<std::string_view> /*unused*/) {
    namespace qs = quantum_solutions;
    // Clusters, equations, states or K vectors out of range return without a file or message; only
    // an unknown carrier stops the run.
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) return;
    int c = 0;
    if (chargeC == "el")
        c = 0;
    else if (chargeC == "hl")
        c = 1;
    else
        stop("Error multi_sg_1b_1D: chargeC ill-defined.");
    const auto& clusters = qs::sgchargev[u(c)].qcv;
    if (u(num_qc) > clusters.size() || num_sg < 1 || u(num_sg) > clusters[u(num_qc - 1)].sgv.size()) return;
    const qs::sg_solution& st = clusters[u(num_qc - 1)].sgv[u(num_sg - 1)];
    // An upper end beyond the computed states drops the whole request instead of being cut, so
    // callers have to limit it first, as walk_band does.
    if (ev_max < 1 || ev_max > st.num_ev || !st.eigenvaluesv.allocated()) return;
    if (kSL < 1 || kSL > st.eigenvaluesv.extent(3)) return;
    if (deg < 1 || deg > st.num_deg || deg > st.eigenvaluesv.extent(2)) return;
    // No state below number 1 exists.
    const int lo = ev_min < 1 ? 1 : ev_min;
    const int hi = ev_max;
    if (lo > hi) return;
    const int n = hi - lo + 1;
    const int np = gitter::dim_qrv(num_qc);

    // The store keeps the wave functions of the first K vector only when the
    // wave functions of the others are not saved; for those only the
    // eigenvalue columns are written.
    const bool complex_psi = st.psi_complexm.allocated();
    const auto& psi_store = st.psi_realm;
    // Both the K vector and all cluster points have to be present in whichever array is in use, or
    // the copy below would read outside it.
    const bool stored =
        complex_psi ? st.psi_complexm.extent(4) >= kSL && st.psi_complexm.extent(1) >= np
                    : psi_store.allocated() && psi_store.extent(4) >= kSL && psi_store.extent(1) >= np;
    const bool waves = wavefunctions && stored;
    // The sign shows only in the complex tables; the densities take the squared magnitude, where
    // it drops out and sqrt_10 becomes the factor 10 from 1/Angstrom to 1/nm.
    const double sign = control_numeric::boxintegrationl ? 1.0 : -1.0;
    const double factor = sign * sqrt_10;
    // The written amplitudes, point by point (the states of one point side
    // by side, as the lines take them): real parts, and imaginary parts for
    // complex states.
    std::vector<double> re, im;
    if (wavefunctions && stored) {
        re.resize(u(np) * u(n));
        if (complex_psi) im.resize(re.size());
        for (int ev = lo; ev <= hi; ++ev)
            for (int i = 1; i <= np; ++i) {
                // With 3 states, the second state of point 2 sits at 1 * 3 + 1 = 4.
                const std::size_t at = u(i - 1) * u(n) + u(ev - lo);
                if (complex_psi) {
                    const std::complex<double> a = factor * st.psi_complexm(i, ev, deg, kSL);
                    re[at] = a.real();
                    im[at] = a.imag();
                } else {
                    re[at] = factor * psi_store(i, ev, deg, kSL);
                }
            }
    }
    // Reads the buffers without a test, so it may be called only when waves is true; otherwise
    // they are empty.
    const auto amplitude = [&](int i, int ev) -> std::complex<double> {
        const std::size_t at = u(i - 1) * u(n) + u(ev - lo);
        return {re[at], complex_psi ? im[at] : 0.0};
    };
    std::vector<double> evv(u(n));
    for (int ev = lo; ev <= hi; ++ev)
        evv[u(ev - lo)] = st.eigenvaluesv(ev, deg, kSL);
    const double edge = st.energy_max;

    const std::string base(field_text::trim(path));
    const std::string name_dens = base + ".dat", name_shift = base + "_shift.dat",
                      name_cmplx = base + "_cmplx.dat", name_cmplx_shift = base + "_cmplx_shift.dat";
    // Selects the complex tables whatever the store holds: real states are then written with
    // imaginary part 0.
    const bool cmplx = control_output::sg_complex_wavefunctions_outl;
    directoryfileexist::fileexistwrite(name_dens);

    // Each header names the columns of its table's data lines. Without wave
    // functions the density table holds the eigenvalues and the edge energy.
    std::vector<std::string> cells(u(3 * n + 2));
    const std::string position = "position[nm]";
    // The two forms have to agree with the callbacks for name_dens further down: densities alone,
    // or eigenvalues and edge when there are no waves.
    const int f_dens = waves ? generate_header(position, false, true, false, lo, hi, cells)
                             : generate_header(position, true, false, true, lo, hi, cells);
    const std::string head_dens = header_line(cells, f_dens);
    // The cells are filled while the arguments are evaluated and read only inside header_line, so
    // one cell list can serve all headers in turn.
    const std::string head_shift =
        header_line(cells, generate_header(position, true, waves, true, lo, hi, cells));
    std::string head_cmplx, head_cmplx_shift;
    if (cmplx) {
        head_cmplx = header_line(cells, generate_header_cmplx(position, false, waves, false, lo, hi, cells));
        head_cmplx_shift =
            header_line(cells, generate_header_cmplx(position, true, waves, true, lo, hi, cells));
    }

    // One table in one buffered pass over the points: `fields` adds the
    // values of point i after the position.
    exponent_fields::record rec(number_width, fields_per_line);
    const auto table = [&](const std::string& name, const std::string& head, auto&& fields) {
        field_text::text_file f(name, "multi_sg_1b_1d");
        f.put(head);
        for (int i = 1; i <= np; ++i) {
            const int node = gitter::inv_quantumreg_numm(num_qc, i, 1);
            const double x = gitter::xgridv_nm(node);
            // A marked node is an interface and yields two lines with equal values, 0.001 nm to
            // either side: a node at 10 nm is written at 9.999 and 10.001.
            const bool interface = gitter::pointinfom(node, 1, 1) != 0;
            rec.clear();
            rec.add(interface ? x - 0.001 : x);
            fields(i);
            const std::string_view line = rec.finished();
            f.put(line);
            if (interface) {
                // The same values at the position on the other side.
                std::string other(line);
                // Replaces only the first field, the position, in a copy of the line; the offset
                // of 1 skips the blank in front of it.
                exponent_fields::put_e(x + 0.001, number_width, other.data() + 1);
                f.put(other);
            }
        }
        f.close();
    };
    // Leaves a file that names its columns but has no data lines.
    const auto header_only = [&](const std::string& name, const std::string& head) {
        field_text::text_file f(name, "multi_sg_1b_1d");
        f.put(head);
        f.close();
    };

    // The requested shifted and complex files are still created here, so the set of files does not
    // depend on whether the waves are stored.
    if (!waves) {
        table(name_dens, head_dens, [&](int) {
            for (double e : evv)
                rec.add(e);
            rec.add(edge);
        });
        if (shift) header_only(name_shift, head_shift);
        if (cmplx) header_only(name_cmplx, head_cmplx);
        if (shift && cmplx) header_only(name_cmplx_shift, head_cmplx_shift);
        return;
    }

    table(name_dens, head_dens, [&](int i) {
        for (int ev = lo; ev <= hi; ++ev)
            rec.add(scale * std::norm(amplitude(i, ev)));
    });
    if (shift)
        table(name_shift, head_shift, [&](int i) {
            for (double e : evv)
                rec.add(e);
            // The scale acts on the density only and the eigenvalue is added unscaled: a scaled
            // density of 0.2 on a level at 0.05 eV gives 0.25.
            for (int ev = lo; ev <= hi; ++ev)
                rec.add(scale * std::norm(amplitude(i, ev)) + evv[u(ev - lo)]);
            rec.add(edge);
        });
    if (cmplx)
        table(name_cmplx, head_cmplx, [&](int i) {
            for (int ev = lo; ev <= hi; ++ev) {
                // Here the scale multiplies the amplitude itself, so squaring these columns gives
                // scale times the values of the density table.
                const auto a = scale * amplitude(i, ev);
                rec.add(a.real());
                rec.add(a.imag());
            }
        });
    if (cmplx && shift)
        table(name_cmplx_shift, head_cmplx_shift, [&](int i) {
            for (double e : evv)
                rec.add(e);
            for (int ev = lo; ev <= hi; ++ev) {
                const auto a = scale * amplitude(i, ev);
                // Only the real part is lifted to its level; the imaginary part stays around zero.
                rec.add(a.real() + evv[u(ev - lo)]);
                rec.add(a.imag());
            }
            rec.add(edge);
        });
}

} // namespace sq3::out_routines
