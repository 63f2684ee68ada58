#include "densities/mod_get_intrinsic_dens.hpp"

#include "CBR/cbr_data.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/densities.hpp"
#include "densities/density_dispatch.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/rootfinding.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace sq3::mod_get_intrinsic_dens {

namespace {

namespace pd = physical_data;

double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

double classical(int adr, double phi, const char* carrier) {
    return densities::density(adr, phi, 0.0, carrier, 0, 0, "BothSpin", "class");
}

void ensure_length(array1<double>& v) {
    if (static_cast<int>(v.size()) != gitter::lengvecv) v.allocate({gitter::lengvecv});
}

bool electrolyte_point(int adr) {
    const auto& e = gitter::electrolyte_presentm;
    return e.size() != 0 && adr <= e.extent(1) && e(adr, 1) == 1;
}

void no_gap_report(int adr, double ec_min, double ev_max) {
    if (system_specific_module::debuglevel <= 0) return;
    out::write("(A,I12,A)", {" At grid point ", adr, " there is no band gap."});
    out::write("(A,EN18.6,A)", {" E_c_min = ", ec_min, " [eV]"});
    out::write("(A,EN18.6,A)", {" E_v_max = ", ev_max, " [eV]"});
}

// The bytes of every value the classical densities of point adr read: the
// band counts, the edges, effective densities of states and
// nonparabolicities of its bands, and its two quasi-Fermi levels. False for
// a point whose densities read more than these (graphene).
bool key_of(int adr, std::string& key) {
    const auto& e = gitter::electrolyte_presentm;
    if (e.size() != 0 && adr <= e.extent(1) && e(adr, 1) != 0) return false;
    key.clear();
    const auto put = [&key](auto v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const int nc = pd::num_cond_bandsv(adr), nv = pd::num_val_bandsv(adr);
    put(nc);
    put(nv);
    for (int b = 1; b <= nc; ++b) {
        put(pd::e_cm(b, adr));
        put(pd::n_cm(b, adr));
        put(pd::alpha_condm(b, adr));
    }
    for (int b = 1; b <= nv; ++b) {
        put(pd::e_vm(b, adr));
        put(pd::n_vm(b, adr));
        put(pd::alpha_valm(b, adr));
    }
    put(fermi_level::fermi_nv(adr));
    put(fermi_level::fermi_pv(adr));
    return true;
}

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Whether point adr reads, bit for bit, the values key_of gathers of point
// `known` (itself a point with a key): the check of neighbours without
// building and hashing a key.
bool same_key_as(int adr, int known) {
    const auto& e = gitter::electrolyte_presentm;
    if (e.size() != 0 && adr <= e.extent(1) && e(adr, 1) != 0) return false;
    const int nc = pd::num_cond_bandsv(adr), nv = pd::num_val_bandsv(adr);
    if (nc != pd::num_cond_bandsv(known) || nv != pd::num_val_bandsv(known)) return false;
    for (int b = 1; b <= nc; ++b)
        if (!same_bits(pd::e_cm(b, adr), pd::e_cm(b, known)) ||
            !same_bits(pd::n_cm(b, adr), pd::n_cm(b, known)) ||
            !same_bits(pd::alpha_condm(b, adr), pd::alpha_condm(b, known)))
            return false;
    for (int b = 1; b <= nv; ++b)
        if (!same_bits(pd::e_vm(b, adr), pd::e_vm(b, known)) ||
            !same_bits(pd::n_vm(b, adr), pd::n_vm(b, known)) ||
            !same_bits(pd::alpha_valm(b, adr), pd::alpha_valm(b, known)))
            return false;
    return same_bits(fermi_level::fermi_nv(adr), fermi_level::fermi_nv(known)) &&
           same_bits(fermi_level::fermi_pv(adr), fermi_level::fermi_pv(known));
}

// Whether no point of 1 .. n is an electrolyte or graphene point, whose
// densities read more than the band data and Fermi levels.
bool no_special_point(int n) {
    const auto& e = gitter::electrolyte_presentm;
    if (e.size() == 0) return true;
    const int last = std::min(n, e.extent(1));
    for (int adr = 1; adr <= last; ++adr)
        if (e(adr, 1) != 0) return false;
    return true;
}

template <class T> bool same_bytes(const std::vector<T>& kept, std::type_identity_t<std::span<const T>> now) {
    return kept.size() == now.size() &&
           (now.empty() || std::memcmp(kept.data(), now.data(), now.size_bytes()) == 0);
}

template <class T> void keep_copy(std::vector<T>& kept, std::type_identity_t<std::span<const T>> now) {
    kept.assign(now.begin(), now.end());
}

// The bytes of a table of one or two dimensions, a column (all rows of one
// unknown) per unknown, with equal neighbouring columns kept once: the band
// data and Fermi levels are constant over each material region, so the
// copy stays small on large grids.
template <class T> class column_runs {
  public:
    template <int Rank> void keep(const farray<T, Rank>& table) {
        shape(table, rows_, columns_);
        first_.clear();
        values_.clear();
        if (columns_ == 0) return;
        const std::span<const T> all = table.flat();
        const auto rows = static_cast<std::size_t>(rows_);
        first_.push_back(1);
        // A value that differs from the one a column before starts a run.
        // Blocks of columns equal to the columns before them, found by one
        // comparison each, are passed over whole.
        constexpr int block = 256;
        for (int c0 = 2; c0 <= columns_; c0 += block) {
            const int c1 = std::min(c0 + block - 1, columns_);
            if (std::memcmp(column(all.data(), c0), column(all.data(), c0 - 1), bytes(c1 - c0 + 1)) == 0)
                continue;
            for (std::size_t i = offset(c0 - 1) + 1; i <= offset(c1); ++i)
                if (!same_value(at1(all, i), at1(all, i - rows))) {
                    const int c = static_cast<int>((i - 1) / rows) + 1;
                    if (first_.back() != c) first_.push_back(c);
                }
        }
        for (const int c : first_)
            values_.insert(values_.end(), column(all.data(), c), column(all.data(), c) + rows_);
    }

    // Bytewise: each run's first column against the kept one, the run's
    // other columns against the column before them.
    template <int Rank> bool same(const farray<T, Rank>& table) const {
        int rows = 0, columns = 0;
        shape(table, rows, columns);
        if (rows != rows_ || columns != columns_ || table.size() != offset(columns)) return false;
        const T* all = table.data();
        const std::size_t runs = first_.size();
        for (std::size_t r = 1; r <= runs; ++r) {
            const int begin = at1(first_, r);
            const int last = r < runs ? at1(first_, r + 1) - 1 : columns_;
            if (std::memcmp(column(all, begin), column(values_.data(), static_cast<int>(r)), bytes(1)) != 0)
                return false;
            if (last > begin &&
                std::memcmp(column(all, begin + 1), column(all, begin), bytes(last - begin)) != 0)
                return false;
        }
        return true;
    }

  private:
    int rows_ = 0, columns_ = 0;
    std::vector<int> first_; // first column of each run
    std::vector<T> values_;  // the column of each run

    template <int Rank> static void shape(const farray<T, Rank>& table, int& rows, int& columns) {
        rows = Rank == 1 ? 1 : table.extent(1);
        columns = rows > 0 ? static_cast<int>(table.size() / static_cast<std::size_t>(rows)) : 0;
    }
    static bool same_value(T a, T b) {
        if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        else
            return a == b;
    }
    // Elements before column c (from 1), and their bytes.
    std::size_t offset(int c) const { return static_cast<std::size_t>(c) * static_cast<std::size_t>(rows_); }
    std::size_t bytes(int columns) const { return offset(columns) * sizeof(T); }
    const T* column(const T* data, int c) const { return data + offset(c - 1); }
};

// The potential of a get_dens_intrinsicv call and the Fermi settings its
// density calls take from the domain dimension.
struct densities_input {
    std::span<const double> phi;
    double precision;
    char mode;
};

// The result of the last get_dens_intrinsicv call on a grid of classical
// points with the bytes of everything its classical densities read there:
// the potential, the band counts, edges, densities of states and
// nonparabolicities, both quasi-Fermi levels, 1/(k_B T), the charge unit
// and the Fermi settings. The flow schemes ask again
// for the densities at the built-in potential the set-up just used; a call
// whose every input has the same bits takes the kept result.
struct kept_densities {
    bool valid = false;
    int points = 0, dim = 0;
    char mode = 0;
    double precision = 0.0, beta = 0.0, charge = 0.0;
    std::vector<double> phi, result;
    column_runs<int> bands_c, bands_v;
    column_runs<double> e_c, n_c, a_c, e_v, n_v, a_v, f_n, f_p;

    bool matches(const densities_input& now) const {
        const auto bits = [](double a, double b) { return same_bits(a, b); };
        return valid && points == gitter::lengvecv && dim == module_common_masks::domain_dimension &&
               mode == now.mode && bits(precision, now.precision) && bits(beta, pd::betav) &&
               bits(charge, mod_physical_constants::electron_charge) && same_bytes(phi, now.phi) &&
               bands_c.same(pd::num_cond_bandsv) && bands_v.same(pd::num_val_bandsv) && e_c.same(pd::e_cm) &&
               n_c.same(pd::n_cm) && a_c.same(pd::alpha_condm) && e_v.same(pd::e_vm) && n_v.same(pd::n_vm) &&
               a_v.same(pd::alpha_valm) && f_n.same(fermi_level::fermi_nv) && f_p.same(fermi_level::fermi_pv);
    }

    void keep(const densities_input& now, std::span<const double> values) {
        points = gitter::lengvecv;
        dim = module_common_masks::domain_dimension;
        mode = now.mode;
        precision = now.precision;
        beta = pd::betav;
        charge = mod_physical_constants::electron_charge;
        keep_copy(phi, now.phi);
        bands_c.keep(pd::num_cond_bandsv);
        bands_v.keep(pd::num_val_bandsv);
        e_c.keep(pd::e_cm);
        n_c.keep(pd::n_cm);
        a_c.keep(pd::alpha_condm);
        e_v.keep(pd::e_vm);
        n_v.keep(pd::n_vm);
        a_v.keep(pd::alpha_valm);
        f_n.keep(fermi_level::fermi_nv);
        f_p.keep(fermi_level::fermi_pv);
        keep_copy(result, values);
        valid = true;
    }
};

kept_densities& last_densities() {
    static kept_densities kept;
    return kept;
}

void forget_densities() {
    last_densities() = kept_densities{};
}
const run_state::registrar registered{forget_densities};

} // namespace

double testintrinsicdensity(int adr, double phi) {
    return classical(adr, phi, "el") + classical(adr, phi, "hl");
}

void getintrinsicdensity() {
    const int n = gitter::lengvecv;
    ensure_length(pd::intrinsicdensityv);
    const double q = abs_q();
    const double big = std::numeric_limits<double>::max();
    // The result of a point depends only on the values key_of gathers: nodes
    // of one material, content and temperature share them, and their search
    // runs once. A search that did not converge is not kept, so that its
    // report is printed at every point as before.
    // Neighbouring nodes mostly share their values: a node equal to the last
    // one with a kept result takes it without building a key.
    std::unordered_map<std::string, double> searched;
    std::string key;
    int last = 0;
    for (int adr = 1; adr <= n; ++adr) {
        double ec_min = big, ev_max = -big;
        for (int b = 1; b <= pd::num_cond_bandsv(adr); ++b)
            ec_min = std::min(ec_min, pd::e_cm(b, adr) / q);
        for (int b = 1; b <= pd::num_val_bandsv(adr); ++b)
            ev_max = std::max(ev_max, pd::e_vm(b, adr) / q);
        if (electrolyte_point(adr)) {
            pd::intrinsicdensityv(adr) = 0.0;
            continue;
        }
        const auto reuse = [&](double value) {
            if (ev_max > ec_min && std::abs(ec_min - ev_max) > 1e-14) no_gap_report(adr, ec_min, ev_max);
            pd::intrinsicdensityv(adr) = value;
        };
        if (last != 0 && same_key_as(adr, last)) {
            reuse(pd::intrinsicdensityv(last));
            continue;
        }
        const bool shared = key_of(adr, key);
        if (shared) {
            const auto found = searched.find(key);
            if (found != searched.end()) {
                reuse(found->second);
                last = adr;
                continue;
            }
        }
        double phi_i = ec_min;
        bool keep = shared;
        if (std::abs(ec_min - ev_max) > 1e-14) {
            if (ev_max <= ec_min) {
                auto status = rootfinding::bisection_status::converged;
                phi_i = rootfinding::rootbisection(testintrinsicdensity, adr, ev_max, ec_min, std::nullopt,
                                                   &status);
                keep = keep && status == rootfinding::bisection_status::converged;
            } else {
                // The valence band lies above the conduction band: no gap to bisect.
                phi_i = (ec_min + ev_max) / 2.0;
                no_gap_report(adr, ec_min, ev_max);
            }
        }
        const double el = classical(adr, phi_i, "el");
        const double hl = classical(adr, phi_i, "hl");
        pd::intrinsicdensityv(adr) = std::abs(el) * hl;
        if (keep) {
            searched.emplace(key, pd::intrinsicdensityv(adr));
            last = adr;
        }
    }
    for (int adr = 1; adr <= n; ++adr)
        pd::intrinsicdensityv(adr) = std::sqrt(pd::intrinsicdensityv(adr));
}

void get_dens_intrinsicv(std::span<const double> built_in_potentialv) {
    if (built_in_potentialv.size() != static_cast<std::size_t>(gitter::lengvecv)) {
        out::print({"Error get_dens_intrinsicV: built_in_potentialV has incorrect size."});
        stop();
    }
    ensure_length(pd::dens_intrinsicv);
    const int n = gitter::lengvecv;
    if (n == 0) return;
    const int dim = module_common_masks::domain_dimension;
    const densities_input now{built_in_potentialv, sg_densities::getfermifunctionprecision(dim),
                              sg_densities::getfermifunctionmode(dim)};
    auto& kept = last_densities();
    const bool classical_everywhere = no_special_point(n);
    if (classical_everywhere && kept.matches(now)) {
        std::copy(kept.result.begin(), kept.result.end(), pd::dens_intrinsicv.begin());
        // What the density calls leave behind.
        densities::fermifunctionprecision = now.precision;
        densities::fermifunctionmode = now.mode;
        return;
    }
    kept.valid = false;
    // |n p| at every point: the electron density is the negated magnitude,
    // so the product of the magnitudes has the same absolute value.
    density_dispatch::fermi_settings fs{densities::fermifunctionmode, densities::fermifunctionprecision};
    density_dispatch::classical_products(built_in_potentialv, pd::dens_intrinsicv.flat(), fs);
    densities::fermifunctionprecision = fs.precision;
    densities::fermifunctionmode = fs.mode;
    for (double& v : pd::dens_intrinsicv.flat())
        v = std::sqrt(std::abs(v));
    if (classical_everywhere) kept.keep(now, pd::dens_intrinsicv.flat());
}

double testcbrdensityelectrons(int adr, double e_f) {
    const std::string carrier = control_cbr::cbr_chargec;
    const double kept = carrier == "el" ? fermi_level::fermi_nv(adr) : fermi_level::fermi_pv(adr);
    const std::array<double, 1> trial{abs_q() * e_f};
    modify_fermi_level::setnewfermilevel(trial, carrier, adr);
    cbr_mod::quasifermilevel = e_f;
    cbr_mod::quasifermilevell = true;
    const double n = densities::density(adr, potentials::phiv(adr), 0.0, carrier, 0, 0, "BothSpin");
    cbr_mod::quasifermilevell = false;
    const std::array<double, 1> back{kept};
    modify_fermi_level::setnewfermilevel(back, carrier, adr);

    const auto [num_qc, iqc] = gitter::num_qr_regions > 0 ? structure_functions::get_numqc_iqc_from_adr(adr)
                                                          : std::array<int, 2>{0, 0};
    const double reference =
        num_qc != 0 && num_qc == control_cbr::main_qr_num ? cbr_mod::cbr_densityv(iqc, 1) : 0.0;
    return std::abs(n) / abs_q() / 1e6 / 1e18 - reference;
}

double getfermilevelfromdensity(int adr) {
    // Without a lead there is no range to search.
    if (control_cbr::num_leads < 1) {
        out::print({"Error getfermilevelfromdensity: No leads. num_leads = ", control_cbr::num_leads});
        stop();
    }
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int l = 1; l <= control_cbr::num_leads; ++l) {
        const double mu = at1(cbr_mod::cbr_leadv, l).chemical_potential;
        lo = std::min(lo, mu);
        hi = std::max(hi, mu);
    }
    if (std::abs(hi - lo) < 1e-13) return lo;
    if (system_specific_module::debuglevel > 5) {
        out::print({"FermiLevelMIN = ", lo, " [eV]"});
        out::print({"FermiLevelMAX = ", hi, " [eV]"});
    }
    return rootfinding::rootbisection(testcbrdensityelectrons, adr, lo, hi);
}

} // namespace sq3::mod_get_intrinsic_dens
