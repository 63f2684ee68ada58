#include "current_block/recombination_models/calc_quant_recombination.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::mod_calc_quant_recombination {

namespace {

namespace gi = gitter;
namespace qr = mod_quant_recombination;

void rate_line(int rate) {
    out::print({"Error get_quantum_rec_states: quantum-state recombination rate", rate});
}

// The material grid point nearest to x (nm), walking up the points: the
// walk stops before the first point that lies strictly farther away than
// its predecessor, so of two equally near points the upper one is taken,
// and the last point when the distance never grows.
int nearest_point(double x) {
    const int n = define_geometry::n_material_points;
    double before = std::abs(input_block_one::material_coordinates(1)[0] - x);
    for (int m = 1; m < n; ++m) {
        const double next = std::abs(input_block_one::material_coordinates(m + 1)[0] - x);
        if (next > before) return m;
        before = next;
    }
    return n;
}

// The local index in quantum region r of the material point nearest to a
// window end. A point outside the region has no place among the region's
// states, so it ends the run.
int window_end(int rate, int r, std::string_view end, double x) {
    const int m = nearest_point(x);
    const auto& points = gi::map_qr_halvardv(r).halvard_grid_points;
    if (!std::binary_search(points.begin(), points.end(), m) || gi::quantum_gridm(m, 1, 1) != r) {
        rate_line(rate);
        out::print({input_parser::cat("The material grid point nearest to ", end, " ="), x,
                    "nm lies outside quantum region", r});
        stop();
    }
    return gi::quantumreg_numm(m, 1, 1);
}

// |psi| of state n at local point k (degeneracy entry 1, superlattice vector 1).
double psi_of(const quantum_solutions::sg_solution& s, int k, int n) {
    if (s.psi_complexm.allocated()) return std::abs(s.psi_complexm(k, n, 1, 1));
    return s.psi_realm(k, n, 1, 1);
}

// Selects the state of one carrier (1 "el", 2 "hl") of region r and fills
// its profile (all zero when no state reaches the wanted position).
void select_state(int carrier, const quant_rec_type& q, int i1, int i2, std::vector<double>& v,
                  array1<double>& profile) {
    const std::string_view name = carrier == 1 ? "el" : "hl";
    const int r = q.quantum_region;
    const int wanted = carrier == 1 ? q.cb_eigenstate : q.vb_eigenstate;
    const auto& clusters = at1(quantum_solutions::sgchargev, carrier).qcv;
    const quantum_solutions::sg_solution* s = nullptr;
    if (static_cast<std::size_t>(r) <= clusters.size() && !at1(clusters, r).sgv.empty())
        s = &at1(clusters, r).sgv.front();
    const array3<double>* fermi = nullptr;
    if (s) fermi = &at1(at1(fermi_level::fermi_sgchargev, carrier).qcv, r).sgv.front().fermim;
    const int n_ev = s ? s->num_ev : 0;
    const int n_points = static_cast<int>(v.size());
    const double q_abs = std::abs(mod_physical_constants::electron_charge);
    const double beta = physical_data::betav;
    std::fill(v.begin(), v.end(), 0.0);
    int count = 0;
    for (int n = 1; n <= n_ev; ++n) {
        const double e = s->eigenvaluesv(n, 1, 1) * q_abs;
        double norm2 = 0.0;
        for (int k = 1; k <= n_points; ++k) {
            const double f = (*fermi)(1, n, k);
            const double x = carrier == 1 ? (f - e) * beta : (e - f) * beta;
            const double w = psi_of(*s, k, n) / (1.0 + exponent_function::guarded_exp(x));
            at1(v, k) = w;
            norm2 += w * w;
        }
        // Unit length, then the squares: a probability profile summing to 1.
        const double norm = std::sqrt(norm2);
        double inside = 0.0;
        for (int k = 1; k <= n_points; ++k) {
            double& w = at1(v, k);
            if (norm > 0) w /= norm;
            w *= w;
            if (k >= i1 && k <= i2) inside += w;
        }
        if (inside > q.threshold_frac) {
            ++count;
            out::print({});
            out::print({input_parser::cat(name, ": num_ev = "), n});
        }
        if (count == wanted) {
            for (int k = 1; k <= n_points; ++k)
                profile(k) = at1(v, k);
            break;
        }
    }
    double sum = 0.0;
    for (double w : v)
        sum += w;
    out::print({input_parser::cat(name, ":   norm = "), sum});
}

} // namespace

void get_quantum_rec_states(int rate) {
    if (poisson_control::classl || module_common_masks::domain_dimension != 1) return;
    if (rate < 1 || rate > qr::number_of_rates) {
        rate_line(rate);
        out::print({"No such rate; the input gives", qr::number_of_rates});
        stop();
    }
    quant_rec_type& q = at1(qr::quant_rec, rate);
    const int r = q.quantum_region;
    if (r < 1 || r > gi::num_qr_regions) {
        rate_line(rate);
        out::print({"quantum-region =", r, "is no quantum cluster of the device."});
        stop();
    }
    const int n = gi::dim_qrv(r);
    if (!q.profile_elv.allocated()) q.profile_elv.allocate({n}, 0.0);
    if (!q.profile_hlv.allocated()) q.profile_hlv.allocate({n}, 0.0);
    q.profile_elv.fill(0.0);
    q.profile_hlv.fill(0.0);
    const int i1 = window_end(rate, r, "x-left", q.x_left);
    const int i2 = window_end(rate, r, "x-right", q.x_right);
    std::vector<double> v(static_cast<std::size_t>(n), 0.0);
    select_state(1, q, i1, i2, v, q.profile_elv);
    select_state(2, q, i1, i2, v, q.profile_hlv);
}

} // namespace sq3::mod_calc_quant_recombination
