#include "current_block/setup_current/integrate_current1d.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/present_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_integrate_current1d {

namespace {

namespace g = gitter;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The address of node t that belongs to cell t (its second copy at an interface).
int address_in_cell(int t) {
    return g::addressm(t, 1, 1) + (g::pointinfom(t, 1, 1) != 0 ? 1 : 0);
}

[[noreturn]] void fail(std::string_view text) {
    out::print({text});
    stop();
}

// After the stop on a mobility of zero: the cell, its material and
// mobility, and the entry of the material in the block of its mobility
// model, of the input file where it gives one, else of the database (its
// mobility at the lattice temperature where the model has one).
[[noreturn]] void fail_on_zero_mobility(int t, std::string_view chargec, double mu) {
    out::print({"Error integrate_current1D: mobility is zero."});
    const double l0 = mod_input_scaling::l0;
    const bool el = chargec == "el";
    const auto p = material_point::locate("integrate_current1D", t);
    const std::string material(input_parser::rtrim(p.name));
    std::string model;
    for (const auto& r : mod_transport_models::simple_drift)
        if (mod_transport_models::material_row(r, material) > 0) {
            model = r.mobility_modelc;
            break;
        }
    out::write("(A,A,A,I0,A,ES12.5,A,ES12.5,A,A,A,ES12.5E3,A)",
               {" The ", el ? "electron" : "hole", " mobility of cell ", t, " (x = ", g::xgridv(t) / l0,
                " to ", g::xgridv(t + 1) / l0, " [nm]) of material '", material, "' is ", mu,
                " [cm^2/Vs], below the 1E-100 that the integration divides by."});
    if (model.empty()) stop();
    get_mobility::place_mobility_entry(model, material, el);
    stop();
}

// After the stop on a stretch of transport cells too short to integrate:
// its grid points and coordinates, and the region clusters of the contacts
// that bound the stretches.
[[noreturn]] void fail_on_short_stretch(int l, int r) {
    out::print({"Error integrate_current1D: left/right point number wrong."});
    const double l0 = mod_input_scaling::l0;
    if (l >= 1 && r <= g::n_1 && l <= r)
        out::write("(A,I0,A,I0,A,ES12.5,A,ES12.5,A)",
                   {" The current is integrated over the transport cells from grid point ", l, " to ", r,
                    " (x = ", g::xgridv(l) / l0, " to ", g::xgridv(r) / l0,
                    " [nm]); the integration needs at least two of them. The contacts that bound the "
                    "stretches stand at:"});
    block_entries::entries e("$poisson-boundary-conditions");
    while (e.next()) {
        int cluster = 0;
        if (e.get("region-cluster-number", cluster))
            block_entries::place_lines(e, block_entries::labels::compact);
    }
    stop();
}

// After the stop on levels whose exponentials the integration cannot hold:
// the levels at its ends in units of k_B T, and the temperature and the bias
// that set them.
void name_levels_beyond_the_exponentials(bool el, double beta_l, double beta_r) {
    namespace gp = mod_global_parameters;
    out::print({std::string("The ") + (el ? "electrons'" : "holes'") +
                    " quasi-Fermi levels at the ends of the integration lie at",
                beta_l, "and", beta_r, "k_B T at lattice-temperature =", gp::lattice_temp, "[K]:"});
    out::line(" their exponentials span more than the integration resolves. The temperature stands at:");
    block_entries::place_lines(gp::lattice_temp_line,
                               gp::lattice_temp_from_input ? "$global-parameters" : "database",
                               "lattice-temperature", block_entries::labels::compact);
    namespace vs = voltage_sweep;
    for (int k = 1; k <= vs::numberofvoltagesweeps; ++k) {
        const type_of_voltagesweep& sweep = at1(vs::voltagesweepv, k);
        if (!sweep.sweepactivel) continue;
        std::vector<fortran_format::item> items{"The voltages of voltage sweep " + std::to_string(k) +
                                                " [V]:"};
        for (double v : sweep.actualvoltagev)
            items.emplace_back(v);
        out::line(fortran_format::free_format(items));
        if (sweep.stepsizepresentl)
            block_entries::place_lines(sweep.stepsizeline, "$voltage-sweep", "step-size",
                                       block_entries::labels::compact);
    }
}

// 1 for a drift-diffusion cell, 0 for a contact cell; the cell's cluster (the
// contact's number for a contact cell) in `cluster`.
int transport_flag(int cell, int& cluster) {
    std::string model;
    get_transport_on_halv::get_transport_model(cell, model, cluster);
    if (model == "DriftDiffAll") return 1;
    if (model == "contact_bndC") return 0;
    if (model == "no_transport")
        fail("Error calculate_new_fermi_int_current: Cannot handle model 'no_transport' thus far.");
    fail("Error calculate_new_fermi_int_current: modelC ill-defined.");
}

// A stretch of transport cells from node `start` to node `end`, the
// clusters of the cells left of start and right of end (the contacts that
// bound it, where it does not end at the domain's end).
struct stretch {
    int start, end, left_cluster, right_cluster;
};

// The stretches of the last complete walk over the nodes while a reuse
// scope of the present densities lives (present_densities::reuse_epoch):
// they follow from the cells' models and contacts, which do not change
// within a scope, so every later walk of the scope takes them as found.
struct kept_stretches {
    std::uint64_t epoch = 0;
    std::vector<stretch> list;
};
kept_stretches walked;

const run_state::registrar stretches_registered{[] { walked = {}; }};

// Work vectors of the integration, kept by the thread: every linear
// iteration of the current block integrates both carriers.
struct integration_work {
    std::vector<double> dens, exp_fermi, diff_exp_fermi, exp_fermi_rec, current;
};
integration_work& work() {
    thread_local integration_work w;
    return w;
}

// The quasi-Fermi level (J) of a region end from its kind and value.
double end_level(int kind, double value) {
    const double q = e_charge();
    if (kind == 1) return value * q;
    if (kind == 2) return fermi_level::fermi_equilibrium - value * q;
    fail("Error calculate_new_fermi_int_current: Current controlled contacts not yet implemented.");
}

} // namespace

double get_kappa(std::string_view chargec, double dens, double e) {
    const double beta = physical_data::betav;
    return chargec == "el" ? dens * exponent_function::guarded_exp(-beta * e)
                           : dens * exponent_function::guarded_exp(beta * e);
}

std::array<double, 2> get_recombinationrate(std::string_view chargec, int a1, int a2) {
    const double q = e_charge();
    if (chargec == "el") return {q * current::gen_rec_elv(a1), q * current::gen_rec_elv(a2)};
    return {-q * current::gen_rec_hlv(a1), -q * current::gen_rec_hlv(a2)};
}

void get_density(std::string_view chargec, int l, int r, int first, std::span<double> densv) {
    const double q = e_charge();
    std::fill(densv.begin(), densv.end(), 0.0);
    const bool hole = chargec == "hl", known = hole || chargec == "el";
    const present_densities::unshifted_pass pass;
    const auto set = [&](int a) {
        const double d = known ? pass.at(a, hole) : present_densities::unshifted_density_at(a, chargec);
        at1(densv, a - first + 1) = std::abs(d) / q;
    };
    for (int i = l; i <= r; ++i) {
        if (i == l) {
            set(address_in_cell(l));
        } else if (i == r) {
            set(g::addressm(r, 1, 1));
        } else {
            set(g::addressm(i, 1, 1));
            if (g::pointinfom(i, 1, 1) != 0) set(g::addressm(i, 1, 1) + 1);
        }
    }
}

void integrate_current1d(std::string_view chargec, int l, int r, std::span<double> fermiv, double e_l,
                         double e_r, double /*j_l*/, double /*j_r*/, std::span<double> currentv,
                         std::string_view bndc) {
    out::write("(A,I7,A,I7,A,A,A)",
               {" Integrating 1D current equation...(current-problem = integrate-current) from point ", l,
                " to ", r, " (", chargec, ")."});
    if (!(r - l > 1 && l > 0 && r <= g::n_1)) fail_on_short_stretch(l, r);
    if (static_cast<int>(currentv.size()) != g::n_1 - 1 || static_cast<int>(fermiv.size()) != g::lengvecv)
        fail("Error integrate_current1D: Arrays have wrong dimension.");
    const bool el = chargec == "el";
    if (!el && chargec != "hl") fail("Error integrate_current1D: chargeC ill-defined.");

    const int first = address_in_cell(l);
    const int last = g::addressm(r, 1, 1);
    const int count = last - first + 1;
    integration_work& w = work();
    std::vector<double>&densv = w.dens, &exp_fermiv = w.exp_fermi, &diff_exp_fermiv = w.diff_exp_fermi,
    &exp_fermi_recv = w.exp_fermi_rec;
    densv.resize(static_cast<std::size_t>(count)); // get_density clears it
    exp_fermiv.assign(static_cast<std::size_t>(count), 0.0);
    diff_exp_fermiv.assign(static_cast<std::size_t>(count - 1), 0.0);
    exp_fermi_recv.assign(static_cast<std::size_t>(count), 0.0);
    get_density(chargec, l, r, first, densv);
    const double floor = mod_transport_models::getminimumdensity(chargec);
    for (double& d : densv)
        if (std::isnan(d) || d < floor) d = floor;
    std::fill(currentv.begin(), currentv.end(), 0.0);

    if (bndc == "E_r_cur") fail("Error integrate_current1D: bndC = E_r_cur not yet implemented.");
    if (bndc == "E_l_cur") fail("Error integrate_current1D:E_l_cur not yet implemented.");
    if (bndc != "E_l_E_r") fail("Error current_integration: bndC wrong.");

    const double beta = physical_data::betav;
    const double exp_l = el ? std::exp(beta * e_l) : std::exp(-beta * e_l);
    const auto local = [first](int a) { return static_cast<std::size_t>(a - first); };
    exp_fermiv[0] = exp_l;
    exp_fermi_recv[0] = 0.0;
    double acc = 0.0; // the recombination part of the current, integrated from node l
    int b = 0;
    // kappa of the right node of the cell before: the left node of this
    // cell where no interface copy stands between them.
    double kappa_last = 0.0;
    const get_transport_on_halv::mobility_walk mobility_of(chargec);
    for (int t = l; t <= r - 1; ++t) {
        const int a = address_in_cell(t);
        const bool shared = t > l && a == b;
        b = g::addressm(t + 1, 1, 1);
        const double h = g::h_1v(t);
        const double mu = mobility_of(t);
        if (std::abs(mu) < 1e-100) fail_on_zero_mobility(t, chargec, mu);
        const double c = beta / (mu * 0.0001);
        const auto rec = get_recombinationrate(chargec, a, b);
        const double kappa_a = shared ? kappa_last : get_kappa(chargec, densv[local(a)], at1(fermiv, a));
        const double kappa_b = get_kappa(chargec, densv[local(b)], at1(fermiv, b));
        kappa_last = kappa_b;
        const double s_a = h / 2 * c / kappa_a, s_b = h / 2 * c / kappa_b;
        if (!(s_a >= 0.0) || !(s_b >= 0.0)) fail("Error current_integration1D: Integration wrong.");
        exp_fermiv[local(b)] = exp_fermiv[local(a)] + s_a + s_b;
        diff_exp_fermiv[local(a)] = s_a + s_b;
        double w = 0.0;
        if (t > l) {
            acc += h / 2 * rec[0];
            w = s_a * acc;
        }
        at1(currentv, t) = acc;
        acc += h / 2 * rec[1];
        exp_fermi_recv[local(b)] = exp_fermi_recv[local(a)] + w + s_b * acc;
        // Both copies of an inner interface node share the level.
        if (g::pointinfom(t + 1, 1, 1) != 0 && t + 1 < r) {
            exp_fermiv[local(b) + 1] = exp_fermiv[local(b)];
            exp_fermi_recv[local(b) + 1] = exp_fermi_recv[local(b)];
            diff_exp_fermiv[local(b)] = 0.0;
        }
    }
    if (b != g::addressm(r, 1, 1)) fail("Error integrate_current1D: Internal error in current integration.");

    const double exp_r = el ? std::exp(beta * e_r) : std::exp(-beta * e_r);
    double total = 0.0;
    for (double d : diff_exp_fermiv)
        total += d;
    const double d_rec = exp_fermi_recv.back() - exp_fermi_recv.front();
    const double j0 = el ? (exp_r - exp_l - d_rec) / total : (exp_l - exp_r - d_rec) / total;
    const double lowest = std::min(exp_r, exp_l);
    double sum = 0.0;
    for (std::size_t m = 1; m < exp_fermiv.size(); ++m) {
        diff_exp_fermiv[m - 1] *= j0;
        sum += diff_exp_fermiv[m - 1];
        exp_fermiv[m] = el ? exp_l + sum + exp_fermi_recv[m] - exp_fermi_recv[0]
                           : exp_l - sum - exp_fermi_recv[m] + exp_fermi_recv[0];
        if (exp_fermiv[m] < lowest) exp_fermiv[m] = lowest;
    }
    exp_fermiv.back() = exp_r;
    for (double v : exp_fermiv) {
        // An exponential out of range (levels too far apart) is no solution either.
        if (v <= 0.0 || !std::isfinite(v)) {
            std::vector<fortran_format::item> items{"exp_fermiV = "};
            for (double x : exp_fermiv)
                items.emplace_back(x);
            out::line(fortran_format::free_format(items));
            out::print({"Error integrate_current1D: exp_fermiV < 0."});
            name_levels_beyond_the_exponentials(el, beta * e_l, beta * e_r);
            stop();
        }
    }
    for (int k = 1; k <= count; ++k) {
        const double lg = std::log(exp_fermiv[static_cast<std::size_t>(k - 1)]) / beta;
        at1(fermiv, first + k - 1) = el ? lg : -lg;
    }
    for (int t = l; t <= r - 1; ++t)
        at1(currentv, t) += j0;
}

void calculate_new_fermi_int_current(std::string_view chargec, std::span<double> fermiv) {
    if (module_common_masks::domain_dimension != 1)
        fail("Error calculate_new_fermi_int_current: This solver only makes sense in 1D.");
    const auto& levels = chargec == "el" ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    std::copy(levels.begin(), levels.end(), fermiv.begin());
    auto& target = chargec == "el" ? current_1d::current_el1dv : current_1d::current_hl1dv;

    // The current of a stretch between its ends' levels.
    const auto integrate = [&](const stretch& s) {
        const auto contact = [](int c) -> const current::current_cluster& {
            return at1(current::current_clusterm, c);
        };
        const bool first = s.start == 1, last = s.end == g::n_1;
        const int kind_l = first ? current::currentbnd1dv[0] : contact(s.left_cluster).kind_point;
        const double value_l = first ? current::bndval1dv[0] : contact(s.left_cluster).voltage;
        const int kind_r = last ? current::currentbnd1dv[1] : contact(s.right_cluster).kind_point;
        const double value_r = last ? current::bndval1dv[1] : contact(s.right_cluster).voltage;
        const double e_l = end_level(kind_l, value_l);
        const double e_r = end_level(kind_r, value_r);
        std::vector<double>& currentv = work().current;
        try {
            // integrate_current1d clears it.
            currentv.resize(static_cast<std::size_t>(g::n_1_matgrid));
        } catch (const std::bad_alloc&) {
            fail("Error calculate_new_fermi_int_current: Allocation failed.");
        }
        integrate_current1d(chargec, s.start, s.end, fermiv, e_l, e_r, 0.0, 0.0, currentv, "E_l_E_r");
        for (int t = s.start; t <= s.end - 1; ++t)
            target(t) = at1(currentv, t);
    };
    const std::uint64_t epoch = present_densities::reuse_epoch();
    if (epoch != 0 && walked.epoch == epoch) {
        for (const stretch& s : walked.list)
            integrate(s);
        current_1d::integrated_currentl = true;
        return;
    }

    std::vector<stretch> found;
    bool open = false;
    int start = 0, left_contact = 0;
    // The flag and cluster of the cell right of the node before: from the
    // second node on, the cell left of this one.
    int previous_right = 0, previous_cluster = 0;
    for (int i = 1; i <= g::n_1; ++i) {
        int left_cluster = 0, right_cluster = 0;
        int left = 0;
        if (i == 1)
            transport_flag(1, left_cluster);
        else
            left = previous_right, left_cluster = previous_cluster;
        int right = transport_flag(std::min(g::n_1 - 1, i), right_cluster);
        previous_right = right, previous_cluster = right_cluster;
        if (i == g::n_1) right = 0;
        if (!open && right == 1) {
            open = true;
            start = i;
            left_contact = left_cluster;
        } else if (right == 0 && left == 1) {
            if (!open) fail("Error calculate_new_fermi_int_current: Internal inconsistency.");
            found.push_back({start, i, left_contact, right_cluster});
            integrate(found.back());
            open = false;
        }
    }
    if (epoch != 0) walked = {epoch, std::move(found)};
    current_1d::integrated_currentl = true;
}

} // namespace sq3::mod_integrate_current1d
