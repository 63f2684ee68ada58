/*
 * Moves densities and potentials between quantum cluster 1 and the full grid, reads the stored
 * states, and builds the records of the result files. The address list from cluster1_points drives
 * scatter and gather, and carrier_potential chains a scatter with a Poisson solve. States are
 * meant to be fetched through sg_store or kp_store first, because add_sg_state and copy_kp_state
 * do not check the state number. One piece of state outlives a call: the screening last added to
 * the potential. Within an output step it is taken back before new screening is recorded, and
 * begin_output_step opens the next step.
 */
#include "profiles/exciton_pair.hpp"

#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::out_routines3d::exciton_pair {

namespace qm = quantum_models;
namespace qs = quantum_solutions;
namespace ff = fortran_format;

namespace {

// The potential the screening of the current output step added to phiv.
std::vector<double> added_phiv;

// Forgets the record without subtracting it from phiv.
void reset() {
    added_phiv.clear();
}
const run_state::registrar registered{reset};

// Anything outside the table reads as an empty name, which matches no model, so a missing band
// makes a rule fail instead of reading out of bounds.
std::string model_at(const array2<std::string>& kinds, int i, int b) {
    if (!kinds.allocated() || i < 1 || b < 1 || i > kinds.extent(1) || b > kinds.extent(2)) return {};
    return std::string(fortran_text::trim(kinds(i, b)));
}

// One material with another model is enough to fail. A cluster with num_mat_qc of 0 passes for any
// model.
bool every_material(const qm::quantum_reg_info& rec, const array2<std::string>& kinds, int b,
                    std::string_view model) {
    for (int i = 1; i <= rec.num_mat_qc; ++i)
        if (model_at(kinds, i, b) != model) return false;
    return true;
}

bool hole_bands_1_to_3(const qm::quantum_reg_info& rec, std::string_view model) {
    for (int b = 1; b <= 3; ++b)
        if (!every_material(rec, rec.treat_hlc, b, model)) return false;
    return true;
}

const char* carrier_name(int carrier) {
    return carrier == 1 ? "electron" : "hole";
}

// Must not return: sg_store and kp_store go on to dereference the solution they have just found
// missing or short.
[[noreturn]] void too_few(std::string_view routine, int carrier, int states, int stored,
                          const std::string& where) {
    out::line(std::string("Error ") + std::string(routine) + ": " + carrier_name(carrier) + " state " +
              std::to_string(states) + " is needed, but quantum cluster 1 holds " + std::to_string(stored) +
              " " + carrier_name(carrier) + " states " + where + ".");
    stop();
}

} // namespace

// Walks the grid addresses upwards and keeps those that map to a point of cluster 1, so address
// and local stay the same length and in step. Without a quantum region n is 0 and both lists are
// empty.
cluster_points cluster1_points() {
    cluster_points c;
    c.n = gitter::num_qr_regions >= 1 && gitter::dim_qrv.allocated() ? gitter::dim_qrv(1) : 0;
    c.address.reserve(static_cast<std::size_t>(c.n));
    c.local.reserve(static_cast<std::size_t>(c.n));
    for (int a = 1; a <= gitter::lengvecv; ++a) {
        const auto q = structure_functions::get_numqc_iqc_from_adr(a);
        if (q[0] == 1 && q[1] >= 1 && q[1] <= c.n) {
            c.address.push_back(a);
            c.local.push_back(q[1]);
        }
    }
    return c;
}

// Clears the grid before writing, so charge from an earlier call does not linger outside the
// cluster. If two addresses share a local point, both receive its value.
void scatter(const cluster_points& c, std::span<const double> local, double factor, std::span<double> grid) {
    std::fill(grid.begin(), grid.end(), 0.0);
    for (std::size_t p = 0; p < c.address.size(); ++p)
        at1(grid, c.address[p]) = factor * at1(local, c.local[p]);
}

// Points without an address keep what local held before. If two addresses share a point, the
// higher address wins.
void gather(const cluster_points& c, std::span<const double> grid, std::span<double> local) {
    for (std::size_t p = 0; p < c.address.size(); ++p)
        at1(local, c.local[p]) = at1(grid, c.address[p]);
}

// Stops at the shortest of the three spans. A point with density 2e30, weight 0.25 and potential
// 0.1 V contributes 2e30 * 0.25 * 0.1 / 1e30 = 0.05.
double expectation(std::span<const double> density, std::span<const double> pot, std::span<const double> w) {
    const int n = static_cast<int>(std::min({density.size(), pot.size(), w.size()}));
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += at1(density, i) * at1(w, i) * at1(pot, i) / density_scale;
    return sum;
}

// The charge is taken as a magnitude, so sign alone decides the polarity. phi is cleared so that
// the solver is not handed the potential of another carrier. rhov and phi are the caller's work
// arrays and are overwritten.
void carrier_potential(const cluster_points& c, std::span<const double> density, double sign,
                       std::span<double> rhov, std::span<double> phi) {
    scatter(c, density, sign * std::abs(mod_physical_constants::electron_charge), rhov);
    std::fill(phi.begin(), phi.end(), 0.0);
    mod_dft_linear_poisson3d::dft_linear_poisson3d(phi, "rh", rhov);
}

// Looks at band 1 of the electrons, and at band 1 of the holes for single-band but bands 1 to 3
// for k.p. Electrons "sg_1b" with holes "kp_6b" in all three bands give "kp_6b"; if one material
// differs, no rule matches.
std::optional<std::string> pair_mode(const qm::quantum_reg_info& rec) {
    if (every_material(rec, rec.treat_elc, 1, "sg_1b") && every_material(rec, rec.treat_hlc, 1, "sg_1b"))
        return "sg_1b";
    if (every_material(rec, rec.treat_elc, 1, "sg_1b") && hole_bands_1_to_3(rec, "kp_6b")) return "kp_6b";
    if (every_material(rec, rec.treat_elc, 1, "kp_8b") && hole_bands_1_to_3(rec, "kp_8b")) return "kp_8b";
    return std::nullopt;
}

void print_mode(std::string_view modec) {
    out::print({"Single-band ('sg_1b'), or 8x8 k.p ('kp_8b'), or single-band for"});
    out::print({"electrons and 6x6 k.p for holes ('kp_6b')? => modeC = ", modec});
}

// Each thing that can be absent (cluster, equation, eigenvalues, wave functions) leaves stored at
// 0, so one comparison covers them all. This needs states >= 1, since a missing equation leaves s
// null. The result refers into the store and is not a copy.
const qs::sg_solution& sg_store(std::string_view routine, int carrier, int sg, int states) {
    const auto& clusters = at1(qs::sgchargev, carrier).qcv;
    int stored = 0;
    const qs::sg_solution* s = nullptr;
    if (!clusters.empty() && sg >= 1 && static_cast<std::size_t>(sg) <= clusters[0].sgv.size()) {
        s = &at1(clusters[0].sgv, sg);
        if (s->eigenvaluesv.allocated()) stored = std::min(s->num_ev, s->eigenvaluesv.extent(1));
        const bool psi = s->psi_complexm.allocated() || s->psi_realm.allocated();
        if (!psi) stored = 0;
    }
    if (states > stored)
        too_few(routine, carrier, states, stored, "of single-band equation " + std::to_string(sg));
    return *s;
}

const qs::kp_solution& kp_store(std::string_view routine, int carrier, int states) {
    const auto& clusters = at1(qs::kpchargev, carrier).qcv;
    int stored = 0;
    // The smallest of the declared count and both array extents limits the states, so a state that
    // passes has an eigenvalue as well as a spinor.
    if (!clusters.empty() && clusters[0].eigenvaluesv.allocated() && clusters[0].spinorm.allocated())
        stored = std::min(
            {clusters[0].num_max_ev, clusters[0].eigenvaluesv.extent(1), clusters[0].spinorm.extent(3)});
    if (states > stored) too_few(routine, carrier, states, stored, "of its k.p model");
    return clusters[0];
}

// Adds to density, so calls for several states build up their sum and the caller has to zero it
// first. psi_copy is overwritten; it must be empty or at least as long as density.
double add_sg_state(const qs::sg_solution& s, int state, std::span<double> psi_copy,
                    std::span<double> density) {
    const int n = static_cast<int>(density.size());
    if (qm::psi_complexl() && s.psi_complexm.allocated()) {
        for (int i = 1; i <= n && i <= s.psi_complexm.extent(1); ++i) {
            const std::complex<double> v = s.psi_complexm(i, state, 1, 1);
            if (!psi_copy.empty()) at1(psi_copy, i) = v.real();
            at1(density, i) += std::norm(v);
        }
    } else {
        for (int i = 1; i <= n && i <= s.psi_realm.extent(1); ++i) {
            const double v = s.psi_realm(i, state, 1, 1);
            if (!psi_copy.empty()) at1(psi_copy, i) = v;
            at1(density, i) += v * v;
        }
    }
    return s.eigenvaluesv(state, 1, 1);
}

// Overwrites density, unlike add_sg_state. Components that would pass the last row of spinor are
// dropped and left out of the sum: with 8 rows and first_row 3, six components fill rows 3 to 8.
void copy_kp_state(const qs::kp_solution& s, int state, int first_row, array2<std::complex<double>>& spinor,
                   std::span<double> density) {
    const int comps = s.spinorm.extent(1);
    const int n = std::min(spinor.extent(2), s.spinorm.extent(2));
    for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        for (int c = 1; c <= comps && first_row + c - 1 <= spinor.extent(1); ++c) {
            const std::complex<double> v = s.spinorm(c, i, state, 1, 1, 1);
            spinor(first_row + c - 1, i) = v;
            sum += std::norm(v);
        }
        if (!density.empty()) at1(density, i) = sum;
    }
}

// A step of -1 counts as no step, so the file is then started anew.
bool appends(std::optional<int> step) {
    return step && *step != -1;
}

result_stream open_result(const std::string& path, std::optional<int> step, std::string_view routine) {
    result_stream f(directoryfileexist::native_path(path),
                    appends(step) ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    if (!f) {
        out::line(std::string("Error ") + std::string(routine) + ": cannot open the file '" + path + "'.");
        stop();
    }
    return f;
}

std::string title_record(std::string_view text) {
    return ff::render("(100(\" \",A))", {text}).front();
}

// Each value takes a blank plus 14 columns, so 1.5 becomes 0.150000E+001 after two blanks. One
// record holds up to 100 values, and front() returns that first record.
std::string data_record(std::span<const double> values) {
    std::vector<ff::item> items(values.begin(), values.end());
    return ff::render("(100(\" \", E14.6E3))", items).front();
}

std::string data_record(std::initializer_list<double> values) {
    // The explicit span selects the other overload; passing the list on directly would call this
    // function again.
    return data_record(std::span<const double>(values.begin(), values.size()));
}

// Subtracts what keep_screening recorded, then empties the record, so a second call in a row
// changes nothing. The vector counts from 0 and phiv from 1, hence the + 1.
void take_back_screening() {
    auto& phiv = potentials::phiv;
    for (std::size_t a = 0; a < added_phiv.size() && static_cast<int>(a) < phiv.extent(1); ++a)
        phiv(static_cast<int>(a) + 1) -= added_phiv[a];
    added_phiv.clear();
}

// Only records a copy; phiv is not changed here. The values have to be exactly those added to
// phiv, or take_back_screening will not restore it.
void keep_screening(std::span<const double> added) {
    added_phiv.assign(added.begin(), added.end());
}

// Drops the record without touching phiv, so screening from the previous step stays in the
// potential and can no longer be taken back.
void begin_output_step() {
    added_phiv.clear();
}

} // namespace sq3::out_routines3d::exciton_pair
