#include "current_poisson/current_poisson.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/getcontrols.hpp"
#include "current_block/current.hpp"
#include "current_block/current_block.hpp"
#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/current_work.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/carrier_share.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/text_util.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/newton/mod_newton.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton3.hpp"
#include "output/control_output.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/nonlinear_poisson/mod_non_linear_poisson.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>

namespace sq3::mod_current_poisson {

void (*coupled_step)(bool, bool, bool) = mod_current_poisson_coupled::current_poisson_coupled;
std::vector<int> unconverged_steps;

namespace {

namespace g = gitter;
namespace cn = control_numeric;

// The log channel: opened by the initialising call, left open until the
// next log is opened or the run ends.
result_stream log_channel;

// The calls of the drivers, counted, and the last one that noted its step
// as unconverged: a step is noted once, whatever finds it unconverged.
int driver_calls = 0;
int noted_call = -1;

// The built-in potential and the change of it that takes its equilibrium
// solve to the rounding floor of its rows (see built_in_change).
std::vector<double> built_in_for, built_in_step;

// Whether the run has said that the anisotropic current equations of 3D
// leave out its recombination and generation (warn_rates_not_taken).
bool rates_warned = false;

// Whether the checks of the present step found it unconverged on the rows
// of the Poisson equation alone, which another means of the current
// equations does not change (block_step).
bool poisson_rows_only = false;

// Whether the checks of the present step listed it for planes that a further
// solve of the step brings nearer its contact current while its contact
// currents are right: its bound was too loose for the field it writes, and
// another means of the Newton does not change that (with_gathered_fallback).
bool planes_nearer = false;

// Whether the method of the present step failed: the block iteration at its
// limit, its conjugate gradients at theirs, or levels that leave a plane of
// faces beyond its allowance (levels that do not solve the current
// equations); the coupled Newton where a Newton solve of the step did not
// end at its residual bound (mod_current_poisson_coupled::solves_off_bound).
// Only such a failure takes another means: a step that the method ended at
// the user's bound and that a check finds off has a bound too loose, and is
// listed with the controls that bound it.
bool method_failed = false;

} // namespace

void reset() {
    coupled_step = mod_current_poisson_coupled::current_poisson_coupled;
    unconverged_steps.clear();
    if (log_channel.is_open()) log_channel.close();
    driver_calls = 0;
    noted_call = -1;
    built_in_for.clear();
    built_in_step.clear();
    rates_warned = false;
    poisson_rows_only = false;
    planes_nearer = false;
    method_failed = false;
}

namespace {

const run_state::registrar registered{reset};

// Fixed constants of the Newton calls.
constexpr double alf = 1.0e-4;
constexpr double dtolmin = 0.01;

struct settings {
    std::string method;
    int iterations = 0;
    double residual = 0.0;
    int nonlin_iterations = 0;
    double nonlin_stepmax = 0.0;
};

settings settings_of(int dim) {
    switch (dim) {
    case 1:
        return {cn::currentpoissonmethod1d, cn::currentpoissoniterations1d, cn::currentpoissonresidual1d,
                cn::nonlinpoissoniterations1d, cn::nonlinpoissonstepmax1d};
    case 2:
        return {cn::currentpoissonmethod2d, cn::currentpoissoniterations2d, cn::currentpoissonresidual2d,
                cn::nonlinpoissoniterations2d, cn::nonlinpoissonstepmax2d};
    default:
        return {cn::currentpoissonmethod3d, cn::currentpoissoniterations3d, cn::currentpoissonresidual3d,
                cn::nonlinpoissoniterations3d, cn::nonlinpoissonstepmax3d};
    }
}

// The three changes of one iteration; the level changes are 0 for an
// all-zero level vector.
struct changes {
    double phi = 0.0, efn = 0.0, efp = 0.0;
};

changes changes_against(const std::vector<double>& phi_old, const std::vector<double>& n_old,
                        const std::vector<double>& p_old) {
    namespace fl = fermi_level;
    changes c;
    c.phi = generalmath::getresidual(potentials::phiv.flat(), phi_old);
    c.efn = generalmath::getresidual_or_zero(fl::fermi_nv.flat(), n_old);
    c.efp = generalmath::getresidual_or_zero(fl::fermi_pv.flat(), p_old);
    return c;
}

// The two drivers of this file name themselves in their messages.
constexpr std::string_view classical_driver = "current_poisson";
constexpr std::string_view sg2d_driver = "current_poisson_sg2D";

[[noreturn]] void carriers_ill_defined(std::string_view driver) {
    out::print({"Error " + std::string(driver) + ": ChargeCarriersC ill-defined."});
    stop();
}

bool converged(const std::string& carriers, double tol, const changes& c, std::string_view driver) {
    if (carriers == "el - hl") return tol > c.phi && tol > c.efn && tol > c.efp;
    if (carriers == "el-only") return tol > c.phi && tol > c.efn;
    if (carriers == "hl-only") return tol > c.phi && tol > c.efp;
    carriers_ill_defined(driver);
}

void save(std::vector<double>& phi_old, std::vector<double>& n_old, std::vector<double>& p_old) {
    phi_old.assign(potentials::phiv.begin(), potentials::phiv.end());
    n_old.assign(fermi_level::fermi_nv.begin(), fermi_level::fermi_nv.end());
    p_old.assign(fermi_level::fermi_pv.begin(), fermi_level::fermi_pv.end());
}

void banner(const char* text) {
    const std::string dashes(72, '-');
    out::print({dashes});
    out::print({text});
    out::print({dashes});
}

void current_banner() {
    banner("Solve current equation for fixed electrostatic potential.");
}

void poisson_banner() {
    banner("Solve Poisson (or Schroedinger-Poisson) equation for fixed Fermi levels.");
}

void change_lines(int i, std::string_view tag, const changes& c) {
    out::write("(A,I7,A)", {" No. of 'current-poisson-iterations'     = ", i, tag});
    out::write("(A,EN22.9)", {"    Electrostatic potential: delta phi   = ", c.phi});
    out::write("(A,EN22.9)", {"    Fermi level electrons:   delta E_F,n = ", c.efn});
    out::write("(A,EN22.9)", {"    Fermi level holes:       delta E_F,p = ", c.efp});
}

void warning_block(std::string_view method, int i, std::string_view driver) {
    const std::string stars = " " + std::string(90, '*');
    out::line(stars);
    out::write("(A,I7,A)",
               {" WARNING " + std::string(driver) + " ('" + std::string(method) + "'): Maximum number of ", i,
                " Current-Poisson iterations reached. Not converged!!!"});
    out::line(" Increase 'current-poisson-iterations' or 'current-poisson-residual' in '$numeric-control'.");
    out::line(stars);
}

void note_unconverged(std::optional<int> step) {
    if (noted_call == driver_calls) return;
    noted_call = driver_calls;
    unconverged_steps.push_back(step.value_or(-1));
}

// One or two coupled calls, by the couple-all switch (`all`) and the
// carriers; returns whether every Newton solve of them converged.
bool coupling_step(const std::string& carriers, bool all, std::string_view driver) {
    const bool both = carriers == "el - hl", el = carriers == "el-only", hl = carriers == "hl-only";
    if (!both && !el && !hl) carriers_ill_defined(driver);
    bool converged = true;
    const auto solve = [&converged](bool poisson, bool electrons, bool holes) {
        namespace cpc = mod_current_poisson_coupled;
        cpc::last_solve_converged = true;
        coupled_step(poisson, electrons, holes);
        converged = converged && cpc::last_solve_converged;
        // A Newton solve that did not converge did not end at its bound.
        if (!cpc::last_solve_converged) cpc::solves_off_bound = true;
    };
    if (all) {
        out::print({both ? "Coupling of electrostatic potential & Fermi level electrons & holes:"
                    : el ? "Coupling of electrostatic potential & Fermi level electrons:"
                         : "Coupling of electrostatic potential & Fermi level holes:"});
        solve(true, both || el, both || hl);
        return converged;
    }
    if (both || hl) {
        out::print({"Fermi holes:"});
        solve(false, false, true);
    }
    if (both || el) {
        out::print({"Fermi electrons:"});
        solve(false, true, false);
    }
    return converged;
}

// The iteration that ended the loop stands on coupled Newton solves that did
// not converge: its small changes say nothing, and the step is not converged.
void newton_unconverged(std::string_view driver, std::optional<int> step) {
    out::print({"Warning " + std::string(driver) +
                ": The coupled current-Poisson Newton solve of the last iteration did NOT converge."});
    note_unconverged(step);
}

// Whether the step integrated the 1D current equations.
bool integrated_step() {
    return module_common_masks::domain_dimension == 1 && current_1d::integrated_currentl;
}

// The controls that end the reports of the two methods: those of the block
// iteration's loop and of its current solves (the conjugate gradients'
// limit where they solve; the relaxation of the integrated 1D levels, whose
// iteration at a relaxation of 0.5 settles on levels that swing about their
// solution in a long diode, 3.5e-3 off its current however many iterations
// it takes), and the coupled Newton's bound and iteration limit. Where the
// Poisson rows move a contact current, the Poisson solves' bound.
std::string block_controls() {
    const int dim = module_common_masks::domain_dimension;
    if (integrated_step())
        return " Lower 'current-poisson-residual' or 'current-block-relaxation-Fermi', or increase "
               "'current-problem-iterations' or 'current-poisson-iterations' in '$numeric-control'.";
    const std::string& problem = dim == 1   ? cn::currentproblemc1d
                                 : dim == 2 ? cn::currentproblemc2d
                                            : cn::currentproblemc3d;
    return problem == "solve-for-fermi-2"
               ? " Lower 'current-poisson-residual', or increase 'current-problem-iterations', "
                 "'current-problem-cg-iterations' or 'current-poisson-iterations' in '$numeric-control'."
               : " Lower 'current-poisson-residual', or increase 'current-problem-iterations' or "
                 "'current-poisson-iterations' in '$numeric-control'.";
}
const std::string coupled_controls =
    " Lower 'coupled-current-poisson-residual' or increase 'coupled-current-poisson-iterations' in "
    "'$numeric-control'.";
const std::string poisson_controls = " Lower 'nonlinear-poisson-residual' in '$numeric-control'.";

// The probe of a step (see probe_step) in the words of the checks where it
// takes one pass: an integrated 1D step takes one more current solve of the
// block iteration, every other step one more Newton step; both take the
// Poisson rows to their rounding floor, unless the densities are those of
// quantum states, whose Poisson rows need the potential the states were
// solved at. A probe of more passes says what it took.
std::string probe_words() {
    const bool poisson = poisson_control::classl;
    if (integrated_step())
        return poisson
                   ? "one more current solve of the block iteration after Newton steps that take the rows "
                     "of the Poisson equation to their rounding floor"
                   : "one more current solve of the block iteration";
    return poisson ? "one more Newton step on the rows of the current and Poisson equations beyond their "
                     "rounding floor"
                   : "one more Newton step on the rows of the current equations beyond their rounding floor";
}
const std::string poisson_probe_words =
    "one more Newton step on the rows of the Poisson equation beyond their rounding floor";

// Whether the planes between two contacts judge the step: in 2D, whose
// written current densities are the currents of the planes' faces, for
// either method. A 3D run writes no current density, and its steps are
// judged by their contact currents; a 1D run writes the currents of the
// balance of its cells, which its planes do not measure.
bool planes_held() {
    return module_common_masks::domain_dimension == 2;
}

// The words of a bias step in the warnings.
std::string step_words(std::optional<int> step) {
    return step ? "bias step " + std::to_string(*step) : std::string("the bias step");
}

// `words` with its first letter a capital.
std::string capitalised(std::string words) {
    if (!words.empty())
        words.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(words.front())));
    return words;
}

// The current densities of a 2D step whose planes of faces carry another
// current than the contact's, by more than the share of it, within the
// rounding of their faces (levels of the majority carrier a few units in the
// last place apart): the warning names the step, where the planes stand
// along their axis and how far off the densities there are.
void warn_unresolved_densities(std::string_view driver, std::optional<int> step) {
    const auto& planes = mod_update_current_contacts::last_planes;
    if (!planes_held() || !planes.applies || planes.off_planes == 0 || planes.scale == 0.0) return;
    const array1<double>& nodes = planes.axis == 1   ? g::xgridv_nm
                                  : planes.axis == 2 ? g::ygridv_nm
                                                     : g::zgridv_nm;
    const std::string axis = planes.axis == 1 ? "x" : planes.axis == 2 ? "y" : "z";
    using fortran_format::format_es_lettered;
    out::write("(A,F0.1,A,F0.1,A)",
               {" Warning " + std::string(driver) + ": The current densities that " + step_words(step) +
                    " writes between " + axis + " = ",
                nodes(planes.off_from), " and ", nodes(planes.off_to),
                " nm are not its current: there the planes of faces between the contacts differ from the "
                "contact current by up to " +
                    format_es_lettered(planes.off_largest / planes.scale, 10, 3) + " of " +
                    current_functions::scale_text(planes.carriers, "it") + ", more than " +
                    std::string(current_functions::share_text(planes.carriers)) +
                    ", within the rounding of their faces, whose levels lie a few units in the last place "
                    "apart."});
}

// A step has not converged, whatever its iterations say, where one of three
// measures exceeds its allowance; the test needs contacts at different
// voltages or a generation: at equal voltages a device without generation
// carries no current, and the computed one is noise.
void check_conservation(std::string_view driver, bool block_iterative, std::optional<int> step) {
    namespace c = current;
    if (!mod_update_current_contacts::measured_step()) return;
    double sum = 0.0;
    for (int i = 1; i <= c::num_current_clusters; ++i)
        sum += c::current_through_contactsv(i, 1) + c::current_through_contactsv(i, 2);
    const std::string controls = block_iterative ? block_controls() : coupled_controls;
    const auto unconverged = [&] {
        out::line(" The bias step is not converged.");
        out::line(controls);
        note_unconverged(step);
    };
    // 1. The planes between two contacts of which one lies before the other
    // along an axis carry the contact current where the levels solve the
    // current equations. The solves leave the rounding of the face currents
    // there: a plane more than the share of the carrier rule
    // (current_functions::share_of_current: 1e-3 of the contact current,
    // under a generation 1e-4 of the largest carrier current at the contacts
    // where that rule acts) beyond the rounding of its faces and of the
    // contact current shows levels that do not solve the current equations.
    // In 2D it marks the step, whatever the method: the written current
    // densities are those faces' currents. A coupled step's planes off by
    // more than the share are judged by a further solve of the step
    // instead (mod_update_current_contacts::last_planes_at_rounding): where
    // it brings them nearer the contact current, within their allowance or
    // beyond it, the step's bound was too loose and they mark it; where it
    // does not, they stand at the rounding of their faces, which their
    // allowance only estimates, and a tighter bound does not move them. Where that rounding
    // exceeds the share (planes that do not resolve the current) check 2 also
    // judges the contact currents by the probe of the whole step, and the
    // step's densities that the rounding leaves off by more than the share
    // are said to be so. In 3D, which writes no current density, such a plane marks
    // only the block iteration's method as failed, for its other means
    // should the contact currents be off (block_step). Not in 1D, where the
    // planes of a converged diode lie beyond that allowance at low bias
    // (1.3e-2 against 7.6e-3 at 0.1 V on 2 nm cells) and the written
    // currents are the balance of the cells.
    const bool one_d = module_common_masks::domain_dimension == 1;
    const auto& planes = mod_update_current_contacts::last_planes;
    const bool plane_off = !one_d && planes.applies && planes.plane_deviation > planes.plane_allowance;
    if (plane_off && block_iterative) method_failed = true;
    const bool judged = planes_held() && mod_update_current_contacts::last_planes_judged;
    // The planes mark the step: the deviation the warning gives, and why.
    const auto planes_mark = [&](double deviation, const std::string& why) {
        out::write("(A,ES12.4,A,ES12.4,A)",
                   {" Warning " + std::string(driver) +
                        ": The current through the planes between the contacts differs from the contact "
                        "current by up to ",
                    deviation,
                    ", more than " + std::string(current_functions::share_text(planes.carriers)) + " of " +
                        current_functions::scale_text(planes.carriers, "it") + ", ",
                    planes.scale, why});
        unconverged();
    };
    if (judged && !mod_update_current_contacts::last_planes_at_rounding) {
        // Where the probe finds the contact currents right, the bound was
        // too loose for the field alone.
        const auto& probe = mod_update_current_contacts::last_rows;
        planes_nearer = probe.probed && probe.moved <= probe.allowance;
        planes_mark(planes.off_largest,
                    ", and a further solve of the step brings it nearer the contact current.");
        return;
    }
    if (!judged && plane_off && planes_held()) {
        planes_mark(planes.plane_deviation, ", beyond their rounding and that of the contact current.");
        return;
    }
    warn_unresolved_densities(driver, step);
    // 2. Every path and contact layout: steps of the step's equations
    // toward their solution, the Poisson rows' included, show how far the
    // contact currents are from those of the solution (probe_step); a
    // distance beyond the allowance (the share of the carrier rule of the
    // largest contact current, or under a generation of the largest carrier
    // current at the contacts, at least the contact currents' rounding)
    // marks the bias step. The
    // second probe, without the Poisson rows' residual, tells which controls
    // act: the Poisson solves' bound where the Poisson rows make the larger
    // part of the move or more than the allowance, the method's where the
    // current rows do.
    const auto& rows = mod_update_current_contacts::last_rows;
    // Written so that a move that is not a number marks the step.
    if (rows.probed && !(rows.moved <= rows.allowance)) {
        out::line(" Warning " + std::string(driver) + ": " + capitalised(rows.words) +
                  " moves the current of contact " + std::to_string(rows.moved_contact) + " by " +
                  mod_update_current_contacts::moved_figure(rows.moved, 12, 4) + ", more than " +
                  mod_update_current_contacts::allowance_words(rows) + ".");
        out::line(" The bias step is not converged.");
        bool poisson = false, current_rows = true;
        if (rows.split) {
            out::line(" Of that move the residual of the Poisson equation makes up to " +
                      mod_update_current_contacts::moved_figure(rows.poisson_moved, 12, 4) +
                      " and that of the current equations up to " +
                      mod_update_current_contacts::moved_figure(rows.current_moved, 12, 4) + ".");
            const double allowed = rows.allowance;
            poisson = rows.poisson_moved > allowed || !(rows.poisson_moved < rows.current_moved);
            current_rows = rows.current_moved > allowed || rows.current_moved > rows.poisson_moved;
        } else if (rows.poisson_only) {
            poisson = true;
            current_rows = false;
        }
        if (poisson) out::line(poisson_controls);
        if (current_rows) out::line(controls);
        poisson_rows_only = !current_rows;
        note_unconverged(step);
        return;
    }
    // 3. The contact currents add up to zero, within the probe's allowance;
    // where a contact takes the balance of the discrete equations they do so
    // by construction (in 1D always).
    if (one_d || std::abs(sum) <= rows.allowance) return;
    out::write("(A,ES12.4,A)", {" Warning " + std::string(driver) +
                                    ": The contact currents do not add up to zero: their sum ",
                                sum, " exceeds " + mod_update_current_contacts::allowance_words(rows) + "."});
    unconverged();
}

// The residual of the current rows beyond their rounding floor at the end
// of a step, for the contact check: after either method, but not after an
// integrated 1D step, whose levels do not solve the box equations of the
// rows.
std::vector<double> rows_beyond_floor() {
    if (current::num_current_clusters < 2) return {};
    if (integrated_step()) return {};
    const std::string carriers = mod_transport_models::getchargecarriersc();
    return functionals_newton_coupled::current_rows_beyond_floor(carriers != "hl-only",
                                                                 carriers != "el-only");
}

// The fields that a probe changes, kept and put back: the potential, the
// built-in potential, the levels, the cell currents of 1D and the net rates
// of the current block.
class kept_fields {
  public:
    // With restore_at_end false the fields are put back only by restore().
    explicit kept_fields(bool restore_at_end = true)
        : restore_at_end_(restore_at_end), phi_(copy(potentials::phiv)),
          built_in_(copy(potentials::builtinpotentialv)), fn_(copy(fermi_level::fermi_nv)),
          fp_(copy(fermi_level::fermi_pv)), el_cells_(copy(current_1d::current_el1dv)),
          hl_cells_(copy(current_1d::current_hl1dv)), gen_el_(copy(current::gen_rec_elv)),
          gen_hl_(copy(current::gen_rec_hlv)), generation_(copy(current::generationmaterialgridv)),
          integrated_(current_1d::integrated_currentl) {}
    kept_fields(const kept_fields&) = delete;
    kept_fields& operator=(const kept_fields&) = delete;
    ~kept_fields() {
        if (restore_at_end_) restore();
    }
    // The fields as they were when kept.
    void restore() const {
        put(phi_, potentials::phiv);
        put(built_in_, potentials::builtinpotentialv);
        put(fn_, fermi_level::fermi_nv);
        put(fp_, fermi_level::fermi_pv);
        put(el_cells_, current_1d::current_el1dv);
        put(hl_cells_, current_1d::current_hl1dv);
        put(gen_el_, current::gen_rec_elv);
        put(gen_hl_, current::gen_rec_hlv);
        put(generation_, current::generationmaterialgridv);
        current_1d::integrated_currentl = integrated_;
    }

  private:
    static std::vector<double> copy(const array1<double>& a) { return {a.begin(), a.end()}; }
    static void put(const std::vector<double>& v, array1<double>& a) {
        std::copy(v.begin(), v.end(), a.begin());
    }
    bool restore_at_end_;
    std::vector<double> phi_, built_in_, fn_, fp_, el_cells_, hl_cells_, gen_el_, gen_hl_, generation_;
    bool integrated_;
};

// Where an attempt at a bias step started, for a retry of the step that
// starts there again: the fields (kept_fields; with `fields` false only the
// rest), the steps noted unconverged, the failure counts that the run
// reports at its end or that the loops compare (the nonlinear Poisson
// solves that did not converge, the conjugate gradients that stopped at
// their limit), and the note of the present driver call. Both the block
// iteration and the coupled Newton retry through it.
class attempt_start {
  public:
    explicit attempt_start(bool fields)
        : noted_(unconverged_steps.size()), poisson_(mod_non_linear_poisson::unconverged_solves),
          cg_(current_work::spent.unconverged_cg_solves) {
        if (fields) fields_.emplace(false);
    }
    // Everything as it was at the start of the attempt.
    void restore() const {
        if (fields_) fields_->restore();
        unconverged_steps.resize(noted_);
        mod_non_linear_poisson::unconverged_solves = poisson_;
        current_work::spent.unconverged_cg_solves = cg_;
        noted_call = -1;
    }

  private:
    std::optional<kept_fields> fields_;
    std::size_t noted_;
    int poisson_, cg_;
};

// The largest change of the potential (V) from `before`; not a number
// where a change is not.
double potential_move(const std::vector<double>& before) {
    return generalmath::largest_change(potentials::phiv.flat(), before);
}

// Newton steps of the Poisson rows alone at the present levels, on their
// rows beyond the rounding floor, until one changes the potential by
// `settled` (V) at most: true where that happens within 20 steps, false
// where it does not or a step is not a number. The Poisson rows converge
// quadratically: once a step is that small, what is left is of the order
// of its square over k_B T / q.
bool poisson_to_floor(double settled) {
    for (int k = 1; k <= 20; ++k) {
        const std::vector<double> before(potentials::phiv.begin(), potentials::phiv.end());
        functionals_newton_coupled::step_beyond_floor(true, false, false, true, true);
        const double size = potential_move(before);
        if (!std::isfinite(size)) return false;
        if (size <= settled) return true;
    }
    return false;
}

// The ohmic contacts' rows of the Poisson equation take their values from
// the built-in potential, the equilibrium solve with zero-field contacts,
// which ends at the bound of "nonlinear-poisson-residual" like every other
// Poisson solve: a loose bound leaves the contacts' potentials, and the
// current of every later step, off while each step's own rows stand at
// their floor (1d-4 puts the contacts of the 2 um Si diode 45 mV off and
// its current 10 % off). Newton steps of that equilibrium solve on its rows
// beyond their rounding floor give the change that takes it to its
// solution (built_in_step), kept for the built-in potential it was found
// for (built_in_for).
void built_in_change() {
    namespace po = potentials;
    namespace fl = fermi_level;
    const std::vector<double> built_in(po::builtinpotentialv.begin(), po::builtinpotentialv.end());
    if (built_in == built_in_for) return;
    built_in_for = built_in;
    built_in_step.assign(built_in.size(), 0.0);
    const kept_fields kept;
    const bool was_built_in = poisson_control::built_inl;
    std::copy(built_in.begin(), built_in.end(), po::phiv.begin());
    fl::fermi_nv.fill(fl::fermi_equilibrium);
    fl::fermi_pv.fill(fl::fermi_equilibrium);
    poisson_control::built_inl = true;
    // Newton steps until they change the potential by 1 nV at most; where
    // 20 steps do not get there, or a step is not a number, the built-in
    // potential is taken as it is.
    if (!poisson_to_floor(1e-9)) std::copy(built_in.begin(), built_in.end(), po::phiv.begin());
    poisson_control::built_inl = was_built_in;
    for (std::size_t a = 0; a < built_in.size(); ++a)
        built_in_step[a] = po::phiv.flat()[a] - built_in[a];
}

// The settings of a 1D current solve at least as tight as with the
// default controls: 15 linear iterations of each block iteration and 10
// block iterations at least, bounds of 1e-10 at most, and the integrated
// levels unrelaxed while their change shrinks, then relaxed by 0.2 at most
// (at 0.5 the levels of a long diode swing about their solution; relaxed by
// 0.2 from the start, their change shrinks only by 0.8 an iteration). The
// probe of an integrated step measures how far its current lies from the
// one solved at its potential:
// with the input's controls, which may be what left the step short, it
// would measure one more of their iterations, which moves the current of a
// slowly settling solve by a small part of its distance.
current_block::settings converged_current_solve() {
    current_block::settings s = current_block::settings_of(1, "solve_current_problem");
    s.iterations = std::max(s.iterations, 15);
    s.block_iterations = std::max(s.block_iterations, 10);
    s.residual = std::min(s.residual, 1e-10);
    s.block_residual = std::min(s.block_residual, 1e-10);
    s.relaxation = std::min(s.relaxation, 0.2);
    s.relaxation_given = false;
    s.unrelaxed_while_shrinking = true;
    return s;
}

// The moves of the contact currents over the steps of a probe, and when
// they tell how far the solution lies: after a step whose move is within
// 1e-2 of the allowance (where even a slowly shrinking sequence of such
// moves stays within it) or at the rounding of the contact currents, after
// a step that has taken a current beyond the allowance (the step is not
// converged whatever follows), after `shrinking` steps or more whose last
// move is at most half the one before, or after `limit` steps. Two moves
// of nearly one size tell little of the rate: the passes of a lit 10 um
// n-Si resistor's integrated block iteration at 0.1 V moved its current by
// 6.3e-5 of it twice and then by 6.3e-6, 1.3e-4 in all, where the step lay
// 1.1e-4 from its solution; the rate of the first two put it 1.4e-2 off.
// What is
// left beyond the last table is the sum of the moves still to come were
// they to shrink at the rate of the last two: 0 after one step or a move
// of 1e-3 of the allowance at most; where the moves do not shrink, the
// last move once more if it is that small, else an infinite rest, since
// nothing bounds the distance then.
class probe_moves {
  public:
    probe_moves(const mod_update_current_contacts::contact_table& from,
                const mod_update_current_contacts::probe_bounds& bounds, int limit, int shrinking)
        : from_(from), last_(from), bounds_(bounds), limit_(limit), shrinking_(shrinking) {}

    // Takes the table after one more step; true when the probe may stop.
    bool add(mod_update_current_contacts::contact_table table) {
        previous_ = moved_;
        moved_ = mod_update_current_contacts::largest_change(last_, table).first;
        const bool beyond =
            !(mod_update_current_contacts::largest_change(from_, table).first <= bounds_.allowance);
        last_ = std::move(table);
        ++steps_;
        return settled() || beyond || steps_ >= limit_ || (steps_ >= shrinking_ && moved_ <= 0.5 * previous_);
    }
    bool settled() const {
        return steps_ > 0 && moved_ <= std::max(1e-2 * bounds_.allowance, bounds_.rounding);
    }
    int steps() const { return steps_; }
    mod_update_current_contacts::probe_result result(std::string words) const {
        double rest = 0.0;
        if (steps_ > 1 && !(moved_ <= std::max(1e-3 * bounds_.allowance, bounds_.rounding))) {
            const double rate = moved_ / previous_;
            rest = rate < 1.0  ? moved_ * rate / (1.0 - rate)
                   : settled() ? moved_
                               : std::numeric_limits<double>::infinity();
        }
        return {last_, rest, std::move(words), {}};
    }
    // A probe whose steps are not numbers: the distance is not bounded.
    mod_update_current_contacts::probe_result unbounded(std::string words) const {
        return {last_, std::numeric_limits<double>::infinity(), std::move(words), {}};
    }

  private:
    mod_update_current_contacts::contact_table from_, last_;
    mod_update_current_contacts::probe_bounds bounds_;
    double moved_ = 0.0, previous_ = 0.0;
    int limit_, shrinking_, steps_ = 0;
};

// "<n> <what>" with the plural of `what` where n is not 1.
std::string counted(int n, const std::string& what, const std::string& plural) {
    return std::to_string(n) + " " + (n == 1 ? what : plural);
}

const std::string poisson_floor_words =
    "Newton steps that take the rows of the Poisson equation to their rounding floor";

// The probe of a step (see step_probe): from the present fields and the
// step's contact table `from`, steps of the step's equations toward their
// solution, the fields as they were afterwards. An integrated 1D step takes
// the Poisson rows to their rounding floor at the present levels (Newton
// steps until one moves the potential by 1e-3 k_B T / q at most), then one
// more current solve of the block iteration at that potential, and, where
// the contact currents moved by more than 1e-2 of the allowance, both
// again until a pass moves them less than the one before, six passes at
// most: the block iteration converges linearly, one such pass moves a
// slowly settling step by a part of its distance only, and the last pass's
// move against the one before gives the rate. The first passes of a step
// at high injection can move the currents more than the one before (the
// 2 um Si diode at 1 V: 1.7e-5, 2.4e-5, 2.3e-5, then shrinking at 0.8 per
// pass), which two passes alone would take for moves that never shrink,
// an unbounded distance. Every other step takes one
// Newton step of the potential and both carriers' levels together on the
// rows beyond their rounding floor; where it moves the potential by more
// than 1e-2 k_B T / q the step lies beyond the range in which one Newton
// step tells the distance (a GaAs diode whose Poisson solves stop at 1d-3
// lies 0.1 V off, and one step moved its current by 2.5e-4 where it was
// 3.3e-2 off), so the probe starts again with the Poisson rows at their
// floor; further Newton steps follow while the currents move by more than
// 1e-2 of the allowance. With `rows` current_rows the Poisson rows'
// residual is left out: the integrated step takes no Poisson step, the
// Newton step moves the potential only with the levels; with poisson_rows
// the current rows' residual is, and the levels move only with the
// potential. Where the densities are those of quantum states the potential
// stays: each carrier's levels take their Newton step alone.
mod_update_current_contacts::probe_result
probe_step(mod_update_current_contacts::probe_rows rows,
           const mod_update_current_contacts::contact_table& from,
           const mod_update_current_contacts::probe_bounds& bounds) {
    namespace fnc = functionals_newton_coupled;
    using mod_update_current_contacts::probe_rows;
    const bool whole = rows != probe_rows::current_rows;
    const bool classical_whole = whole && poisson_control::classl;
    if (classical_whole) built_in_change();
    const kept_fields kept;
    // The whole step's Poisson rows take the contacts' values of the
    // built-in potential at its solution.
    const auto take_built_in = [&] {
        if (classical_whole)
            for (std::size_t a = 0; a < built_in_step.size(); ++a)
                potentials::builtinpotentialv.flat()[a] += built_in_step[a];
    };
    take_built_in();
    const std::string carriers = mod_transport_models::getchargecarriersc();
    const bool el = carriers != "hl-only", hl = carriers != "el-only";
    const double v_t = physical_data::kbt;
    // The planes where the steps end, where the caller asks for them (the
    // fields are still those of the steps).
    const auto with_planes = [&bounds](mod_update_current_contacts::probe_result r) {
        if (bounds.planes) r.planes = mod_update_current_contacts::present_planes();
        return r;
    };
    if (!poisson_control::classl) {
        if (integrated_step()) {
            current_block::solve_current_problem(converged_current_solve());
            current_functions::define_current_clusters();
        } else {
            if (hl) fnc::step_beyond_floor(false, false, true, false, true);
            if (el) fnc::step_beyond_floor(false, true, false, false, true);
        }
        return with_planes({mod_update_current_contacts::contact_currents(), 0.0, {}, {}});
    }
    if (integrated_step()) {
        probe_moves moves(from, bounds, classical_whole ? 6 : 1, 2);
        for (;;) {
            if (classical_whole && !poisson_to_floor(1e-3 * v_t)) return moves.unbounded({});
            current_block::solve_current_problem(converged_current_solve());
            // The current solve released the contacts, which the table needs.
            current_functions::define_current_clusters();
            if (moves.add(mod_update_current_contacts::contact_currents())) break;
        }
        const std::string solves = classical_whole
                                       ? " more current solves of the block iteration, each after "
                                       : " more current solves of the block iteration";
        if (moves.steps() == 1 || !classical_whole) return with_planes(moves.result({}));
        return with_planes(moves.result("a further solve of the step: " + std::to_string(moves.steps()) +
                                        solves + poisson_floor_words +
                                        ", and the rest that the shrinking of their moves leaves"));
    }
    const bool current_residual = rows != probe_rows::poisson_rows;
    probe_moves moves(from, bounds, 8, 8);
    const auto newton_step = [&] {
        const std::vector<double> before(potentials::phiv.begin(), potentials::phiv.end());
        fnc::step_beyond_floor(true, el, hl, whole, current_residual);
        return potential_move(before);
    };
    const double first = newton_step();
    bool floor_first = false;
    if (rows == probe_rows::whole_step && !(first <= 1e-2 * v_t)) {
        kept.restore();
        take_built_in();
        if (!poisson_to_floor(1e-3 * v_t)) return moves.unbounded({});
        floor_first = true;
        newton_step();
    }
    while (!moves.add(mod_update_current_contacts::contact_currents())) {
        if (!std::isfinite(newton_step())) return moves.unbounded({});
    }
    if (moves.steps() == 1 && !floor_first) return with_planes(moves.result({}));
    const std::string equations = current_residual ? "current and Poisson equations" : "Poisson equation";
    std::string words = "a further solve of the step: ";
    if (floor_first) words += poisson_floor_words + ", then ";
    words += counted(moves.steps(), "Newton step", "Newton steps") + " on the rows of the " + equations +
             " beyond their rounding floor";
    if (moves.steps() > 1) words += ", and the rest that the shrinking of their moves leaves";
    return with_planes(moves.result(words));
}

// The contact table of the step, its checks' line and the checks. A 2D
// step is held to its planes (see check_conservation).
void close_step(std::string_view driver, bool block_iterative, std::optional<int> step) {
    mod_update_current_contacts::update_current_contacts(
        rows_beyond_floor, {probe_step, probe_words(), poisson_probe_words, poisson_control::classl},
        planes_held(), block_iterative && module_common_masks::domain_dimension > 1);
    check_conservation(driver, block_iterative, step);
}

// The Poisson step of the quantum 1D road: the quasi-Fermi levels fixed and
// the densities those of the last eigenstates, shifted by phi - potv_old.
void quantum_poisson_step(const settings& s, double tol) {
    mod_poisson_block::definepoissonproblem(false);
    out::write("(A,I8)", {" Newton: Max. iterations (NonLinPoissonIterations) = ", s.nonlin_iterations});
    out::write("(A,ES15.5)", {" Newton: Tolerance       (NonLinPoissonResidual)   = ", tol});
    std::span<double> phi = potentials::phiv.flat();
    bool check = false;
    int limit = s.nonlin_iterations;
    namespace sp = routines_sg_pois_pece;
    const std::string& method = cn::newtonmethodc;
    // As in the classical Poisson solve, the solvers test the functional's
    // residual as it is, Newton-1 with its rounding floor for a stalled
    // line search.
    newton_common::status st = newton_common::status::converged;
    if (method == "Newton-1") {
        const auto floored = newton_common::with_floor(sp::calc_fct_newt_sg_pois,
                                                       routines_poisson_class::residual_noise, phi.size());
        st = mod_newton::newton(phi, check, limit, tol, tol * dtolmin, s.nonlin_stepmax, alf,
                                floored.functional, sp::newton_corr_sg_pois, sp::calc_grad_newt_sg_pois,
                                system_specific_module::debuglevel > 0, floored.floor,
                                mod_newton::floor_end::stall);
    } else if (method == "Newton-2")
        st = mod_newton2::newton2(phi, check, limit, cn::newtonmaxlinesearchsteps, s.nonlin_stepmax, tol,
                                  sp::calc_fct_newt_sg_pois, sp::newton_corr_sg_pois);
    else if (method == "Newton-3")
        st = mod_newton3::newton3(phi, check, limit, cn::newtonmaxlinesearchsteps, tol,
                                  sp::calc_fct_newt_sg_pois, sp::newton_corr_sg_pois);
    if (check) {
        out::line("Nonlinear Poisson-Newton method converged to a local minimum.");
    } else if (!newton_common::converged(st)) {
        out::line("Nonlinear Poisson-Newton method did NOT converge within the iteration limit.");
        ++mod_non_linear_poisson::unconverged_solves;
    }
    mod_deallocate_poisson::deallocate_poisson();
}

void allocate_potv_old(std::string_view driver) {
    try {
        pass_over_mod::potv_old.allocate({g::lengvecv}, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error in " + std::string(driver) + ": Allocation failed."});
        stop();
    }
}

void copy_phi_to_potv_old() {
    std::copy(potentials::phiv.begin(), potentials::phiv.end(), pass_over_mod::potv_old.begin());
}

void block_iterative(const settings& s, const std::string& carriers, std::vector<double>& phi_old,
                     std::vector<double>& n_old, std::vector<double>& p_old, std::optional<int> step,
                     std::string_view driver) {
    out::print({"Solving block-iterative Current-Poisson equation."});
    bool solves_converged = true;
    for (int i = 1; i <= s.iterations; ++i) {
        out::print({"No. of 'current-poisson-iterations' = ", i});
        save(phi_old, n_old, p_old);
        current_banner();
        const int failed_before = current_work::spent.unconverged_cg_solves;
        current_block::solve_current_problem();
        solves_converged = current_work::spent.unconverged_cg_solves == failed_before;
        poisson_banner();
        {
            const current_work::timer t(current_work::spent.poisson_seconds);
            mod_poisson_block::poisson_block();
        }
        const changes c = changes_against(phi_old, n_old, p_old);
        change_lines(i, " (block-iterative)", c);
        if (converged(carriers, s.residual, c, driver)) break;
        if (i == s.iterations) {
            warning_block("block-iterative", i, driver);
            note_unconverged(step);
            method_failed = true;
            break;
        }
    }
    // Small changes of levels that conjugate gradients left unfinished say
    // nothing: a long device needs more steps than its nodes along it.
    if (!solves_converged) {
        method_failed = true;
        out::print({"Warning " + std::string(driver) +
                    ": Conjugate gradients of the current equations of the last iteration stopped at their "
                    "limit."});
        out::line(" Increase 'current-problem-cg-iterations' in '$numeric-control'.");
        note_unconverged(step);
    }
}

// The block iteration of a bias step and its checks. Where the checks find
// the step unconverged, not on the Poisson rows alone, after a failure of
// the method (method_failed), and the current block has another means for
// this run (current_block::take_other_means), the run says so and takes it:
// a classical step is solved again from where its attempt started
// (attempt_start), until it converges or no means is left; where the
// densities are those of quantum states, which the step has moved, the
// means serves the later steps. Means after which a classical step stays
// listed did not mend it and are given up again for the later steps, said
// once.
void block_step(const settings& s, const std::string& carriers, std::vector<double>& phi_old,
                std::vector<double>& n_old, std::vector<double>& p_old, std::optional<int> step,
                std::string_view driver) {
    const bool again = poisson_control::classl;
    const attempt_start start(again);
    const current_block::means_state means_before = current_block::means();
    std::vector<current_block::other_means> taken;
    for (;;) {
        poisson_rows_only = false;
        method_failed = false;
        block_iterative(s, carriers, phi_old, n_old, p_old, step, driver);
        close_step(driver, true, step);
        if (noted_call != driver_calls) return;
        const auto other =
            poisson_rows_only || !method_failed ? std::nullopt : current_block::take_other_means();
        if (!other) break;
        out::line(" Warning " + std::string(driver) + ": " + capitalised(step_words(step)) +
                  " did not converge with " + other->left +
                  (again ? "; the run solves it again, and its later steps, with "
                         : "; the run solves its later steps with ") +
                  other->taken + ".");
        if (!again) return;
        taken.push_back(*other);
        start.restore();
    }
    // Means after which the step stays listed did not mend it: whether the
    // method still failed with them or ended at its bounds, the later steps
    // start again from the means the step started with.
    if (taken.empty()) return;
    current_block::restore_means(means_before);
    out::line(" Warning " + std::string(driver) + ": " + capitalised(step_words(step)) +
              " did not converge with " + taken.back().taken +
              " either; the run solves its later steps with " + taken.front().left + " again.");
}

void coupled_1d(const settings& s, const std::string& carriers, double nonlin_tol,
                std::vector<double>& phi_old, std::vector<double>& n_old, std::vector<double>& p_old,
                std::optional<int> step) {
    const bool quantum = !poisson_control::classl;
    const int passes = quantum ? 5 : 1;
    bool outer_converged = !quantum;
    bool newton_converged = true;
    for (int o = 1; o <= passes; ++o) {
        if (quantum) {
            copy_phi_to_potv_old();
            mod_calculate_eigenstates::calculate_eigenstates(potentials::phiv.flat());
        }
        for (int i = 1; i <= s.iterations; ++i) {
            save(phi_old, n_old, p_old);
            newton_converged = coupling_step(carriers, cn::currentpoissonmethodcouplealll, classical_driver);
            poisson_banner();
            if (quantum)
                quantum_poisson_step(s, nonlin_tol);
            else
                mod_poisson_block::poisson_block();
            const changes c = changes_against(phi_old, n_old, p_old);
            change_lines(i, " (coupled) [inner loop]", c);
            if (converged(carriers, s.residual, c, classical_driver)) break;
            if (i == s.iterations) {
                out::print({"WARNING inner Current-Poisson loop: Maximum number of ", i,
                            "iterations reached (current-poisson-iterations). Not converged!!"});
                note_unconverged(step);
                break;
            }
        }
        if (!quantum) break;
        const double outer =
            generalmath::getresidual(potentials::phiv.flat(), pass_over_mod::potv_old.flat());
        out::print({"Outer Schroedinger-Poisson iteration #", o});
        out::print({"   Electrostatic potential: delta_phi = ", outer});
        if (s.residual > outer) {
            outer_converged = true;
            break;
        }
    }
    // An outer loop that ran out of passes is as unconverged as an inner one.
    if (!outer_converged) note_unconverged(step);
    if (!newton_converged) newton_unconverged(classical_driver, step);
    current_block::updaterecombinationrate();
}

// Opens the convergence log of the bias step `step` (2D and 3D coupled
// method): <current output>current-poisson-iterations<dim>_log<step>.dat.
void open_log(std::optional<int> step, std::vector<double>& phi_old, std::vector<double>& n_old,
              std::vector<double>& p_old) {
    std::string name = std::string(input_parser::rtrim(control_output::current_directory_out)) +
                       "current-poisson-iterations" +
                       std::string(input_parser::rtrim(dimension::dimensionc)) + "_log" +
                       (step ? zero_padded_integer::int_to_char999(*step) : std::string()) + ".dat";
    if (name.size() > 987) name.resize(987);
    reportcurrentpoissonconvergence(0, phi_old, n_old, p_old, true, name);
}

// The change of the potential in iteration i, on the console and as a log
// row (which then saves the present fields); returns the change.
double report_potential_change(int i, std::vector<double>& phi_old, std::vector<double>& n_old,
                               std::vector<double>& p_old) {
    const double delta_phi = generalmath::getresidual(potentials::phiv.flat(), phi_old);
    out::write("(A,I7)", {" No. of 'current-poisson-iterations'   = ", i});
    out::write("(A,EN22.9)", {"    Electrostatic potential: delta phi = ", delta_phi});
    reportcurrentpoissonconvergence(i, phi_old, n_old, p_old);
    return delta_phi;
}

void coupled_2d3d(const settings& s, const std::string& carriers, std::vector<double>& phi_old,
                  std::vector<double>& n_old, std::vector<double>& p_old, std::optional<int> step) {
    const bool quantum = !poisson_control::classl;
    open_log(step, phi_old, n_old, p_old);
    std::copy(potentials::builtinpotentialv.begin(), potentials::builtinpotentialv.end(),
              potentials::phiv.begin());
    out::print({"Check start value of Fermi levels. fermi_equilibrium or fermi_nV/fermi_pV?"});
    save(phi_old, n_old, p_old);
    if (quantum) copy_phi_to_potv_old();
    bool newton_converged = true;
    for (int i = 1; i <= s.iterations; ++i) {
        out::print({"No. of 'current-poisson-iterations' = ", i});
        save(phi_old, n_old, p_old);
        newton_converged = coupling_step(carriers, cn::currentpoissonmethodcouplealll, classical_driver);
        poisson_banner();
        if (quantum) pass_over_mod::potv_old.deallocate();
        mod_poisson_block::poisson_block();
        if (quantum) {
            allocate_potv_old(classical_driver);
            copy_phi_to_potv_old();
        }
        const double delta_phi = report_potential_change(i, phi_old, n_old, p_old);
        if (s.residual > delta_phi) break;
        if (i == s.iterations) {
            warning_block("coupled", i, classical_driver);
            note_unconverged(step);
            break;
        }
    }
    if (!newton_converged) newton_unconverged(classical_driver, step);
}

} // namespace

void reportcurrentpoissonconvergence(int iteration, std::vector<double>& phi_oldv,
                                     std::vector<double>& fermi_n_oldv, std::vector<double>& fermi_p_oldv,
                                     bool initialise, std::optional<std::string> filename) {
    if (initialise) {
        if (!filename) {
            out::print({"Error ReportCurrentPoissonConvergence: filename must be present."});
            stop();
        }
        if (log_channel.is_open()) log_channel.close();
        log_channel.open(directoryfileexist::native_path(*filename), std::ios::trunc);
        if (!log_channel) {
            out::print({"Error ReportCurrentPoissonConvergence: Unable to open file: ", *filename});
            stop();
        }
        log_channel << " CurrentPoissonIterations  delta_phi  delta_EFn  delta_EFp\n" << std::flush;
        return;
    }
    namespace fl = fermi_level;
    const double d_phi = generalmath::getresidual(potentials::phiv.flat(), phi_oldv);
    const double d_n = generalmath::getresidual(fl::fermi_nv.flat(), fermi_n_oldv);
    const double d_p = generalmath::getresidual(fl::fermi_pv.flat(), fermi_p_oldv);
    // A row is on disk before the next iteration starts, so a run that ends
    // early leaves a readable log.
    if (log_channel.is_open())
        log_channel << out::sformat("(I7,3EN22.9)", {iteration, d_phi, d_n, d_p}) << '\n' << std::flush;
    save(phi_oldv, fermi_n_oldv, fermi_p_oldv);
}

namespace {

// The three work arrays of one call, of lengvecv values each.
struct work_arrays {
    std::vector<double> phi_old, n_old, p_old;
};

work_arrays allocate_work(std::string_view driver) {
    work_arrays w;
    try {
        w.phi_old.assign(static_cast<std::size_t>(g::lengvecv), 0.0);
        w.n_old.assign(static_cast<std::size_t>(g::lengvecv), 0.0);
        w.p_old.assign(static_cast<std::size_t>(g::lengvecv), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error " + std::string(driver) + ": Allocation failed."});
        stop();
    }
    return w;
}

// The method code of the settings: "blockit", or "coupled" for both
// coupled codes ("anisotr" differs only inside the coupled Newton step).
std::string method_of(const settings& s, std::string_view driver) {
    const std::string method = s.method.substr(0, 7);
    if (method == "blockit") return method;
    if (method == "coupled" || method == "anisotr") return "coupled";
    out::print({"Error " + std::string(driver) + ": CurrentPoissonMethodC ill-defined."});
    stop();
}

void copy_field(array1<double>& to, const array1<double>& from) {
    std::copy(from.begin(), from.end(), to.begin());
}

// The coupled method of the 2D current-Poisson-Schroedinger iteration: a
// classical warm-up from the classical built-in potential and the
// equilibrium levels, then coupled Newton steps of potential and levels in
// the quantum mode, each followed by new eigenstates, and closing
// Schroedinger-Poisson and current solves.
void coupled_sg2d(const settings& s, const std::string& carriers, work_arrays& w, std::optional<int> step) {
    namespace fl = fermi_level;
    namespace po = potentials;
    out::print({"Solving coupled Current-Poisson equation."});
    open_log(step, w.phi_old, w.n_old, w.p_old);

    poisson_control::classl = true;
    out::print({"classL set to .TRUE. => classical calculation"});
    copy_field(po::builtinpotentialv, po::builtinpotential_clv);
    out::print({"Warning current_poisson_sg2D: BuiltInPotentialV set to BuiltInPotential_clV."});
    out::print({"                              Does this makes sense? Please check?"});
    copy_field(po::phiv, po::builtinpotential_clv);
    fl::fermi_nv.fill(fl::fermi_equilibrium);
    fl::fermi_pv.fill(fl::fermi_equilibrium);
    save(w.phi_old, w.n_old, w.p_old);
    for (int k = 1; k <= 4; ++k) {
        out::print({"Loop i = ", k});
        current_block::solve_current_problem();
        banner("Solve Poisson equation for fixed Fermi levels (classical calculation).");
        mod_poisson_block::poisson_block();
    }
    coupling_step(carriers, cn::currentpoissonmethodcouplealll, sg2d_driver);

    poisson_control::classl = false;
    out::print({"classL set to .FALSE. => quantum mechanical calculation"});
    // phi_old still holds the classical built-in potential of the warm-up's start.
    std::copy(w.phi_old.begin(), w.phi_old.end(), po::builtinpotentialv.begin());
    poisson_banner();
    mod_poisson_block::poisson_block();
    current_block::solve_current_problem();
    poisson_banner();
    mod_poisson_block::poisson_block();
    allocate_potv_old(sg2d_driver);
    copy_phi_to_potv_old();

    // The counter as it stands after the loop: the converged iteration, or
    // the limit plus 1 (also 1 when no iteration runs).
    int counter = 1;
    bool newton_converged = true;
    for (int i = 1; i <= s.iterations; ++i) {
        out::print({"No. of 'current-poisson-iterations'   = ", i});
        std::copy(po::phiv.begin(), po::phiv.end(), w.phi_old.begin());
        copy_phi_to_potv_old();
        newton_converged = coupling_step(carriers, true, sg2d_driver);
        const double delta_phi = report_potential_change(i, w.phi_old, w.n_old, w.p_old);
        if (s.residual > delta_phi) {
            counter = i;
            break;
        }
        if (i == s.iterations) {
            warning_block("coupled", i, sg2d_driver);
            note_unconverged(step);
            mod_calculate_eigenstates::calculate_eigenstates(po::phiv.flat());
            counter = s.iterations + 1;
            break;
        }
        mod_calculate_eigenstates::calculate_eigenstates(po::phiv.flat());
    }
    if (!newton_converged) newton_unconverged(sg2d_driver, step);

    pass_over_mod::potv_old.deallocate();
    poisson_banner();
    mod_poisson_block::poisson_block();
    reportcurrentpoissonconvergence(counter, w.phi_old, w.n_old, w.p_old);
    current_block::solve_current_problem();
    reportcurrentpoissonconvergence(counter, w.phi_old, w.n_old, w.p_old);
}

} // namespace

namespace {

// The anisotropic current equations of 3D (the stencil of the full mobility
// tensor) have no recombination or generation term: where the input gives
// one, the run says once that its results leave it out, naming each item
// that gives it and its line.
void warn_rates_not_taken() {
    if (rates_warned) return;
    rates_warned = true;
    namespace be = block_entries;
    struct given {
        std::string item;
        int line;
        std::string keyword;
    };
    std::vector<given> items;
    const auto switched_on = [&](std::string_view keyword,
                                 std::initializer_list<std::string_view> specifiers) {
        for (be::entries e(keyword); e.next();)
            for (std::string_view specifier : specifiers) {
                std::string value;
                if (!e.get(specifier, value)) continue;
                if (be::yes_no(input_parser::rtrim(value)).value_or(false))
                    items.push_back({std::string(specifier) + " = " + std::string(input_parser::rtrim(value)),
                                     e.line(), std::string(keyword)});
            }
    };
    switched_on("$simple-drift-models", {"SRH-recombination", "Auger-recombination", "direct-recombination"});
    if (mod_recombination::generation_on()) {
        switched_on("$import-data-on-material-grid", {"import-generation"});
        switched_on("$optical-absorption", {"import-solar-spectrum"});
    }
    if (items.empty()) return;
    std::string method;
    int method_line = -1;
    be::count_given("$numeric-control", be::source::input_file, "current-poisson-method", method,
                    method_line);
    out::line(" Warning current_poisson: The anisotropic current equations of 3D (current-poisson-method = " +
              std::string(input_parser::rtrim(method)) + ", line " + std::to_string(method_line) +
              ") take no recombination and no generation; the results leave out what these items give:");
    for (const given& g : items)
        out::line("   " + g.item + ": input file " + std::string(be::input_file()) + ", line " +
                  std::to_string(g.line) + ", " + g.keyword);
}

// The coupled method's step `solve` (its iterations and closing checks),
// run once. Where the checks find the step unconverged after a Newton
// solve of it that did not end at its residual bound (a failure of the
// method: mod_current_poisson_coupled::solves_off_bound), the run leaves, in
// this order, Newton-1 on the residual itself where its Newton solves took
// it (for the weighted rows), then the BiCGSTAB solves of their corrections
// where they took them (for those of the gathered Jacobian)
// (mod_current_poisson_coupled): one of them per failed attempt. A
// classical step is then solved again from where its attempt started
// (attempt_start). A step with quantum densities keeps its result: its
// states have moved on with the attempt. A step that every Newton solve
// ended at the bound has a bound too loose: it is listed, and takes no
// other means; so do one that the checks find off on the rows of the
// Poisson equation alone, and one whose planes a further solve of the step
// brings nearer its contact current while its contact currents are right
// (its bound too loose for the field it writes). Means that a classical step took, here or inside
// its Newton solves, and after which it stays listed did not mend it: they
// are given up again for its later steps, said once.
void with_gathered_fallback(const std::function<void()>& solve) {
    namespace cpc = mod_current_poisson_coupled;
    const bool classical = poisson_control::classl;
    const attempt_start start(classical && !(cpc::gathered_solves && cpc::weighted_rows));
    const bool weighted_before = cpc::weighted_rows, gathered_before = cpc::gathered_solves;
    for (;;) {
        cpc::products_tried = false;
        cpc::raw_rows_tried = false;
        cpc::solves_off_bound = false;
        poisson_rows_only = false;
        planes_nearer = false;
        solve();
        if (noted_call != driver_calls) return;
        const std::string failure = "The checks found " + cpc::step_words() + " not converged";
        const std::string then = classical ? "and this step again from its start" : "from the next step on";
        // Another means of the Newton changes nothing of the Poisson rows,
        // nor of a bound too loose for the field.
        if (!cpc::solves_off_bound || poisson_rows_only || planes_nearer) break;
        if (cpc::raw_rows_tried && !cpc::weighted_rows)
            cpc::leave_raw_rows(failure, then);
        else if (cpc::products_tried && !cpc::gathered_solves)
            cpc::leave_products(failure, then);
        else
            break;
        if (!classical) return;
        start.restore();
    }
    // The step stays listed: means it took, here or inside its Newton
    // solves, did not mend it, whether its Newton solves still failed with
    // them or ended at their bound.
    if (classical) cpc::restore_means(weighted_before, gathered_before, cpc::step_words());
}

} // namespace

void current_poisson(std::optional<int> sweep_step) {
    ++driver_calls;
    mod_current_poisson_coupled::bias_step = sweep_step;
    if (module_common_masks::domain_dimension == 3 && cn::currentpoissonmethod3d.substr(0, 7) == "anisotr")
        warn_rates_not_taken();
    const int dim = module_common_masks::domain_dimension;
    const settings s = settings_of(dim);
    const double nonlin_tol = getcontrols::getnonlinpoissonresidual(dim);
    const std::string carriers = mod_transport_models::getchargecarriersc();
    work_arrays w = allocate_work(classical_driver);
    if (method_of(s, classical_driver) == "blockit") {
        block_step(s, carriers, w.phi_old, w.n_old, w.p_old, sweep_step, classical_driver);
        return;
    }
    with_gathered_fallback([&] {
        out::print({"Solving coupled Current-Poisson equation."});
        const bool quantum = !poisson_control::classl;
        if (quantum) allocate_potv_old(classical_driver);
        if (dim == 1)
            coupled_1d(s, carriers, nonlin_tol, w.phi_old, w.n_old, w.p_old, sweep_step);
        else if (dim == 2 || dim == 3)
            coupled_2d3d(s, carriers, w.phi_old, w.n_old, w.p_old, sweep_step);
        if (quantum) pass_over_mod::potv_old.deallocate();
        close_step(classical_driver, false, sweep_step);
    });
}

} // namespace sq3::mod_current_poisson

namespace sq3::mod_current_poisson2d {

void current_poisson_sg2d(std::optional<int> sweep_step) {
    namespace cpi = mod_current_poisson;
    ++cpi::driver_calls;
    mod_current_poisson_coupled::bias_step = sweep_step;
    const cpi::settings s = cpi::settings_of(module_common_masks::domain_dimension);
    const std::string carriers = mod_transport_models::getchargecarriersc();
    cpi::work_arrays w = cpi::allocate_work(cpi::sg2d_driver);
    if (cpi::method_of(s, cpi::sg2d_driver) == "blockit") {
        cpi::block_step(s, carriers, w.phi_old, w.n_old, w.p_old, sweep_step, cpi::sg2d_driver);
        return;
    }
    cpi::with_gathered_fallback([&] {
        cpi::coupled_sg2d(s, carriers, w, sweep_step);
        cpi::close_step(cpi::sg2d_driver, false, sweep_step);
    });
}

} // namespace sq3::mod_current_poisson2d
