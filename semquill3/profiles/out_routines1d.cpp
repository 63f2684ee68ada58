/*
 * Walks the bound-state sets of the quantum clusters and adds one row per call to a text file for
 * each electron-hole combination, so that a sweep over step builds its tables row by row. Both
 * public writers check that the quantum stores are filled, turn the voltage into a field and hand
 * a callback to for_each_file, which finds the combinations. The callback reads energies or wave
 * functions from the stores and passes its row to write_row. No row is kept between calls, so step
 * 0 has to come first and later steps append to its file.
 */
#include "profiles/out_routines1d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <complex>
#include <fstream>

namespace sq3::out_routines1d {

namespace {

namespace bs = bound_states_1d;
namespace ff = fortran_format;
using zero_padded_integer::int_to_char999;

constexpr std::size_t entry_length = 12;

// A short text is filled with blanks and a long one loses its tail: "E_field" has 7 characters and
// gains 5 blanks.
std::string entry(std::string_view s) {
    std::string e(s.substr(0, std::min(s.size(), entry_length)));
    e.resize(entry_length, ' ');
    return e;
}

std::string pair_label(int i, int j) {
    return "el" + int_to_char999(i) + "-hl" + int_to_char999(j);
}

// True when the single-band models and both state stores exist.
bool stores_exist() {
    // Index 0 of sgchargev is the electron store and index 1 the hole store, which equation()
    // addresses as carriers 1 and 2. Both writers test this before they index any store and return
    // without a message when it fails.
    return !quantum_models::def_quantum_modelsm.empty() && !quantum_solutions::sgchargev[0].qcv.empty() &&
           !quantum_solutions::sgchargev[1].qcv.empty();
}

// Returns true, after telling the user which keyword is needed, when there is nothing to write;
// callers use the result to leave early.
bool report_no_sets(std::string_view routine) {
    if (bs::num_of_sets > 0 && !bs::bound_states.empty()) return false;
    out::print({"Error " + std::string(routine) + ": No bound states defined."});
    out::print({"Please use keyword '$quantum-bound-states' to specify"});
    out::print({"the states that are used for calculating the Stark effect."});
    return true;
}

// lever_arm times l0 is the length in metres, and 1 V/m is 1e-5 kV/cm. For example 0.1 V over 100
// nm is 1e6 V/m, which gives 10 kV/cm. lever_arm must not be zero, as it is a divisor.
double field_kv_cm(double voltage_offset, double lever_arm) {
    return voltage_offset / (lever_arm * mod_input_scaling::l0) * 1e-5;
}

// One file per cluster, electron and hole equation with a set, and pair of
// their degeneracy entries.
template <class F> void for_each_file(F&& f) {
    // The highest cluster number found in the sets bounds the loop and is also stored in the
    // shared max_num_qr. With no sets it is 0 and f is never called.
    int top = 0;
    for (const auto& s : bs::bound_states)
        top = std::max(top, s.quantum_region);
    bs::max_num_qr = top;
    for (int r = 1; r <= top; ++r)
        for (int e = 1; e <= bs::max_num_sg; ++e) {
            // set_to_qreg gives the one-based position of a set in bound_states; 0 means that this
            // equation has no set in cluster r, so it is skipped before at1 is used.
            const int es = bs::set_to_qreg(r, e).el_set;
            if (es == 0) continue;
            for (int h = 1; h <= bs::max_num_sg; ++h) {
                const int hs = bs::set_to_qreg(r, h).hl_set;
                if (hs == 0) continue;
                const auto& el = at1(bs::bound_states, es);
                const auto& hl = at1(bs::bound_states, hs);
                // Electron and hole sets may have different numbers of degeneracy entries, so the
                // two run independently: 2 and 3 entries give 6 calls of f.
                for (int de = 1; de <= el.num_variants; ++de)
                    for (int dh = 1; dh <= hl.num_variants; ++dh)
                        f(r, e, h, de, dh, el, hl);
            }
        }
}

// All five loop indices of for_each_file go into the name. Without one of them two combinations
// would share a file, and at step 0 the second would erase the row of the first.
std::string file_tail(int r, int e, int h, int de, int dh) {
    return "_qc" + int_to_char999(r) + "_sgel" + int_to_char999(e) + "_sghl" + int_to_char999(h) + "_degel" +
           int_to_char999(de) + "_deghl" + int_to_char999(dh) + ".dat";
}

// Writes the header (step 0, file replaced) or appends; then the row.
void write_row(const std::string& name, int step, const std::vector<std::string>& header,
               std::string_view row_format, const std::vector<double>& values) {
    directoryfileexist::fileexistwrite(name);
    // Truncating at step 0 removes rows left by an earlier sweep; any other step value appends
    // below what is there.
    result_stream f(directoryfileexist::native_path(name), step == 0 ? std::ios::trunc : std::ios::app);
    if (!f) stop("Error out_routines1d: cannot open the file '" + name + "'.");
    if (step == 0) {
        std::vector<ff::item> items(header.begin(), header.end());
        for (const auto& l : ff::render("(100(\" \",A))", items))
            f << l << '\n';
    }
    std::vector<ff::item> items(values.begin(), values.end());
    for (const auto& l : ff::render(row_format, items))
        f << l << '\n';
}

// carrier is 1 for electrons and 2 for holes; r and s are the one-based cluster and equation
// numbers, as for_each_file supplies them.
const quantum_solutions::sg_solution& equation(int carrier, int r, int s) {
    return at1(at1(at1(quantum_solutions::sgchargev, carrier).qcv, r).sgv, s);
}

} // namespace

std::vector<std::string> generate_header(std::string_view title, int p, int q) {
    std::vector<std::string> h{entry(title)};
    // j starts at p, not at 1: p = 2, q = 3 gives the pairs 1-2, 1-3, 2-2 and 2-3. With p = 0 or q
    // < p no pair is added and the title stands alone.
    for (int i = 1; i <= p; ++i)
        for (int j = p; j <= q; ++j)
            h.push_back(entry(pair_label(i, j)));
    return h;
}

void stark_effect_out(const std::string& directory, double voltage_offset, double lever_arm, int step) {
    if (!stores_exist() || report_no_sets("stark_effect_out")) return;
    const double field = field_kv_cm(voltage_offset, lever_arm);
    const std::string dir(fortran_text::trim(directory));
    for_each_file(
        [&](int r, int e, int h, int de, int dh, const bs::set_of_states& el, const bs::set_of_states& hl) {
            // The counts are capped at 1, so just the first state of each set enters, and the same
            // capped counts shape the header below.
            const int ne = std::min(el.num_bound_states(de), 1), nh = std::min(hl.num_bound_states(dh), 1);
            std::vector<double> values{field};
            double e_el = 0.0, e_hl = 0.0;
            // This body runs once when both sets have a state and not at all otherwise: ne = 0
            // stops the outer loop, and ne = 1 with nh = 0 stops the inner one.
            for (int m = 1; m <= ne; ++m)
                for (int n = ne; n <= nh; ++n) {
                    // num_ev translates the m-th state of the set into its eigenvalue number in
                    // the store. The difference electron minus hole is the transition energy; the
                    // two energies themselves follow it in the row.
                    e_el = equation(1, r, e).eigenvaluesv(el.num_ev(de, m), de, 1);
                    e_hl = equation(2, r, h).eigenvaluesv(hl.num_ev(dh, n), dh, 1);
                    values.push_back(e_el - e_hl);
                }
            // A file without a pair holds the field alone.
            if (values.size() > 1) {
                values.push_back(e_el);
                values.push_back(e_hl);
            }
            write_row(dir + "stark_effect" + file_tail(r, e, h, de, dh), step,
                      generate_header("E_field", ne, nh), "(100(\" \", E15.8))", values);
        });
}

void matrixelementsout1d(const std::string& directory, double voltage_offset, double lever_arm, int step,
                         char kind) {
    // With num_of_sets at 0 this returns silently, whereas stark_effect_out prints the keyword
    // hint in that case.
    if (!stores_exist() || bs::num_of_sets == 0 || report_no_sets("MatrixElementsOut1D")) return;
    const double field = field_kv_cm(voltage_offset, lever_arm);
    const std::string dir(fortran_text::trim(directory));
    for_each_file([&](int r, int e, int h, int de, int dh, const bs::set_of_states& el,
                      const bs::set_of_states& hl) {
        // A combination lacking an electron or a hole state gets no file here, unlike the Stark
        // file, which still receives the field.
        if (el.num_bound_states(de) < 1 || hl.num_bound_states(dh) < 1) return;
        if (kind != 'o' && kind != 'p' && kind != 'V') stop("Error MatrixElementsOut1D: kindC ill-defined.");
        double value = 0.0;
        if (kind == 'o') {
            const auto& se = equation(1, r, e);
            const auto& sh = equation(2, r, h);
            const int ie = el.num_ev(de, 1), ih = hl.num_ev(dh, 1);
            const auto& models = at1(quantum_models::def_quantum_modelsm, r).sg_chargeV;
            // The stored wave functions carry a scale factor per equation and degeneracy entry,
            // which is divided out below so that the overlap does not depend on it. models is
            // zero-based, hence e - 1 and h - 1.
            const double scale_e = models[0].sg.at(static_cast<std::size_t>(e - 1)).scalev(de);
            const double scale_h = models[1].sg.at(static_cast<std::size_t>(h - 1)).scalev(dh);
            // A solution holds its wave functions either as complex or as real numbers; real ones
            // are widened so that one sum serves both, even when electrons and holes differ.
            const auto psi = [](const quantum_solutions::sg_solution& s, int p, int state, int d) {
                return s.psi_complexm.allocated() ? s.psi_complexm(p, state, d, 1)
                                                  : std::complex<double>(s.psi_realm(p, state, d, 1));
            };
            std::complex<double> overlap = 0.0;
            // The measure the electron states are normalised with.
            const std::vector<double> box = state_measures::single_band(r, 1, e, de);
            // Sums conj(electron) times hole over the points of the cluster, each weighted by its
            // box. p is one-based for psi and at1 alike, and both states must live on the same
            // points of cluster r.
            for (int p = 1; p <= gitter::dim_qrv(r); ++p)
                overlap +=
                    std::conj(psi(se, p, ie, de) / scale_e) * (psi(sh, p, ih, dh) / scale_h) * at1(box, p);
            // std::norm is the squared magnitude, not the magnitude: an overlap of 0.6 + 0.3i
            // gives 0.36 + 0.09 = 0.45. The arbitrary phase of each state drops out.
            value = std::norm(overlap);
        } else if (kind == 'p') {
            out::print({"P momentum matrix element not yet done."});
        } else {
            out::print({"Coulomb matrix element V way too complicated."});
        }
        write_row(dir + "matrix_" + std::string(1, kind) + file_tail(r, e, h, de, dh), step,
                  generate_header("E_field", 1, 1), "(100(\" \", E13.6E3))", {field, value});
    });
}

} // namespace sq3::out_routines1d
