/*
 * Pairs hole and electron states of each quantum cluster and writes their transition energies and
 * overlaps. For a cluster, intermatrixelementsout first picks one of three modes from the models
 * of its materials: sg_1b, kp_6b or kp_8b. The mode then decides which store the states come from,
 * how files are named, whether there is one spin or two, and which columns a row has. The helpers
 * above it read the solution stores and return null or zero for what was not solved, which the
 * main loops use to skip a cluster or an equation. The states must therefore be solved and stored
 * before the call.
 */
#include "profiles/interband_matrix_elements.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/sweeps.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "numerical_library/matrix_view.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/quantum_cluster_field.hpp"
#include "profiles/sg_bands.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sq3::out_routines3d {

namespace {

namespace qm = quantum_models;
namespace qs = quantum_solutions;
namespace ff = fortran_format;
namespace zp = zero_padded_integer;

// Callers pass one-based numbers minus 1. A 0 would become -1 and wrap to a huge index, so the
// lower bound has to be tested before the conversion.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

// The model of band b in cluster-local material i; empty outside the table.
std::string model_at(const array2<std::string>& kinds, int i, int b) {
    // The allocation test comes first because the extents mean nothing without it. The empty
    // result equals no model name, so a band outside the table counts as not treated.
    if (!kinds.allocated() || i < 1 || b < 1 || i > kinds.extent(1) || b > kinds.extent(2)) return {};
    return trimmed(kinds(i, b));
}

// True when band b has the given model in all materials of the cluster. One material with another
// model, or with no entry for b, is enough to fail; a cluster without materials passes.
bool every_region(const qm::quantum_reg_info& rec, const array2<std::string>& kinds, int b,
                  std::string_view model) {
    for (int i = 1; i <= rec.num_mat_qc; ++i)
        if (model_at(kinds, i, b) != model) return false;
    return true;
}

// The counterpart of every_region: one matching material is enough, and a cluster without
// materials gives false.
bool any_region(const qm::quantum_reg_info& rec, const array2<std::string>& kinds, int b,
                std::string_view model) {
    for (int i = 1; i <= rec.num_mat_qc; ++i)
        if (model_at(kinds, i, b) == model) return true;
    return false;
}

// The stored states of single-band equation sg of a carrier (1 electrons,
// 2 holes) in cluster qc; nullptr when there are none.
const qs::sg_solution* sg_states(int carrier, int qc, int sg) {
    const auto& solved = at1(qs::sgchargev, carrier).qcv;
    // sg is tested against 1 here because 0 is what the main loop passes when no equation is known
    // for the electron band.
    if (sg < 1 || u(qc) > solved.size()) return nullptr;
    const auto& eqs = solved[u(qc - 1)].sgv;
    if (u(sg) > eqs.size() || !eqs[u(sg - 1)].eigenvaluesv.allocated()) return nullptr;
    // The pointer refers to the entry in the store itself, so it must not be kept once the store
    // is refilled.
    return &eqs[u(sg - 1)];
}

const qs::kp_solution* kp_states(int carrier, int qc) {
    const auto& solved = at1(qs::kpchargev, carrier).qcv;
    if (u(qc) > solved.size() || !solved[u(qc - 1)].eigenvaluesv.allocated()) return nullptr;
    return &solved[u(qc - 1)];
}

int count_of(const qs::sg_solution* s) {
    // The smaller of the requested count and the array extent keeps the state loops inside the
    // array. A null solution counts 0 states, which leaves those loops empty.
    return s ? std::min(s->num_ev, s->eigenvaluesv.extent(1)) : 0;
}

// Same rule for k.p states, where the limit is num_max_ev.
int count_of(const qs::kp_solution* s) {
    return s ? std::min(s->num_max_ev, s->eigenvaluesv.extent(1)) : 0;
}

// State ev of degeneracy entry deg at the first K vector, as complex values.
void copy_state(const qs::sg_solution& s, int ev, int deg, std::vector<std::complex<double>>& psi) {
    // Complex storage is used when it exists, and real storage otherwise. The copy is resized to
    // the points of the stored state, so one buffer can serve states of different length.
    if (s.psi_complexm.allocated()) {
        const int n = s.psi_complexm.extent(1);
        psi.assign(u(n), {0.0, 0.0});
        for (int p = 1; p <= n; ++p)
            psi[u(p - 1)] = s.psi_complexm(p, ev, deg, 1);
    } else if (s.psi_realm.allocated()) {
        const int n = s.psi_realm.extent(1);
        psi.assign(u(n), {0.0, 0.0});
        // Real states get a zero imaginary part so that overlap needs only one form.
        for (int p = 1; p <= n; ++p)
            psi[u(p - 1)] = {s.psi_realm(p, ev, deg, 1), 0.0};
    }
}

// |sum_p conj(a_p) b_p w_p|^2 over the points of a.
double overlap(const std::vector<std::complex<double>>& a, const std::vector<std::complex<double>>& b,
               const std::vector<double>& w) {
    std::complex<double> sum{0.0, 0.0};
    // The sum stops at the shortest of the three lists, so an empty weight list gives an overlap
    // of 0.
    const std::size_t n = std::min({a.size(), b.size(), w.size()});
    for (std::size_t p = 0; p < n; ++p)
        sum += std::conj(a[p]) * b[p] * w[p];
    // std::norm is the squared magnitude, not the magnitude: a sum of 0.6 + 0.8i gives 0.36 + 0.64
    // = 1.
    return std::norm(sum);
}

// The boundary-condition part of the names: one code when electrons and
// holes agree, else the two joined and cut to nine characters.
std::string joined_code(const std::string& el, const std::string& hl) {
    // Equal codes are the normal case and return without a message. The function runs once per
    // file set, so the warning below repeats for each set whose codes differ.
    if (el == hl) return el;
    out::write("(A)",
               {" Warning InterMatrixElementsOut: Different boundary conditions for electrons and holes "
                "have been used."});
    out::write("(A,A)", {" Electrons: ", el});
    out::write("(A,A)", {" Holes:     ", hl});
    // Codes of six characters each, such as abcdef and ghijkl, become abcdefghi, so part of the
    // hole code can be lost.
    return (el + hl).substr(0, 9);
}

// Passes blank buffers of fixed length, three codes of 3 characters and one text of 9, and keeps
// only the joined text. The trim removes the padding so that codes can be compared and put into
// file names.
std::string code_sg(std::string_view chargeC, int qc, int sg, int deg) {
    std::vector<std::string> codes(3, std::string(3, ' '));
    std::string text(9, ' ');
    getboundarycondschroed::getboundarycondition_sg(chargeC, qc, sg, deg, codes, &text);
    return trimmed(text);
}

// The k.p form of code_sg, which needs neither an equation nor a degeneracy entry.
std::string code_kp(std::string_view chargeC, int qc) {
    std::vector<std::string> codes(3, std::string(3, ' '));
    std::string text(9, ' ');
    getboundarycondschroed::getboundarycondition_kp(chargeC, qc, codes, &text);
    return trimmed(text);
}

// The sweep header for the k.p modes. Its first 97 characters end after the matrix_element column,
// and the sg_1b mode uses just that part, so a change of spacing here also has to change the cut
// below.
const std::string kp_sweep_header =
    " type                      el-hl[eV]         el[eV]            hl[eV]            matrix_element  "
    "MatrixElement_x  MatrixElement_y  MatrixElement_z  I_x[eV]          I_y[eV]          I_z[eV]   "
    "OscStrength_x[]  OscStrength_y[]  OscStrength_z[]";
// Column titles of the per-step k.p files: energy, overlap, then three triples over x, y and z.
// The order has to follow the order in which a row's values are collected.
const std::string kp_step_header =
    " TransitionEnergy[eV]  SpatialOverlapMatrixElement|<psi_hl_i|psi_el_j>|^2 |<i|j>|^2_x     "
    "|<i|j>|^2_y     |<i|j>|^2_z     I_x[eV]         I_y[eV]         I_z[eV]         OscStrength_x[] "
    "OscStrength_y[] OscStrength_z[]";
// The sg_1b rows carry only the energy and the overlap.
const std::string sg_step_header =
    " TransitionEnergy[eV]   SpatialOverlapMatrixElement|<psi_hl_i|psi_el_j>|^2";

void write_lines(field_text::text_file& f, const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        f.line(l);
}

// Opens the sweep file for the one write and lets it go on return, so no stream stays open between
// sweep steps. A file that cannot be opened stops the run.
void append_line(const std::string& filename, const std::vector<std::string>& lines) {
    result_stream f(directoryfileexist::native_path(filename), std::ios::out | std::ios::app);
    if (!f) stop("Error InterMatrixElementsOut: cannot open the file '" + filename + "'.");
    for (const auto& l : lines)
        f << l << '\n';
}

} // namespace

// Works from the outside in: cluster, hole equation, electron equation, electron degeneracy entry.
// Each innermost combination gets its own set of files, which is opened, filled pair by pair and
// closed before the next one begins.
void intermatrixelementsout(std::string_view directoryc, int num_cb, int num_vb, int min_ev_el, int max_ev_el,
                            int min_ev_hl, int max_ev_hl, std::optional<int> sweep_step,
                            std::string_view kindMEC) {
    // Without quantum clusters or model definitions there is nothing to pair, and this is not an
    // error.
    if (gitter::num_qr_regions < 1 || qm::def_quantum_modelsm.empty()) return;
    // The first state numbers index one-based arrays directly, so values below 1 are refused here.
    // The upper limits need no such test, as they are cut to the computed states later.
    if (min_ev_el < 1) {
        out::print({"Error InterMatrixElementsOut: min_ev_el <= 0. min_ev_el = ", min_ev_el});
        stop();
    }
    if (min_ev_hl < 1) {
        out::print({"Error InterMatrixElementsOut: min_ev_hl <= 0. min_ev_hl = ", min_ev_hl});
        stop();
    }
    const std::string kind = trimmed(kindMEC);
    if (kind != "o" && kind != "p" && kind != "V") stop("Error MatrixElementsOut: kindMEC ill-defined.");
    const std::string directory = trimmed(directoryc);
    const std::string dim(grid_sources::dimensionc());

    for (int qc = 1; qc <= gitter::num_qr_regions && u(qc) <= qm::def_quantum_modelsm.size(); ++qc) {
        const auto& rec = qm::def_quantum_modelsm[u(qc - 1)];
        // One material that treats either band classically is enough to leave out the whole
        // cluster.
        if (any_region(rec, rec.treat_elc, num_cb, "class") ||
            any_region(rec, rec.treat_hlc, num_vb, "class"))
            continue;
        int n_el = 0, n_hl = 0;
        std::optional<std::vector<int>> sg_el, sg_hl;
        bool ok_el = false, ok_hl = false;
        out_routines::get_sg_for_band(num_cb, "el", qc, n_el, sg_el, ok_el);
        out_routines::get_sg_for_band(num_vb, "hl", qc, n_hl, sg_hl, ok_hl);
        // At least one pass is needed because the k.p modes have no list of single-band equations,
        // yet still go through the same loops. In sg_1b mode an electron pass without an equation
        // is dropped inside the loop.
        n_el = std::max(n_el, 1);
        n_hl = std::max(n_hl, 1);

        std::string mode;
        // A k.p hole model counts only when hole bands 1, 2 and 3 all carry it in all materials.
        const auto kp_holes_all = [&](std::string_view m) {
            return every_region(rec, rec.treat_hlc, 1, m) && every_region(rec, rec.treat_hlc, 2, m) &&
                   every_region(rec, rec.treat_hlc, 3, m);
        };
        // The order matters: a single-band equation for the hole band decides the mode before the
        // k.p models are looked at. For 8-band k.p, either the electron side or the hole side is
        // enough to select it.
        if (ok_hl)
            mode = "sg_1b";
        else if (every_region(rec, rec.treat_elc, 1, "sg_1b") && kp_holes_all("kp_6b"))
            mode = "kp_6b";
        else if (every_region(rec, rec.treat_elc, 1, "kp_8b") || kp_holes_all("kp_8b"))
            mode = "kp_8b";
        else
            continue;
        // The k.p hole states do not depend on num_vb. Writing the 6-band pairs for valence band 1
        // alone keeps the same states from being written again for the other bands.
        if ((mode == "kp_6b" && (num_vb != 1 || !ok_el)) || (mode == "kp_8b" && num_vb != 1 && num_cb != 1))
            return;
        // 8-band pairs need the k.p states of both carriers, 6-band pairs
        // those of the holes.
        if (mode == "kp_8b" && (!kp_states(1, qc) || !kp_states(2, qc))) continue;
        if (mode == "kp_6b" && !kp_states(2, qc)) continue;

        out::write("(A,I1,A,I1,A)", {" Writing out interband matrix elements for conduction band = ", num_cb,
                                     " and valence band = ", num_vb, "."});
        double field = 0.0;
        getelectricfield(qc, field);
        // The k.p modes write separate up and down results, so files, names and tables exist
        // twice; s runs over them.
        const int num_spins = mode == "sg_1b" ? 1 : 2;
        const std::string qc_part = "_qc" + zp::int_to_char999(qc);
        std::vector<std::complex<double>> psi_hl(u(gitter::dim_qrv(qc)), {0.0, 0.0});
        std::vector<std::complex<double>> psi_el(psi_hl.size(), {0.0, 0.0});
        std::string band_hl = getbandname("zb", "hl", num_vb, "long");
        // A fixed width of 30 keeps the arrow in the title line at the same column for all hole
        // bands.
        band_hl.resize(30, ' ');
        const std::string band_el = trimmed(getbandname("zb", "el", num_cb, "long"));

        for (int ih = 1; ih <= n_hl; ++ih) {
            // Outside sg_1b mode the number is not used, and 1 is only a filler.
            const int sg_h = mode == "sg_1b" && sg_hl && u(ih) <= sg_hl->size() ? (*sg_hl)[u(ih - 1)] : 1;
            const qs::sg_solution* holes_sg = mode == "sg_1b" ? sg_states(2, qc, sg_h) : nullptr;
            if (mode == "sg_1b" && !holes_sg) continue; // no equation solves the hole band
            const int deg_h = holes_sg ? holes_sg->num_deg : 1;
            if (deg_h == 0) continue;
            if (deg_h > 1) {
                out::print(
                    {"We assume, the degeneracy of the hole bands is always 1. (There is no splitting due "
                     "to strain, as in the case for the L or X bands. But mixed boundary conditions could "
                     "be present.)"});
                out::print({"If not, the name of the output files have to be adjusted."});
            }
            const qs::kp_solution* holes_kp = mode == "sg_1b" ? nullptr : kp_states(2, qc);
            for (int ie = 1; ie <= n_el; ++ie) {
                // The 0 marks a band without an equation. sg_states answers it with null, and the
                // pass is skipped two lines further on.
                const int sg_e = mode != "kp_8b" && sg_el && u(ie) <= sg_el->size() ? (*sg_el)[u(ie - 1)] : 0;
                const qs::sg_solution* els_sg = mode != "kp_8b" ? sg_states(1, qc, sg_e) : nullptr;
                if (mode != "kp_8b" && !els_sg) continue;
                const qs::kp_solution* els_kp = mode == "kp_8b" ? kp_states(1, qc) : nullptr;
                const int deg_e = els_sg ? els_sg->num_deg : 1;
                // Electron degeneracy entries are kept apart, with their own energies, weights and
                // files, while holes are read from entry 1 only.
                for (int de = 1; de <= deg_e; ++de) {
                    // The measure the electron states are normalised with,
                    // over which the pairs' overlaps are taken.
                    const std::vector<double> weights = mode == "sg_1b"
                                                            ? state_measures::single_band(qc, 1, sg_e, de)
                                                            : std::vector<double>();
                    // The names carry only the numbers that tell sets apart in a mode: kp_8b
                    // leaves the bare _vb and _cb, kp_6b adds numbers for the electrons, and sg_1b
                    // adds them for both sides.
                    std::string el_part = "_cb", hl_part = "_vb";
                    if (mode != "kp_8b")
                        el_part += zp::int_to_char999(num_cb) + "_sg" + zp::int_to_char999(sg_e) + "_deg" +
                                   zp::int_to_char999(de);
                    if (mode == "sg_1b")
                        hl_part += zp::int_to_char999(num_vb) + "_sg" + zp::int_to_char999(sg_h);
                    const std::string code_el =
                        mode == "kp_8b" ? code_kp("el", qc) : code_sg("el", qc, sg_e, de);
                    const std::string code_hl =
                        mode == "sg_1b" ? code_sg("hl", qc, sg_h, 1) : code_kp("hl", qc);
                    // The code becomes part of a path, so it goes through file_label first.
                    const std::string code = directoryfileexist::file_label(joined_code(code_el, code_hl));
                    const std::string set = dim + qc_part + hl_part + el_part + "_" + code;
                    // The step number is part of this name, so each sweep step has its own file.
                    // The sweep file name below leaves it out, so all steps share one file.
                    const std::string step_base =
                        "interband" + set + (sweep_step ? "_ind" + zp::int_to_char999(*sweep_step) : "");
                    static const std::array<std::string, 2> suffix_kp{"_up", "_down"}, tag_kp{"up", "dn"};
                    const auto suffix = [&](int s) {
                        return num_spins == 1 ? std::string() : suffix_kp[u(s - 1)];
                    };
                    const auto tag = [&](int s) { return num_spins == 1 ? std::string() : tag_kp[u(s - 1)]; };

                    // The files are held by pointer, so the reference taken in the loop stays
                    // valid when the list grows. They stay open until all pairs are written.
                    std::vector<std::unique_ptr<field_text::text_file>> files;
                    std::vector<std::string> sweep_files;
                    for (int s = 1; s <= num_spins; ++s) {
                        if (sweep_step) {
                            sweep_files.push_back(directoryfileexist::join_path(
                                directory, "sweep_interband" + set + suffix(s) + ".dat"));
                            // Only step 0 writes the header and so clears an earlier sweep file.
                            // The stream goes out of scope before append_line opens the same file
                            // for the first row.
                            if (*sweep_step == 0) {
                                std::string sweep_kind;
                                bool any = false;
                                sweeps::getsweeptype(sweep_kind, any);
                                sweep_kind.resize(20, ' ');
                                field_text::text_file f(sweep_files.back(), "InterMatrixElementsOut");
                                write_lines(
                                    f, ff::render("(A21,A)",
                                                  {sweep_kind, mode == "sg_1b" ? kp_sweep_header.substr(0, 97)
                                                                               : kp_sweep_header}));
                            }
                        }
                        auto& f = *files.emplace_back(std::make_unique<field_text::text_file>(
                            directoryfileexist::join_path(directory, step_base + suffix(s) + ".dat"),
                            "InterMatrixElementsOut"));
                        // The factor turns V/m into kV/cm: 1e7 V/m is shown as 100.
                        write_lines(f, ff::render("(A,EN18.6)", {" Electric field in z-direction [kV/cm]: ",
                                                                 1e-5 * field}));
                        if (kind == "o") {
                            if (mode == "sg_1b")
                                f.line(sg_step_header);
                            else {
                                f.line(kp_step_header);
                                // The note is for the k.p modes only, as it concerns how the k.p
                                // equations are discretised.
                                if (trimmed(grid_sources::kp_discretization(grid_sources::dim())) ==
                                    "box-integration")
                                    f.line(" NOTE: Matrix elements are not correct for kp-discretization = "
                                           "box-integration!!!");
                            }
                        }
                        if (mode == "sg_1b")
                            write_lines(f, ff::render("(A,A,A,A,A)", {"    ", band_hl, " <-> ", band_el,
                                                                      " conduction band"}));
                        else
                            write_lines(f, ff::render("(A,A,A,A)", {mode == "kp_6b" ? "    6x6 k.p holes "
                                                                                    : "    8x8 k.p holes ",
                                                                    " <-> ", band_el, " conduction band"}));
                        f.line(" " + std::string(95, '-'));
                    }

                    // The requested range is cut to what was solved: with max_ev_hl = 10 and 6
                    // computed hole states the loop ends at 6.
                    const int hi_hl =
                        std::min(max_ev_hl, mode == "sg_1b" ? count_of(holes_sg) : count_of(holes_kp));
                    const int hi_el =
                        std::min(max_ev_el, mode == "kp_8b" ? count_of(els_kp) : count_of(els_sg));
                    // A range that starts above the last state would give a negative size. First
                    // state 5 with 3 computed gives 3 - 5 + 1 = -1, which becomes 0, and the loops
                    // below do not run.
                    const int rows = std::max(hi_hl - min_ev_hl + 1, 0),
                              cols = std::max(hi_el - min_ev_el + 1, 0);
                    std::vector<matrix<double>> table(u(num_spins), matrix<double>(rows, cols, 0.0));
                    for (int i = min_ev_hl; i <= hi_hl; ++i)
                        for (int j = min_ev_el; j <= hi_el; ++j)
                            for (int s = 1; s <= num_spins; ++s) {
                                // The electron energy belongs to degeneracy entry de, the same one
                                // the state is copied from, so energy and overlap describe one
                                // state.
                                const double e_el = mode == "kp_8b" ? els_kp->eigenvaluesv(j, 1, 1, 1)
                                                                    : els_sg->eigenvaluesv(j, de, 1);
                                const double e_hl = mode == "sg_1b" ? holes_sg->eigenvaluesv(i, 1, 1)
                                                                    : holes_kp->eigenvaluesv(i, 1, 1, 1);
                                // Both energies are on one scale, so the transition energy is a
                                // plain difference: 1.4 eV and -0.1 eV give 1.5 eV.
                                const double e = e_el - e_hl;
                                double overlap_s = 0.0;
                                // Squared momentum elements, their Kane-energy
                                // weights and oscillator strengths per axis.
                                std::array<double, 3> m2{}, i2{}, o2{};
                                if (kind == "p")
                                    out::print({"P momentum matrix element not yet done."});
                                else if (kind == "V")
                                    out::print({"Coulomb matrix element V way too complicated."});
                                else if (mode == "sg_1b") {
                                    // Both buffers are filled again for each pair. The hole state
                                    // goes in first place because overlap conjugates its first
                                    // argument.
                                    copy_state(*holes_sg, i, 1, psi_hl);
                                    copy_state(*els_sg, j, de, psi_el);
                                    overlap_s = overlap(psi_hl, psi_el, weights);
                                } else if (mode == "kp_6b") {
                                    copy_state(*els_sg, j, de, psi_el);
                                    // The hole state is named by its number i, and only the
                                    // electron state is handed over. The call supplies the overlap
                                    // itself, which is why no weights are prepared for this mode.
                                    // The spin names are both four characters long.
                                    opticalmatrixelements::calculate6x6kpmatrixelement(
                                        qc, i, 1, psi_el, s == 1 ? "up  " : "down", overlap_s, m2, i2);
                                    // The strength is the energy weight divided by the transition
                                    // energy, so 24 eV at 1.5 eV gives 16. A zero energy gives 0
                                    // instead of a division by zero.
                                    for (std::size_t a = 0; a < 3; ++a)
                                        o2[a] = e != 0.0 ? i2[a] / e : 0.0;
                                }
                                const std::string label = " |<psi_vb" + zp::int_to_char999(i) + "|psi_cb" +
                                                          zp::int_to_char999(j) + "_" + tag(s) + ">|^2";
                                // Below this limit a pair counts as forbidden, and its energy is
                                // left blank in the per-step file while the overlap is still
                                // written.
                                const bool allowed = std::abs(overlap_s) > 1e-20;
                                auto& f = *files[u(s - 1)];
                                // No momentum element is computed for 8-band
                                // states: their triples stay 0.
                                std::vector<ff::item> triples;
                                // The order m2, i2, o2, each over x, y and z, is the column order
                                // of both k.p headers.
                                for (const auto* t : {&m2, &i2, &o2})
                                    for (double x : *t)
                                        triples.emplace_back(x);
                                // The blank energy is written through A18, as wide as F18.9, so
                                // the overlap stays in its column.
                                if (mode == "sg_1b")
                                    write_lines(f, allowed
                                                       ? ff::render("(A,F18.9,F18.9)", {label, e, overlap_s})
                                                       : ff::render("(A,A18,F18.9)", {label, "", overlap_s}));
                                else {
                                    std::vector<ff::item> v{label};
                                    if (mode == "kp_8b" || allowed)
                                        v.emplace_back(e);
                                    else
                                        v.emplace_back("");
                                    v.emplace_back(overlap_s);
                                    v.insert(v.end(), triples.begin(), triples.end());
                                    // The counts follow the list: energy, overlap and 9 axis
                                    // values make 11 numbers, or 10 when the energy is a blank
                                    // text.
                                    write_lines(f, ff::render(mode == "kp_8b" || allowed ? "(A,11F18.9)"
                                                                                         : "(A,A18,10F18.9)",
                                                              v));
                                }
                                // Only the pair of first states goes into the sweep file, so it
                                // gains a row only when both state ranges start at 1. The energy
                                // is written here even for a forbidden pair.
                                if (sweep_step && i == 1 && j == 1) {
                                    double value = 0.0;
                                    sweeps::getsweepvariable(value);
                                    std::vector<ff::item> v{value, label, e, e_el, e_hl, overlap_s};
                                    if (mode != "sg_1b") v.insert(v.end(), triples.begin(), triples.end());
                                    // Four numbers for sg_1b are the difference, both energies and
                                    // the overlap; the 9 axis values raise this to 13 for the k.p
                                    // modes.
                                    append_line(sweep_files[u(s - 1)],
                                                ff::render(mode == "sg_1b" ? "(F12.6,1X,A29,4F18.9)"
                                                                           : "(F12.6,1X,A29,13F18.9)",
                                                           v));
                                }
                                // The table starts at 1 whatever the first state is: with
                                // min_ev_hl = 3, hole state 4 goes into row 2.
                                table[u(s - 1)](i - min_ev_hl + 1, j - min_ev_el + 1) = overlap_s;
                            }
                    for (auto& f : files)
                        f->close();
                    // The table has the same base name as the text file of its spin and gets the
                    // real state numbers as its axis ranges.
                    for (int s = 1; s <= num_spins; ++s)
                        out_avs::write2dtableavs_r(min_ev_hl, hi_hl, min_ev_el, hi_el, table[u(s - 1)].view(),
                                                   step_base + suffix(s), directory);
                }
            }
        }
    }
}

} // namespace sq3::out_routines3d
