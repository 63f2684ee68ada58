#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/carrier_share.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/text_util.hpp"
#include "input_parser/unit_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sq3::mod_update_current_contacts {

current_functions::plane_check last_planes, last_planes_after;
bool last_planes_judged = false, last_planes_at_rounding = false;
row_check last_rows;

namespace {

void reset() {
    last_planes = {};
    last_planes_after = {};
    last_planes_judged = last_planes_at_rounding = false;
    last_rows = {};
}
const run_state::registrar registered{reset};

struct print_unit {
    std::string label;
    double factor = 1.0;
};

void printcurrent2screen(const print_unit& u, int contact, std::string_view label, double value) {
    out::write("(A,I3,A,A5,A,EN22.9,1x,A)",
               {" Contact no.", at1(current::current_clusterm, contact).poisson_cluster_number, " - ", label,
                " current ", value * u.factor, std::string(input_parser::rtrim(u.label))});
}

} // namespace

contact_table contact_currents(std::vector<double>* rounding) {
    namespace c = current;
    // In 1D the contacts take the cell current densities: an integrated step
    // keeps its integrated ones (the box-face formula does not reproduce
    // integrated levels: a minority carrier whose density changes by orders
    // of magnitude across a cell next to a contact comes out several times
    // too large), any other step those of the balance of its discrete
    // equations, which the end levels fix to the digits the face formula of
    // a majority carrier loses.
    const bool cells = module_common_masks::domain_dimension == 1;
    const present_densities::reuse_scope reuse;
    if (cells && !current_1d::integrated_currentl) current_functions::box_face_current_1d();
    // Elsewhere each carrier's contacts take the balance of its discrete
    // equations where the faces of a contact lose the digits of its current.
    current_functions::carrier_contact_currents el, hl;
    if (!cells) {
        el = current_functions::balanced_contact_currents("el");
        hl = current_functions::balanced_contact_currents("hl");
    }
    contact_table table;
    if (rounding) rounding->assign(static_cast<std::size_t>(c::num_current_clusters), 0.0);
    for (int i = 1; i <= c::num_current_clusters; ++i) {
        if (cells) {
            table.push_back({current_functions::current_1d_of_contact(i, current_1d::current_el1dv.flat()),
                             current_functions::current_1d_of_contact(i, current_1d::current_hl1dv.flat())});
        } else {
            table.push_back({at1(el.current, i), at1(hl.current, i)});
            if (rounding) at1(*rounding, i) = at1(el.rounding, i) + at1(hl.rounding, i);
        }
    }
    return table;
}

bool measured_step() {
    namespace c = current;
    if (c::num_current_clusters < 2 || !c::current_through_contactsv.allocated()) return false;
    for (int i = 2; i <= c::num_current_clusters; ++i)
        if (c::current_through_contactsv(i, 3) != c::current_through_contactsv(1, 3)) return true;
    return mod_recombination::generation_on();
}

std::pair<double, int> largest_change(const contact_table& from, const contact_table& to) {
    namespace c = current;
    double moved = 0.0;
    int contact = 0;
    for (int i = 1; i <= c::num_current_clusters && i <= static_cast<int>(to.size()); ++i) {
        const double change = std::abs(at1(to, i)[0] + at1(to, i)[1] - at1(from, i)[0] - at1(from, i)[1]);
        if (!(change <= moved)) {
            moved = change;
            contact = at1(c::current_clusterm, i).poisson_cluster_number;
        }
        // A change that is not a number stays the largest: no later one
        // compares above it.
        if (std::isnan(moved)) break;
    }
    return {moved, contact};
}

namespace {

// The largest current of either carrier at the contacts of `table` where a
// generation drives them (the carrier rule of the checks), else 0.
double carrier_scale_of(const contact_table& table) {
    if (!mod_recombination::generation_on()) return 0.0;
    double largest = 0.0;
    for (const auto& carriers : table)
        largest = std::max({largest, std::abs(carriers[0]), std::abs(carriers[1])});
    return largest;
}

// The planes between the two contacts of the present fields, compared with
// the current leaving contact 1 of `table`, whose rounding `faces` gives
// per contact; none where they do not measure the current: other than two
// contacts, integrated 1D currents and the anisotropic stencil (which do not
// follow the box faces), or the 2D equations with a magnetic field. The
// rows take a face between two nodes with the field's terms of each node's
// own octant (the conductance of the other face of that octant), so that
// the two rows see the face carry different currents, and the planes of
// faces do not carry the contact current even where the levels solve the
// rows (at 1 mT the shipped 2D diode's planes next to its p contact carry
// 5e-4 A/m against a contact current of 5e-11 A/m); the step is judged on
// its contact currents, by the rows of the solve and the probe, which take
// those terms as the solve does.
current_functions::plane_check planes_of(const contact_table& table, const std::vector<double>& faces) {
    namespace c = current;
    const int dim = module_common_masks::domain_dimension;
    const bool anisotropic = dim == 3 && control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
    const bool field = dim == 2 && control_magnetic::magnetic_field_strength != 0.0;
    if (c::num_current_clusters != 2 || (dim == 1 && current_1d::integrated_currentl) || anisotropic ||
        field || table.empty())
        return {};
    return current_functions::plane_conservation(table.front()[0] + table.front()[1], carrier_scale_of(table),
                                                 faces.empty() ? 0.0 : faces.front());
}

} // namespace

current_functions::plane_check present_planes() {
    std::vector<double> faces;
    const contact_table table = contact_currents(&faces);
    return planes_of(table, faces);
}

std::string largest_words(const row_check& rows) {
    return current_functions::scale_text(rows.carriers, "the largest contact current");
}

namespace {

// Whether the rounding of the contact currents is row_check's allowance.
bool rounding_acts(const row_check& rows) {
    return rows.rounding > current_functions::share_for(rows.carriers) * rows.largest;
}

} // namespace

std::string moved_figure(double moved, int w, int d) {
    if (std::isfinite(moved)) return fortran_format::format_es_lettered(moved, w, d);
    return "no finite amount (the step diverged)";
}

std::string allowance_words(const row_check& rows) {
    using fortran_format::format_es_lettered;
    // A step whose contact currents are all zero (the coupled Newton that
    // takes the unlit levels for the root of a lit step) has no current to
    // take a share of: nothing is allowed.
    if (rows.largest == 0.0 && rows.rounding == 0.0)
        return "the allowance of a step whose contact currents are all zero, " +
               format_es_lettered(0.0, 12, 4);
    return rounding_acts(rows)
               ? "the rounding of the contact currents, " + format_es_lettered(rows.rounding, 12, 4)
               : std::string(current_functions::share_text(rows.carriers)) + " of " + largest_words(rows) +
                     ", " + format_es_lettered(rows.largest, 12, 4);
}

namespace {

// The rounding of the contact currents of `table`: each is a sum of about
// as many terms as the device has unknowns, none larger than the carrier
// currents of the contacts, and so holds no more than the digits that
// leaves, a few units in the last place of their size times that count
// (the bound of a sum of that many terms); and the currents through the
// faces hold no more than the digits their level differences keep, which
// `faces` gives per contact (contact_currents).
double rounding_of(const contact_table& table, const std::vector<double>& faces) {
    double size = 0.0, face_rounding = 0.0;
    for (const auto& carriers : table)
        size += std::abs(carriers[0]) + std::abs(carriers[1]);
    for (double r : faces)
        face_rounding += r;
    return 4.0 * std::numeric_limits<double>::epsilon() * std::max(gitter::lengvecv, 1) * size +
           face_rounding;
}

// The probe of the step and, where it moves a current beyond the
// allowance, its second run without the Poisson rows' residual; of the
// Poisson rows alone where planes that the step is held to hold its current
// rows.
void probe_step(const step_probe& probe, const contact_table& table, bool planes_hold, bool planes) {
    last_rows.poisson_only = planes_hold && probe.poisson_rows;
    const probe_bounds bounds{last_rows.allowance, last_rows.rounding, planes};
    const probe_result whole =
        probe.step(last_rows.poisson_only ? probe_rows::poisson_rows : probe_rows::whole_step, table, bounds);
    if (planes && whole.planes) last_planes_after = *whole.planes;
    last_rows.words = !whole.words.empty()     ? whole.words
                      : last_rows.poisson_only ? probe.poisson_words
                                               : probe.words;
    last_rows.probed = true;
    std::tie(last_rows.moved, last_rows.moved_contact) = largest_change(table, whole.table);
    // A rest that is not a number leaves the step unbounded.
    last_rows.moved =
        std::isnan(whole.rest) ? std::numeric_limits<double>::infinity() : last_rows.moved + whole.rest;
    if (last_rows.poisson_only || !probe.poisson_rows || last_rows.moved <= last_rows.allowance) return;
    const probe_result current_rows = probe.step(probe_rows::current_rows, table, bounds);
    last_rows.split = true;
    last_rows.current_moved = largest_change(table, current_rows.table).first;
    last_rows.poisson_moved = largest_change(current_rows.table, whole.table).first;
}

} // namespace

namespace {

// What the probe's further solve did to the planes it judged, in the words
// of the checks line: where its steps leave the plane nearest its
// allowance, and, where it brought no plane nearer, that they stand at the
// rounding of their faces.
std::string further_words() {
    using fortran_format::format_es_lettered;
    const current_functions::plane_check& after = last_planes_after;
    if (!after.applies || after.scale == 0.0) return {};
    return "; the further solve of the step takes the one nearest its allowance to " +
           format_es_lettered(after.plane_deviation / after.scale, 10, 3) + ", allowed " +
           format_es_lettered(after.plane_allowance / after.scale, 10, 3) +
           (last_planes_at_rounding
                ? ", and brings no plane a long way nearer the contact current: the rounding "
                  "of the faces"
                : "");
}

} // namespace

void update_current_contacts(const std::function<std::vector<double>()>& rows_of_step,
                             const step_probe& probe, bool planes_held, std::optional<bool> planes_for_rows) {
    namespace c = current;
    const int dim = module_common_masks::domain_dimension;
    const print_unit u{unitcurrent(dim, "cm"), dim == 1 ? 1e-4 : dim == 2 ? 0.01 : 1.0};
    current_functions::define_current_clusters();
    if (c::num_current_clusters != c::num_contacts) {
        out::print({"Error update_current_contacts: Number of contacts has changed."});
        stop();
    }
    contact_table table;
    std::vector<double> face_rounding;
    double sum = 0.0, largest = 0.0;
    bool measured = false, planes_hold = false;
    // The contact currents, the planes, the rows and the probe's first step
    // ask for the same densities.
    std::optional<present_densities::reuse_scope> reuse;
    reuse.emplace();
    {
        table = contact_currents(&face_rounding);
        for (int i = 1; i <= c::num_current_clusters; ++i) {
            const double i_n = at1(table, i)[0], i_p = at1(table, i)[1];
            c::current_through_contactsv(i, 1) = i_n;
            printcurrent2screen(u, i, "el", i_n);
            c::current_through_contactsv(i, 2) = i_p;
            printcurrent2screen(u, i, "hl", i_p);
            printcurrent2screen(u, i, "total", i_n + i_p);
            c::current_through_contactsv(i, 3) = at1(c::current_clusterm, i).voltage;
            sum += i_n + i_p;
            largest = std::max(largest, std::abs(i_n + i_p));
        }
        // Under a generation the checks take the carrier rule
        // (current_functions::share_of_current).
        const double carrier_scale = carrier_scale_of(table);
        last_planes = planes_of(table, face_rounding);
        measured = measured_step();
        last_rows = {};
        last_planes_after = {};
        const current_functions::current_share rule =
            current_functions::share_of_current(largest, carrier_scale);
        last_rows.carriers = rule.carriers;
        last_rows.largest = rule.scale;
        last_rows.rounding = rounding_of(table, face_rounding);
        last_rows.allowance = std::max(rule.allowance(), last_rows.rounding);
        // Planes that resolve the current and stand in for the current rows
        // need no rows: those the step is held to, and those within their
        // allowance; planes whose rounding exceeds the share of the
        // current do not measure the contact currents.
        planes_hold = planes_for_rows.value_or(planes_held) && last_planes.applies && last_planes.resolves &&
                      (planes_held || !(last_planes.plane_deviation > last_planes.plane_allowance));
        const std::vector<double> rows =
            measured && rows_of_step && !planes_hold ? rows_of_step() : std::vector<double>{};
        if (!rows.empty()) {
            last_rows.tested = true;
            last_rows.bound = current_functions::planes_shift(rows);
            last_rows.current = last_planes.applies ? last_planes.scale : last_rows.largest;
        }
    }
    // Planes off the contact current by more than the share of it, of a
    // step held to them whose rows they do not stand in for, are judged by
    // the probe's further solve.
    const bool planes_judged =
        planes_held && !planes_for_rows.value_or(planes_held) && last_planes.off_planes > 0;
    last_planes_judged = last_planes_at_rounding = false;
    out::write("(A,EN22.9,1x,A,A)", {"        conservation of current ", sum * u.factor,
                                     std::string(input_parser::rtrim(u.label)), " (should be ~zero)"});
    // The probe's lines follow the lines of the contacts and their sum.
    if (measured && probe.step) probe_step(probe, table, planes_hold, planes_judged);
    if (planes_judged && last_planes_after.applies) {
        last_planes_judged = true;
        last_planes_at_rounding = !current_functions::planes_brought_nearer(last_planes, last_planes_after);
    }
    reuse.reset();
    // What the step's convergence checks measured against their allowances,
    // on a line of its own, each allowance right after the figure it bounds.
    using fortran_format::format_es_lettered;
    std::vector<std::string> parts;
    // The planes' figures are shares of their scale: the contact current,
    // or the largest carrier current at the contacts where that acts.
    const double plane_scale = last_planes.scale;
    const std::string of_plane_scale =
        " of " + current_functions::scale_text(last_planes.carriers, "the contact current");
    if (measured && last_planes.applies && plane_scale != 0.0) {
        // Planes that the step is not held to (those of 1D and 3D, which do
        // not give the written currents) are given as they are, without an
        // allowance.
        if (!planes_held)
            parts.push_back("planes between the contacts: they differ by up to " +
                            format_es_lettered(last_planes.largest_deviation / plane_scale, 10, 3) +
                            of_plane_scale + ", which no allowance bounds");
        else
            parts.push_back("planes between the contacts: the one nearest its allowance differs by " +
                            format_es_lettered(last_planes.plane_deviation / plane_scale, 10, 3) +
                            of_plane_scale + ", allowed " +
                            format_es_lettered(last_planes.plane_allowance / plane_scale, 10, 3) + " (" +
                            std::string(current_functions::share_text(last_planes.carriers)) +
                            " and the rounding of its faces and of the contact current)" + further_words());
    }
    const bool rows_part = measured && last_rows.tested && last_rows.current != 0.0;
    if (rows_part)
        parts.push_back(std::string(last_planes.applies
                                        ? "rows beyond their rounding floor move the current of "
                                          "a plane between the contacts by at most "
                                        : "rows beyond their rounding floor move a contact "
                                          "current by at most ") +
                        format_es_lettered(last_rows.bound / last_rows.current, 10, 3) +
                        (last_planes.applies ? of_plane_scale : " of " + largest_words(last_rows)));
    const double scale = last_rows.largest;
    if (last_rows.probed && scale != 0.0)
        parts.push_back(last_rows.words + " moves a contact current by " +
                        moved_figure(last_rows.moved / scale, 10, 3) + " of " + largest_words(last_rows) +
                        ", allowed " + format_es_lettered(last_rows.allowance / scale, 10, 3) +
                        (rounding_acts(last_rows) ? " (the rounding of the contact currents)" : ""));
    else if (rows_part)
        // The share of the current the bound stands after.
        parts.back() +=
            ", allowed " +
            format_es_lettered(
                current_functions::share_for(last_planes.applies ? last_planes.carriers : last_rows.carriers),
                10, 3);
    if (!parts.empty()) {
        std::string line = "        " + parts.front();
        for (std::size_t k = 1; k < parts.size(); ++k)
            line += "; " + parts[k];
        out::line(line);
    }
    mod_deallocate_current::deallocate_current_cluster();
}

} // namespace sq3::mod_update_current_contacts
