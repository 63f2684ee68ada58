/*
 * Walks the stored single-band solutions of one band and writes them as files. walk_band goes
 * through the clusters, the equations that get_sg_for_band lists and their degeneracy indices, and
 * hands each combination as a state_set with a corrected eigenvalue range to a callback.
 * ev_and_ef_out_sg and ev_and_ef_out_pp share this walk and pass different callbacks, which loop
 * over the K vectors themselves. names_of keeps the step apart from the other name parts, so that
 * all steps of a sweep append to one file. Step 0 has to come first, because it empties that file.
 */
#include "profiles/sg_state_output.hpp"
#include "profiles/dispersion_superlattice.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "control_routines/sweeps.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/densities_of_states.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/exponent_fields.hpp"
#include "profiles/sg_bands.hpp"
#include "profiles/sg_state_tables.hpp"
#include "profiles/state_fields.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

namespace co = control_output;
namespace zp = zero_padded_integer;

// A negative int would wrap to a huge index, so a range test through u comes after a test against
// 1.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

std::string trimmed(std::string_view s) {
    return std::string(field_text::trim(s));
}

// The index counts from 1: it goes unchanged into at1, and less one into sg_chargeV.
struct carrier {
    int index = 0;   // 1 electrons, 2 holes
    std::string tag; // "cb" or "vb"
};

// The name of the band in messages. The band-name service stops the run
// for a carrier other than "el" and "hl" and for a band outside 1 .. 3,
// naming the value.
std::string band_name_of(std::string_view chargeC, int band) {
    return trimmed(getbandname("zb", chargeC, band, "long"));
}

// Anything but "el" counts as holes here, so the carrier has to be checked beforehand; both output
// routines do that by calling band_name_of first.
carrier carrier_of(std::string_view chargeC) {
    return chargeC == "el" ? carrier{1, "cb"} : carrier{2, "vb"};
}

// One state set of the walk over a band.
struct state_set {
    // Cluster, equation and degeneracy index, counted from 1 as in the file names.
    int qc = 0, sg = 0, d = 0;
    // Inclusive eigenvalue range; hi below lo means that there is nothing to write, and the
    // visitors have to cope with that.
    int lo = 0, hi = 0;
    std::string condition; // boundary-condition text, fit for a file name
    // Points into the solution store and owns nothing, so a state_set is good only while the store
    // keeps its place, in practice for the length of one visit.
    const quantum_solutions::sg_solution* states = nullptr;
    // The third extent of the eigenvalue table counts the K vectors; without a table it is 0 and
    // the loops over k do nothing.
    int num_k() const { return states->eigenvaluesv.allocated() ? states->eigenvaluesv.extent(3) : 0; }
    // A component that is not stored for this k counts as 0, so a solution without K vectors is
    // handled as K = 0.
    std::array<double, 3> k_vector(int k) const {
        const auto component = [&](const array1<double>& v) {
            return v.allocated() && k <= v.extent(1) ? v(k) : 0.0;
        };
        return {component(states->k_sl_xV), component(states->k_sl_yV), component(states->k_sl_zV)};
    }
};

// Visits every state set of the band: clusters in order, the equations that
// carry the band, their degeneracy indices, with the eigenvalue range set
// to what can be written (with the messages of a corrected range). The walk
// ends at the first cluster that does not treat the band by single-band
// equations; it returns false then.
bool walk_band(std::string_view chargeC, int band, int first, int last, const std::string& band_name,
               const std::function<void(const state_set&)>& visit,
               const std::function<void(const state_set&)>& after_degeneracy = {}) {
    namespace qm = quantum_models;
    namespace qs = quantum_solutions;
    const carrier c = carrier_of(chargeC);
    for (int qc = 1; qc <= gitter::num_qr_regions; ++qc) {
        int count = 0;
        std::optional<std::vector<int>> sgv;
        bool okl = false;
        get_sg_for_band(band, chargeC, qc, count, sgv, okl);
        // Clusters visited before this one keep their output, since the walk writes as it goes and
        // undoes nothing.
        if (!okl) return false;
        const auto& eqs = qm::def_quantum_modelsm.at(u(qc - 1)).sg_chargeV[u(c.index - 1)];
        // A cluster without equations for this carrier is passed over without a message, and the
        // walk goes on.
        if (eqs.num_sg == 0 || !sgv) continue;
        const auto& solved = at1(qs::sgchargev, c.index).qcv;
        for (int sg : *sgv) {
            // get_sg_for_band reports a hole band without an equation as the entry 0. The tests on
            // the sizes also cover a solution store that holds fewer clusters or equations than
            // the model store.
            if (sg < 1 || u(sg) > eqs.sg.size() || u(qc) > solved.size() ||
                u(sg) > solved[u(qc - 1)].sgv.size()) {
                // A hole band that no equation solves: there are no states to write.
                out::write("(A,A,A,I3,A)",
                           {" Note ev_and_ef_out_sg: no 1-band Schroedinger equation solves the ", band_name,
                            " band in quantum cluster ", qc, "; nothing is written for it."});
                continue;
            }
            state_set s;
            s.qc = qc;
            s.sg = sg;
            s.states = &solved[u(qc - 1)].sgv[u(sg - 1)];
            for (int d = 1; d <= eqs.sg[u(sg - 1)].num_deg; ++d) {
                std::vector<std::string> codes(3, std::string(3, ' '));
                std::string text(9, ' ');
                getboundarycondschroed::getboundarycondition_sg(chargeC, qc, sg, d, codes, &text);
                s.d = d;
                s.condition = directoryfileexist::file_label(text);
                // The range starts again from the requested one for each degeneracy index, so a
                // correction is not carried over, but its message is repeated.
                s.lo = first;
                s.hi = last;
                // Only the lower end is reset: a request for 5 to 3 becomes 1 to 3.
                if (s.lo < 1 || s.lo > s.hi) {
                    out::print({"Incorrect min_ev for: ", band_name});
                    s.lo = 1;
                }
                // The upper end is cut to the computed states after the test above. With 8
                // computed, 1 to 20 becomes 1 to 8, while 12 to 20 becomes 12 to 8, an empty range
                // that is still passed to the visitor.
                const int n = s.states->num_ev;
                if (n < s.hi) {
                    out::write("(A,A2,A,A)",
                               {" More eigenvalues specified for output than actually computed in ", chargeC,
                                " band: ", band_name});
                    out::write("(A,I8)", {" Taking number of computed eigenvalues for output: ", n});
                    s.hi = n;
                }
                visit(s);
                // Runs once per degeneracy index after the visitor has gone through the K vectors,
                // for output that does not belong to a single K.
                if (after_degeneracy) after_degeneracy(s);
            }
        }
    }
    // True says only that no cluster broke off the walk; some may have been skipped.
    return true;
}

// The name parts of one state set and K vector.
struct names {
    std::string tag_band; // T B
    std::string set;      // _qc Q _sg E _deg G _ C K
    std::string step;     // S
};

// For conduction band 1, cluster 1, equation 2 and degeneracy 1 the parts are "cb001" and
// "_qc001_sg002_deg001_", the latter followed by the boundary condition and the K suffix; step 7
// gives "_ind007".
names names_of(const carrier& c, int band, const state_set& s, int k, std::optional<int> index) {
    names n;
    n.tag_band = c.tag + zp::int_to_char999(band);
    n.step = index ? "_ind" + zp::int_to_char999(*index) : std::string();
    n.set = "_qc" + zp::int_to_char999(s.qc) + "_sg" + zp::int_to_char999(s.sg) + "_deg" +
            zp::int_to_char999(s.d) + "_" + s.condition + trimmed(profiles::get_k_superlatticec(k));
    return n;
}

// The sweep eigenvalue file of a state set: one file for every step.
std::string sweep_file_name(const std::string& kind, const names& n) {
    // The step part is left out on purpose: with it, each step would open a file of its own
    // instead of adding a line.
    return directoryfileexist::file_label(kind) + "_ev" + std::string(grid_sources::dimensionc()) + "_" +
           n.tag_band + n.set;
}

// The list starts at eigenvalue 1 and not at lo, so that element i - 1 is eigenvalue i, as
// writeeigenvaluestofile expects. It is empty when the table lacks this degeneracy index or K
// vector.
std::vector<double> eigenvalues_of(const state_set& s, int k) {
    std::vector<double> v;
    const auto& e = s.states->eigenvaluesv;
    if (!e.allocated() || s.d > e.extent(2) || k > e.extent(3)) return v;
    // A table shorter than hi gives a short list, on which writeeigenvaluestofile then stops the
    // run for a range that is not empty.
    const int n = std::min(s.hi, e.extent(1));
    v.reserve(u(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        v.push_back(e(i, s.d, k));
    return v;
}

// One line more of the sweep eigenvalue file: the sweep variable and the
// eigenvalues lo .. hi; step 0 starts the file anew.
void sweep_line(const std::string& filename, int step, double value, std::span<const double> evs) {
    if (system_specific_module::debuglevel > 99)
        out::print({"IRECL = ", 64 * (static_cast<int>(evs.size()) + 1)});
    directoryfileexist::fileexistwrite(filename);
    // Only step 0 truncates; any other step appends to whatever the file already holds, so lines
    // follow the order of the calls.
    result_stream f(directoryfileexist::native_path(filename),
                    step == 0 ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
    if (!f) stop("Error ev_and_ef_out_sg: cannot open the file '" + filename + "'.");
    exponent_fields::record rec(14, 1000);
    rec.add(value);
    for (double e : evs)
        rec.add(e);
    f << rec.finished();
}

} // namespace

void writeeigenvaluestofile(std::string_view filename, int first, int last, std::span<const double> values) {
    const std::string name = trimmed(filename);
    // An empty range passes and leaves a file with the header alone. Otherwise first has to be at
    // least 1, which also makes last positive before its cast, and the test comes before the file
    // is opened.
    if (first <= last && (first < 1 || static_cast<std::size_t>(last) > values.size()))
        stop("Error writeeigenvaluestofile: eigenvalues " + std::to_string(first) + " to " +
             std::to_string(last) + " asked for, " + std::to_string(values.size()) + " given.");
    field_text::text_file f(name, "writeeigenvaluestofile");
    f.line("num_ev   eigenvalue[eV]");
    for (int i = first; i <= last; ++i) {
        // The number takes 5 characters and the eigenvalue 22, so each line is 27 characters long.
        f.put(fortran_format::format_i(i, 5));
        f.line(fortran_format::format_en(at1(values, i), 22, 12));
    }
    f.close();
}

void mass_tensor_out(std::string_view chargeC, int band, int qc, int sg, int d, std::string_view directory) {
    const auto& points = gitter::map_qr_halvardv(qc);
    const int n = points.number_of_points;
    // Unlike carrier_of, this routine can be called from outside with any carrier, so it tests
    // both names and stops on others.
    carrier c;
    if (chargeC == "el")
        c = {1, "cb"};
    else if (chargeC == "hl")
        c = {2, "vb"};
    else
        stop("Error mass_tensor_out: chargeC ill-defined.");
    const auto& eq =
        quantum_models::def_quantum_modelsm.at(u(qc - 1)).sg_chargeV[u(c.index - 1)].sg.at(u(sg - 1));
    // The tensor is indexed by degeneracy, cluster point, row and column. The second index is the
    // position i within the cluster and not the grid point number that halvard_grid_points
    // returns.
    const auto& tensor = eq.imass_tensorm;
    const std::string dim(grid_sources::dimensionc());
    const std::string base = "mass_tensor" + dim + "_" + c.tag + zp::int_to_char999(band) + "_qc" +
                             zp::int_to_char999(qc) + "_sg" + zp::int_to_char999(sg) + "_deg" +
                             zp::int_to_char999(d);

    if (dim == "1D") {
        const std::string name = directoryfileexist::join_path(directory, base + ".dat");
        directoryfileexist::fileexistwrite(name);
        field_text::text_file f(name, "mass_tensor_out");
        f.line("  position           (1/m)_xx         (1/m)_yy         (1/m)_zz         (1/m)_xy         "
               "(1/m)_xz         (1/m)_yz");
        // Seven fields, the position and six components, fill exactly one line for each point.
        exponent_fields::record rec(16, 7);
        for (int i = 1; i <= n; ++i) {
            const int p = points.halvard_grid_points(i);
            rec.clear();
            rec.add(input_block_one::material_coordinates(p)[0]);
            // The order of the pairs has to match the header above. Only the upper triangle is
            // written, as the inverse-mass tensor is symmetric.
            for (const auto& [r, col] : {std::pair{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}})
                rec.add(tensor(d, i, r, col));
            f.put(rec.finished());
        }
        f.close();
        return;
    }

    // Six fields on the material grid, 0 outside the cluster, shown in the
    // box around the cluster.
    struct component {
        int r, col;
        const char *label, *suffix;
    };
    // Same component order as the columns of the 1D file; the suffix keeps the six file names
    // apart.
    static constexpr component components[] = {{1, 1, "imass_xx", "_im_xx"}, {2, 2, "imass_yy", "_im_yy"},
                                               {3, 3, "imass_zz", "_im_zz"}, {1, 2, "imass_xy", "_im_xy"},
                                               {1, 3, "imass_xz", "_im_xz"}, {2, 3, "imass_yz", "_im_yz"}};
    const auto box = quantumregionsetup::getquregionboundaries(qc);
    out_avs::limits range{box[0], box[1], box[2], box[3], box[4], box[5]};
    // One buffer over the whole material grid serves all six components in turn. Grid point
    // numbers count from 1, so point 1 lands in field[0].
    std::vector<double> field(u(define_geometry::n_material_points));
    for (const component& m : components) {
        std::fill(field.begin(), field.end(), 0.0);
        for (int i = 1; i <= n; ++i)
            field[u(points.halvard_grid_points(i) - 1)] = tensor(d, i, m.r, m.col);
        out_avs::writematerialgridvectoravs(field, m.label, base + m.suffix, directory, range);
    }
}

void ev_and_ef_out_sg(std::string_view chargeC, int band, int first, int last, std::string_view directory,
                      double scale, std::optional<int> index) {
    // Without a model store the routine leaves before the band check, so even an invalid band or
    // carrier passes silently.
    if (quantum_models::def_quantum_modelsm.empty()) return;
    // Has to precede carrier_of, since this call stops the run for an unknown carrier that would
    // otherwise be taken as holes.
    const std::string name = band_name_of(chargeC, band);
    const carrier c = carrier_of(chargeC);
    const std::string dim(grid_sources::dimensionc());
    const bool one_d = grid_sources::dim() == 1;

    const auto visit = [&](const state_set& s) {
        for (int k = 1; k <= s.num_k(); ++k) {
            const auto kv = s.k_vector(k);
            // A K vector that the superlattice control does not select gets no files and no sweep
            // line.
            if (!superlattice::sl_calceigenstatesl(kv[0], kv[1], kv[2])) continue;
            const names n = names_of(c, band, s, k, index);
            // The step is part of this name, so every step keeps its own eigenvalue list next to
            // the common sweep file.
            const std::string ev_file = directoryfileexist::join_path(
                directory, "ev" + dim + "_" + n.tag_band + n.step + n.set + ".dat");
            if (one_d) {
                // In 1D one call covers the whole range lo to hi; for an empty range it returns
                // without writing.
                multi_sg_1b_1d(chargeC, s.qc, s.sg, s.d, s.lo, s.hi, k,
                               directoryfileexist::join_path(directory, n.tag_band + n.step + n.set), scale,
                               co::shiftwavefunctionbyeigenvalue_sgl, !co::sg_ev_onlyl);
                if (co::kp_dos_outl)
                    outputlocaldos(chargeC, s.qc, s.sg, s.d, "LocalDOS_" + n.tag_band + n.step + n.set,
                                   directory);
            }
            const auto evs = eigenvalues_of(s, k);
            writeeigenvaluestofile(ev_file, s.lo, s.hi, evs);
            // In 2D and 3D each state is a call of its own, and sg_ev_onlyl drops them all. In 1D
            // the same switch only removes the wave-function columns.
            if (!one_d && !co::sg_ev_onlyl)
                for (int ev = s.lo; ev <= s.hi; ++ev)
                    eigenfunctions_sg(chargeC, band, s.qc, s.sg, s.d, ev, k, directory, scale,
                                      co::shiftwavefunctionbyeigenvalue_sgl, index);
            // Everything below belongs to a sweep; a plain run goes on to the next K vector here.
            if (!index || !sweeps::anysweepactivel()) continue;
            std::string kind;
            double value = 0;
            int steps = 0;
            bool active = false;
            sweeps::getsweepinfo(kind, value, steps, active);
            if (!active) continue;
            const std::string sweep_file =
                directoryfileexist::join_path(directory, sweep_file_name(kind, n) + ".dat");
            const std::span<const double> all(evs);
            // Cuts the list to lo to hi: 3 to 5 becomes subspan(2, 3). This cannot run past the
            // end, because writeeigenvaluestofile has already stopped on a list shorter than hi.
            // An empty range writes a line with the sweep value alone.
            sweep_line(sweep_file, *index, value,
                       s.lo <= s.hi ? all.subspan(u(s.lo - 1), u(s.hi - s.lo + 1)) : all.first(0));
            // Comes after sweep_line, so the line of this step is already in the sweep file when
            // the densities of states are made.
            if (co::kp_dos_outl)
                outputdos_sweep(directory, sweep_file_name(kind, n), *index, chargeC, s.qc, s.sg, s.d, s.lo,
                                s.hi);
        }
    };
    // The dispersion spans all K vectors and the mass tensor depends on none, so both are written
    // once after the K loop.
    const auto after_degeneracy = [&](const state_set& s) {
        out_routines::write_dispersion_sl(s.qc, chargeC, "sg", s.lo, s.hi, 1, s.sg, s.d, directory, index);
        if (co::effective_mass_tensor_outl) mass_tensor_out(chargeC, band, s.qc, s.sg, s.d, directory);
    };
    // A cluster that is not single-band ends the output without the closing message, although
    // files of earlier clusters may exist.
    if (!walk_band(chargeC, band, first, last, name, visit, after_degeneracy)) return;
    out::write("(A,A2,A,A)", {" Output of ", chargeC, " eigenvalues and wavefunctions done: band = ", name});
}

void ev_and_ef_out_pp(std::string_view chargeC, int band, int first, int last, std::string_view directory,
                      double /*scale*/, std::optional<int> index) {
    if (quantum_models::def_quantum_modelsm.empty()) return;
    const std::string name = band_name_of(chargeC, band);
    const carrier c = carrier_of(chargeC);
    const auto visit = [&](const state_set& s) {
        for (int k = 1; k <= s.num_k(); ++k) {
            // None of these conditions depends on k or on the state set; when one fails, the walk
            // does nothing except give its own messages.
            if (!co::kp_dos_outl || !index || !sweeps::anysweepactivel()) continue;
            std::string kind;
            double value = 0;
            int steps = 0;
            bool active = false;
            sweeps::getsweepinfo(kind, value, steps, active);
            const names n = names_of(c, band, s, k, index);
            // The index decides only whether this point is reached, as the sweep file name carries
            // no step. The count passed on is the one getsweepinfo filled in, whereas
            // ev_and_ef_out_sg passes its index.
            outputdos_sweep(directory, sweep_file_name(kind, n), steps, chargeC, s.qc, s.sg, s.d, s.lo, s.hi);
        }
    };
    walk_band(chargeC, band, first, last, name, visit);
}

} // namespace sq3::out_routines
