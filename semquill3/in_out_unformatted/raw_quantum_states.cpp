// The raw files of the quantum states: the k.p state file, the spinor file
// of three-dimensional k.p states and the single-band state file. The
// readers overwrite the current states in place, so everything the file
// says about counts and table sizes is compared with the current store
// before it is used. Two k.p tables take their shape from the file: the
// k-point map of a quantum well, which only a solve of the states makes,
// and the tables that the optics of a well solve again (see
// optics_solve_the_states_again).
#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "in_out_unformatted/save_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace sq3 {

namespace {

namespace qs = quantum_solutions;
namespace qm = quantum_models;
namespace sd = save_data;
using raw_records::record_reader;
using raw_records::record_writer;

const char* const carrier_names[2] = {"el", "hl"};

std::vector<int> kp_clusters() {
    std::vector<int> q;
    for (int c = 1; c <= gitter::num_qr_regions; ++c)
        if (mod_setup_kp_parameters::check_if_any_kp(c) == 1) q.push_back(c);
    return q;
}

// The clusters holding k.p states and the name of their state file in
// directory (index appended when given), reported after lead; no clusters
// means no file and no report.
struct kp_file {
    std::vector<int> clusters;
    std::string name;
};
kp_file kp_state_file(std::string_view lead, std::string_view directory, std::optional<int> index) {
    kp_file f{kp_clusters(), {}};
    if (f.clusters.empty()) return f;
    f.name = sd::raw_filename(directory, sd::kp_states_filec, index);
    out::write("(A,A)", {lead, f.name});
    return f;
}

// The k.p blocks of the state file in their order: clusters ascending,
// electrons before holes in each.
template <class Visit> void for_each_kp_block(const std::vector<int>& clusters, Visit&& visit) {
    for (int q : clusters)
        for (int c = 1; c <= 2; ++c)
            visit(c, q);
}

std::string trimmed(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return std::string(e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1));
}

template <class T, int R> std::uint64_t bytes_of(const farray<T, R>& t) {
    return sizeof(T) * static_cast<std::uint64_t>(t.size());
}

// Which of the dimension-dependent records a k.p block holds.
bool dim_1d() {
    return trimmed(dimension::dimensionc) == "1D";
}
bool dim_1d_or_2d() {
    return dim_1d() || trimmed(dimension::dimensionc) == "2D";
}

// The state of carrier c in cluster q, or nullptr when the carrier's list
// does not exist.
qs::kp_solution* kp_state_of(int c, int q) {
    auto& list = qs::kpchargev[static_cast<std::size_t>(c - 1)].qcv;
    if (static_cast<int>(list.size()) < q) return nullptr;
    return &list[static_cast<std::size_t>(q - 1)];
}

// --- k.p state file ---

void write_kp_block(record_writer& w, const qs::kp_solution* s) {
    w.logical_record(s != nullptr);
    if (!s) return;
    w.logical_record(s->eigenvaluesv.allocated());
    if (!s->eigenvaluesv.allocated()) return;
    w.int_record(s->num_max_ev);
    w.int_record(s->num_bc_sets);
    w.real_record(s->e_separate);
    w.real_record(s->e_separate2);
    w.text_record(s->separationmodelc, 10);
    w.begin(9);
    for (const std::string& b : s->boundarycv)
        w.put_text(b, 3);
    w.end();
    w.text_record(s->kind_kpc, 3);
    w.real_record(s->mult_num_ev_arnoldi);
    if (dim_1d_or_2d()) {
        w.int_record(s->num_kpar);
        w.text_record(s->int_methodc, 2);
        w.text_record(s->k_range_det_method, 24);
        w.real_record(s->k_max);
    }
    if (dim_1d()) {
        w.begin(bytes_of(s->k_yv) + bytes_of(s->k_zv) + bytes_of(s->weightv));
        w.put_reals(s->k_yv.flat());
        w.put_reals(s->k_zv.flat());
        w.put_reals(s->weightv.flat());
        w.end();
        if (superlattice::superlatticel()) {
            w.logical_record(s->k_xv.allocated());
            if (s->k_xv.allocated()) {
                w.begin(bytes_of(s->k_xv) + bytes_of(s->k_sl_weightv));
                w.put_reals(s->k_xv.flat());
                w.put_reals(s->k_sl_weightv.flat());
                w.end();
            }
        }
        for (int n : {s->num_K_x, s->num_K_y, s->num_K_z})
            w.int_record(n);
        w.int_record(s->k_xy_map_complete);
        w.int_record(s->isymmetry);
        w.int_record(s->bz_symmetry_case);
        w.int_record(s->num_kpar_side1);
        w.int_record(s->num_kpar_side2);
        w.begin(bytes_of(s->k_xy_im));
        w.put_ints(s->k_xy_im.flat());
        w.end();
        w.int_record(s->num_wedges);
        w.real_record(s->range_k);
    } else if (dim_1d_or_2d()) {
        w.begin(bytes_of(s->k_zv) + bytes_of(s->weightv));
        w.put_reals(s->k_zv.flat());
        w.put_reals(s->weightv.flat());
        w.end();
    }
    w.logical_record(s->spinorm.allocated());
    if (!s->spinorm.allocated()) return;
    w.begin(bytes_of(s->eigenvaluesv));
    w.put_reals(s->eigenvaluesv.flat());
    w.end();
    w.begin(bytes_of(s->spinorm));
    w.put_complexes(s->spinorm.flat());
    w.end();
}

// The optics of a quantum well solve the states of their cluster again on
// their own sampling and keep them in the cluster's tables, with a count of
// eigenvalues of their own; these are the tables a run writes at its output.
// A run that solves the eigenstates once and then its optics (flow-scheme
// 3) takes no state of that cluster before its optics solve them again, so
// its read-back takes the stored count there; elsewhere the count must be
// this run's.
bool optics_solve_the_states_again(int q) {
    return dim_1d() && control_optics::calculateopticsl && q == control_optics::num_quantum_cluster &&
           flow_control::control_scheme == 3;
}

class kp_block_reader {
  public:
    kp_block_reader(record_reader& r, int c, int q) : r_(r), c_(c), q_(q) {}

    void read() {
        if (!r_.logical_record(what("presence of the list of states"))) return;
        qs::kp_solution* s = kp_state_of(c_, q_);
        if (!s) fail("the file holds k.p states that do not exist in this run");
        if (!r_.logical_record(what("presence of the eigenvalues"))) return;
        if (!s->eigenvaluesv.allocated()) fail("the file holds eigenvalues, this run has no table for them");
        s->num_max_ev = r_.int_record(what("number of eigenvalues"));
        const bool optics_count = optics_solve_the_states_again(q_);
        if (optics_count && s->num_max_ev < 0)
            fail("the stored number of eigenvalues " + std::to_string(s->num_max_ev) + " is negative");
        if (!optics_count) same("number of eigenvalues", s->num_max_ev, s->eigenvaluesv.extent(1));
        s->num_bc_sets = r_.int_record(what("number of boundary variants"));
        same("number of boundary variants", s->num_bc_sets, s->eigenvaluesv.extent(2));
        s->e_separate = r_.real_record(what("energy limit"));
        s->e_separate2 = r_.real_record(what("energy limit of the input"));
        s->separationmodelc = r_.text_record(what("separation model"), 10);
        r_.begin(what("boundary conditions"), 9);
        for (std::string& b : s->boundarycv)
            b = r_.get_text(3);
        r_.end();
        s->kind_kpc = r_.text_record(what("k.p model"), 3);
        s->mult_num_ev_arnoldi = r_.real_record(what("boundary value"));
        if (dim_1d_or_2d()) {
            s->num_kpar = r_.int_record(what("number of k-parallel points"));
            if (s->weightv.allocated())
                same("number of k-parallel points", s->num_kpar, static_cast<int>(s->weightv.size()));
            s->int_methodc = r_.text_record(what("k-parallel integration method"), 2);
            s->k_range_det_method = r_.text_record(what("k-range method"), 24);
            s->k_max = r_.real_record(what("k-range value"));
        }
        if (dim_1d()) {
            r_.begin(what("k-parallel points and weights"),
                     bytes_of(s->k_yv) + bytes_of(s->k_zv) + bytes_of(s->weightv));
            r_.get_reals(s->k_yv.flat());
            r_.get_reals(s->k_zv.flat());
            r_.get_reals(s->weightv.flat());
            r_.end();
            if (superlattice::superlatticel() &&
                r_.logical_record(what("presence of the superlattice tables"))) {
                if (!s->k_xv.allocated()) fail("the file holds superlattice tables, this run has none");
                r_.begin(what("superlattice tables"), bytes_of(s->k_xv) + bytes_of(s->k_sl_weightv));
                r_.get_reals(s->k_xv.flat());
                r_.get_reals(s->k_sl_weightv.flat());
                r_.end();
            }
            for (int* n : {&s->num_K_x, &s->num_K_y, &s->num_K_z})
                *n = r_.int_record(what("number of superlattice K points"));
            s->k_xy_map_complete = r_.int_record(what("k-parallel setting"));
            s->isymmetry = r_.int_record(what("k-parallel sampling setting"));
            s->bz_symmetry_case = r_.int_record(what("Brillouin-zone integration case"));
            s->num_kpar_side1 = r_.int_record(what("half-width of the k grid along x"));
            s->num_kpar_side2 = r_.int_record(what("half-width of the k grid along y"));
            read_k_point_map(*s);
            s->num_wedges = r_.int_record(what("Brillouin-zone setting"));
            s->range_k = r_.real_record(what("closing value"));
        } else if (dim_1d_or_2d()) {
            r_.begin(what("k values and weights"), bytes_of(s->k_zv) + bytes_of(s->weightv));
            r_.get_reals(s->k_zv.flat());
            r_.get_reals(s->weightv.flat());
            r_.end();
        }
        if (dim_1d_or_2d()) s->delta_k = sampling_spacing(*s);
        if (!r_.logical_record(what("presence of the spinors"))) return;
        if (!s->spinorm.allocated()) fail("the file holds spinors, this run has no table for them");
        // The stored count of the optics is the first extent of the
        // eigenvalues and the third of the spinors.
        auto ev = extents_of(s->eigenvaluesv);
        auto sp = extents_of(s->spinorm);
        if (optics_count) at1(ev, 1) = at1(sp, 3) = s->num_max_ev;
        read_table(what("eigenvalues"), s->eigenvaluesv, ev, [&](auto v) { r_.get_reals(v); });
        read_table(what("spinors"), s->spinorm, sp, [&](auto v) { r_.get_complexes(v); });
    }

  private:
    template <class T, int R> static std::array<int, R> extents_of(const farray<T, R>& t) {
        std::array<int, R> e{};
        for (int d = 1; d <= R; ++d)
            at1(e, d) = t.extent(d);
        return e;
    }
    // Reads the record of a table of the given extents, which it takes
    // when it has others; the record is checked before the table grows.
    template <class T, int R, class Get>
    void read_table(const std::string& item, farray<T, R>& t, const std::array<int, std::size_t{R}>& e,
                    Get&& get) {
        std::uint64_t elements = 1;
        for (int n : e)
            elements *= static_cast<std::uint64_t>(n);
        r_.begin(item, sizeof(T) * elements);
        if (!t.has_extents(e)) t.allocate(e);
        get(t.flat());
        r_.end();
    }
    // The map of the k-parallel points over the grid of the half-widths
    // just read. Only the sampling of a run that solves the states makes
    // this table, so a run that reads its states back takes the shape from
    // the stored half-widths; the record must hold that grid.
    void read_k_point_map(qs::kp_solution& s) {
        for (int side : {s.num_kpar_side1, s.num_kpar_side2})
            if (side < 0)
                fail("the stored half-width " + std::to_string(side) + " of the k grid is negative");
        const auto width = [](int side) { return 2 * static_cast<std::uint64_t>(side) + 1; };
        const std::uint64_t cells = width(s.num_kpar_side1) * width(s.num_kpar_side2);
        if (cells > std::numeric_limits<std::int32_t>::max() / sizeof(std::int32_t))
            fail("the stored half-widths " + std::to_string(s.num_kpar_side1) + " and " +
                 std::to_string(s.num_kpar_side2) + " give a k grid of " + std::to_string(cells) +
                 " points, more than a record holds");
        r_.begin(what("k-point map"), sizeof(std::int32_t) * cells);
        s.k_xy_im.allocate({2 * s.num_kpar_side1 + 1, 2 * s.num_kpar_side2 + 1}, -1);
        r_.get_ints(s.k_xy_im.flat());
        r_.end();
    }
    // The spacing of the stored k-parallel sampling, which the file does not
    // hold: the distance from the zone centre of the sample point one step
    // from it (the sampling puts it at exactly one spacing), 0 for a sample
    // of the zone centre alone. A quantum well takes the point of grid index
    // (1, 0), a wire its second point.
    static double sampling_spacing(const qs::kp_solution& s) {
        if (dim_1d()) {
            if (s.num_kpar_side1 < 1) return 0.0;
            const int p = s.k_xy_im(s.num_kpar_side1 + 2, s.num_kpar_side2 + 1);
            if (p < 1 || p > static_cast<int>(s.k_yv.size()) || p > static_cast<int>(s.k_zv.size()))
                return 0.0;
            return std::max(std::abs(s.k_yv(p)), std::abs(s.k_zv(p)));
        }
        return s.k_zv.size() >= 2 ? std::abs(s.k_zv(2)) : 0.0;
    }
    std::string what(std::string_view item) const {
        return std::string(item) + " of " + carrier_names[c_ - 1] + " in cluster " + std::to_string(q_);
    }
    [[noreturn]] void fail(std::string_view why) const {
        stop("Error read_kp: file '" + r_.path() + "', " + carrier_names[c_ - 1] + " in cluster " +
             std::to_string(q_) + ": " + std::string(why) + ".");
    }
    void same(std::string_view item, int stored, int current) const {
        if (stored != current)
            fail("the stored " + std::string(item) + " " + std::to_string(stored) + " differs from " +
                 std::to_string(current) + " of this run");
    }
    record_reader& r_;
    int c_, q_;
};

} // namespace

namespace save_data_unformatted {

void save_kp(std::string_view directory, std::optional<int> index) {
    const kp_file f = kp_state_file(" Writing k.p data to file: ", directory, index);
    if (f.clusters.empty()) return;
    directoryfileexist::fileexistwrite(f.name);
    record_writer w(f.name, "save_kp");
    for_each_kp_block(f.clusters, [&](int c, int q) { write_kp_block(w, kp_state_of(c, q)); });
    w.close();
}

void save_raw_kp_states(std::string_view directory, std::optional<int> index) {
    std::string name = directoryfileexist::join_path(directory, "raw_kp_spinor");
    if (index) name += "_ind" + zero_padded_integer::int_to_char999(*index);
    name += ".raw";
    if (name.size() > directoryfileexist::path_length) name.resize(directoryfileexist::path_length);
    raw_kp_out3d(name);
}

void raw_kp_out3d(std::string_view filename) {
    const std::vector<int> clusters = kp_clusters();
    if (clusters.empty()) return;
    directoryfileexist::fileexistwrite(filename);
    record_writer w(filename, "raw_kp_out3D");
    for (int q : clusters) {
        const int np = gitter::dim_qrv(q);
        w.int_record(np);
        w.reals_record(gitter::qcv(q).norm_sgv.flat());
        for (int c = 1; c <= 2; ++c) {
            const qs::kp_solution* s = kp_state_of(c, q);
            if (!s) stop("Error raw_kp_out3D: kpChargeV not associated.");
            if (!s->eigenvaluesv.allocated() || !s->spinorm.allocated() || s->spinorm.extent(2) != np ||
                s->spinorm.extent(3) < s->num_max_ev || s->eigenvaluesv.extent(1) < s->num_max_ev)
                stop("Error raw_kp_out3D: the spinors of " + std::string(carrier_names[c - 1]) +
                     " in cluster " + std::to_string(q) + " do not match its " + std::to_string(np) +
                     " grid points and " + std::to_string(s->num_max_ev) + " eigenvalues.");
            w.int_record(s->num_max_ev);
            w.int_record(s->num_bc_sets);
            const int ncomp = s->spinorm.extent(1);
            const std::size_t per_ev =
                static_cast<std::size_t>(ncomp) * static_cast<std::size_t>(s->spinorm.extent(2));
            for (int e = 1; e <= s->num_max_ev; ++e)
                w.real_record(s->eigenvaluesv.flat()[static_cast<std::size_t>(e - 1)]);
            for (int e = 1; e <= s->num_max_ev; ++e)
                for (int p = 1; p <= np; ++p) {
                    const std::size_t first =
                        static_cast<std::size_t>(e - 1) * per_ev +
                        static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(ncomp);
                    w.begin(16 * static_cast<std::uint64_t>(ncomp));
                    w.put_complexes(s->spinorm.flat().subspan(first, static_cast<std::size_t>(ncomp)));
                    w.end();
                }
            w.real_record(s->e_separate);
            w.real_record(s->e_separate2);
            w.text_record(s->separationmodelc, 10);
            w.begin(9);
            for (const std::string& b : s->boundarycv)
                w.put_text(b, 3);
            w.end();
            w.text_record(s->kind_kpc, 3);
            w.real_record(s->mult_num_ev_arnoldi);
        }
    }
    w.close();
}

} // namespace save_data_unformatted

namespace read_in_unformatted {

void read_kp(std::string_view directory, std::optional<int> index) {
    const kp_file f = kp_state_file(" Read k.p data from file: ", directory, index);
    if (f.clusters.empty()) return;
    directoryfileexist::fileexistread(f.name);
    record_reader r(f.name, "read_kp");
    for_each_kp_block(f.clusters, [&](int c, int q) { kp_block_reader(r, c, q).read(); });
}

} // namespace read_in_unformatted

// --- single-band state file ---

namespace {

std::string sg_filename() {
    return trimmed(sd::sg_filec) + trimmed(dimension::dimensionc) + ".raw";
}

// The states of the equations of carrier c in cluster q, or nullptr when
// the carrier's list of clusters does not reach q.
qs::sg_diff_energy* sg_cluster_of(int c, int q) {
    auto& list = qs::sgchargev[static_cast<std::size_t>(c - 1)].qcv;
    if (static_cast<int>(list.size()) < q) return nullptr;
    return &list[static_cast<std::size_t>(q - 1)];
}

int num_sg(int c, int q) {
    if (q > static_cast<int>(qm::def_quantum_modelsm.size())) return 0;
    return qm::def_quantum_modelsm[static_cast<std::size_t>(q - 1)]
        .sg_chargeV[static_cast<std::size_t>(c - 1)]
        .num_sg;
}

// Whether the wave-function table of the state holds np grid points and
// the eigenvalue, degeneracy and K extents of its eigenvalue table (the
// complex table may keep one K slot only).
bool wave_functions_fit(const qs::sg_solution& s, int np, bool complex) {
    const auto fits = [&](const auto& psi) {
        return psi.allocated() && psi.extent(1) == np && psi.extent(2) == s.eigenvaluesv.extent(1) &&
               psi.extent(3) == s.eigenvaluesv.extent(2) &&
               (psi.extent(4) == s.eigenvaluesv.extent(3) || (complex && psi.extent(4) == 1));
    };
    return s.eigenvaluesv.allocated() && (complex ? fits(s.psi_complexm) : fits(s.psi_realm));
}

// Visits, in file order, eigenvalue (n, m, l) and its wave function slot:
// the K slot is l, or 1 when the complex table keeps one K vector only, so
// every K vector of such a table carries the one stored wave function.
template <class Visit> void for_each_state(const qs::sg_solution& s, bool complex, Visit&& visit) {
    const int ne = s.eigenvaluesv.extent(1), nb = s.eigenvaluesv.extent(2), nc = s.eigenvaluesv.extent(3);
    const int kslots = complex ? s.psi_complexm.extent(4) : s.psi_realm.extent(4);
    for (int l = 1; l <= nc; ++l)
        for (int m = 1; m <= nb; ++m)
            for (int n = 1; n <= ne; ++n)
                visit(n, m, l, l <= kslots ? l : 1);
}

} // namespace

namespace save_data_unformatted {

void save_schroedinger() {
    const std::string name = sg_filename();
    record_writer w(name, "save_schroedinger");
    for (int c = 1; c <= 2; ++c)
        for (int q = 1; q <= gitter::num_qr_regions; ++q) {
            const int n = num_sg(c, q);
            w.int_record(n);
            const qs::sg_diff_energy* cl = sg_cluster_of(c, q);
            const std::string where = std::string(carrier_names[c - 1]) + " in cluster " + std::to_string(q);
            if (n > 0 && (!cl || static_cast<int>(cl->sgv.size()) < n))
                stop("Error save_schroedinger: single-band states of " + where + " do not exist.");
            const int np = gitter::dim_qrv(q);
            for (int e = 0; e < n; ++e) {
                const qs::sg_solution& s = cl->sgv[static_cast<std::size_t>(e)];
                const bool complex = qm::psi_complexl();
                if (!wave_functions_fit(s, np, complex))
                    stop("Error save_schroedinger: the states of equation " + std::to_string(e + 1) + " of " +
                         where + " do not match its " + std::to_string(np) + " grid points.");
                w.begin(4 * 3 + 16 + 10 + 4);
                w.put_int(s.eigenvaluesv.extent(1));
                w.put_int(s.eigenvaluesv.extent(2));
                w.put_int(np);
                w.put_real(s.energy_max);
                w.put_real(s.energy_max_input);
                w.put_text(s.separationmodelc, 10);
                w.put_int(s.eigenvaluesv.extent(3));
                w.end();
                w.logical_record(complex);
                for_each_state(s, complex, [&](int ie, int m, int l, int slot) {
                    w.real_record(s.eigenvaluesv(ie, m, l));
                    for (int i = 1; i <= np; ++i) {
                        if (qm::psi_complexl()) {
                            w.begin(16);
                            w.put_complex(s.psi_complexm(i, ie, m, slot));
                            w.end();
                        } else {
                            w.real_record(s.psi_realm(i, ie, m, slot));
                        }
                    }
                });
            }
        }
    w.close();
}

} // namespace save_data_unformatted

namespace read_in_unformatted {

void read_schroedinger() {
    const std::string name = sg_filename();
    directoryfileexist::fileexistread(name);
    record_reader r(name, "read_schroedinger");
    for (int c = 1; c <= 2; ++c)
        for (int q = 1; q <= gitter::num_qr_regions; ++q) {
            const std::string where = std::string(carrier_names[c - 1]) + " in cluster " + std::to_string(q);
            const auto fail = [&](const std::string& why) {
                stop("Error read_schroedinger: file '" + r.path() + "', " + where + ": " + why + ".");
            };
            const int n = r.int_record("number of single-band equations of " + where);
            qs::sg_diff_energy* cl = sg_cluster_of(c, q);
            const int current = cl ? static_cast<int>(cl->sgv.size()) : 0;
            if (n != current)
                fail("the stored number of equations " + std::to_string(n) + " differs from " +
                     std::to_string(current) + " of this run");
            const int np = gitter::dim_qrv(q);
            for (int e = 0; e < n; ++e) {
                qs::sg_solution& s = cl->sgv[static_cast<std::size_t>(e)];
                r.begin("extents of equation " + std::to_string(e + 1) + " of " + where, 4 * 3 + 16 + 10 + 4);
                const int ne = r.get_int(), nb = r.get_int(), stored_np = r.get_int();
                const double limit = r.get_real(), limit_input = r.get_real();
                const std::string model = r.get_text(10);
                const int nc = r.get_int();
                r.end();
                if (ne != s.eigenvaluesv.extent(1) || nb != s.eigenvaluesv.extent(2) ||
                    nc != s.eigenvaluesv.extent(3) || stored_np != np)
                    fail("the stored extents " + std::to_string(ne) + ", " + std::to_string(nb) + ", " +
                         std::to_string(nc) + " and " + std::to_string(stored_np) +
                         " grid points differ from those of this run");
                if (r.logical_record("complex flag of " + where) != qm::psi_complexl())
                    stop("Error read_schroedinger: Psi_complexL() inconsistent.");
                const bool complex = qm::psi_complexl();
                if (!wave_functions_fit(s, np, complex))
                    fail("the wave-function table of equation " + std::to_string(e + 1) +
                         " does not match the stored extents");
                s.num_ev = ne;
                s.num_deg = nb;
                s.num_k_sl = nc;
                s.energy_max = limit;
                s.energy_max_input = limit_input;
                s.separationmodelc = model;
                for_each_state(s, complex, [&](int ie, int m, int l, int slot) {
                    s.eigenvaluesv(ie, m, l) = r.real_record("eigenvalue of " + where);
                    for (int i = 1; i <= np; ++i) {
                        if (complex) {
                            r.begin("wave function of " + where, 16);
                            s.psi_complexm(i, ie, m, slot) = r.get_complex();
                            r.end();
                        } else {
                            s.psi_realm(i, ie, m, slot) = r.real_record("wave function of " + where);
                        }
                    }
                });
            }
        }
}

} // namespace read_in_unformatted

} // namespace sq3
