#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/text_util.hpp"
#include "input_parser/unit_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_update_current_contacts {

current_functions::plane_check last_planes;
row_check last_rows;

namespace {

void reset() {
    last_planes = {};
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

void update_current_contacts(std::span<const double> coupled_rows) {
    namespace c = current;
    const int dim = module_common_masks::domain_dimension;
    const print_unit u{unitcurrent(dim, "cm"), dim == 1 ? 1e-4 : dim == 2 ? 0.01 : 1.0};
    current_functions::define_current_clusters();
    if (c::num_current_clusters != c::num_contacts) {
        out::print({"Error update_current_contacts: Number of contacts has changed."});
        stop();
    }
    // In 1D the contacts take the cell current densities: an integrated step
    // keeps its integrated ones (the box-face formula does not reproduce
    // integrated levels: a minority carrier whose density changes by orders
    // of magnitude across a cell next to a contact comes out several times
    // too large), any other step those of the balance of its discrete
    // equations, which the end levels fix to the digits the face formula of
    // a majority carrier loses.
    const bool cells = dim == 1;
    // The contact currents and the planes ask for the same densities.
    const present_densities::reuse_scope reuse;
    if (cells && !current_1d::integrated_currentl) current_functions::box_face_current_1d();
    // Elsewhere each carrier's contacts take the balance of its discrete
    // equations where the faces of a contact lose the digits of its current.
    std::vector<double> el, hl;
    if (!cells) {
        el = current_functions::balanced_contact_currents("el");
        hl = current_functions::balanced_contact_currents("hl");
    }
    double sum = 0.0, largest = 0.0;
    for (int i = 1; i <= c::num_current_clusters; ++i) {
        const double i_n = cells
                               ? current_functions::current_1d_of_contact(i, current_1d::current_el1dv.flat())
                               : at1(el, i);
        c::current_through_contactsv(i, 1) = i_n;
        printcurrent2screen(u, i, "el", i_n);
        const double i_p = cells
                               ? current_functions::current_1d_of_contact(i, current_1d::current_hl1dv.flat())
                               : at1(hl, i);
        c::current_through_contactsv(i, 2) = i_p;
        printcurrent2screen(u, i, "hl", i_p);
        printcurrent2screen(u, i, "total", i_n + i_p);
        c::current_through_contactsv(i, 3) = at1(c::current_clusterm, i).voltage;
        sum += i_n + i_p;
        largest = std::max(largest, std::abs(i_n + i_p));
    }
    // Integrated 1D currents do not follow the box faces (see above), nor
    // do those of the anisotropic stencil.
    const bool anisotropic = dim == 3 && control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
    last_planes = c::num_current_clusters == 2 && !(cells && current_1d::integrated_currentl) && !anisotropic
                      ? current_functions::plane_conservation(c::current_through_contactsv(1, 1) +
                                                              c::current_through_contactsv(1, 2))
                      : current_functions::plane_check{};
    last_rows = {};
    if (!coupled_rows.empty()) {
        last_rows.tested = true;
        last_rows.shift = current_functions::planes_shift(coupled_rows);
        last_rows.current = last_planes.applies ? std::abs(last_planes.contact_current) : largest;
    }
    out::write("(A,EN22.9,1x,A,A)", {"        conservation of current ", sum * u.factor,
                                     std::string(input_parser::rtrim(u.label)), " (should be ~zero)"});
    // What the step's convergence checks held against their allowances, on
    // a line of its own, each allowance right after the figure it bounds. At
    // equal voltages the contact current is noise, and so are its ratios.
    bool biased = false;
    for (int i = 2; i <= c::num_current_clusters; ++i)
        biased = biased || c::current_through_contactsv(i, 3) != c::current_through_contactsv(1, 3);
    const double contact = std::abs(last_planes.contact_current);
    if (biased && last_planes.applies && contact != 0.0) {
        // The coupled Newton is held to its rows' share beyond their
        // rounding floor; the planes at that floor are no measure of it.
        if (last_rows.tested)
            out::write("(A,ES10.3,A,ES10.3,A,ES10.3,A)",
                       {"        rows beyond their rounding floor move the planes between the contacts by ",
                        last_rows.shift / contact, " of the contact current, allowed ", 1e-3,
                        "; the planes differ by up to ", last_planes.largest_deviation / contact,
                        " of it, at the rows' rounding floor, which no allowance bounds"});
        else
            out::write("(A,ES10.3,A,ES10.3,A)",
                       {"        planes between the contacts: the one nearest its allowance differs by ",
                        last_planes.plane_deviation / contact, " of the contact current, allowed ",
                        last_planes.plane_allowance / contact, " (1e-3 and the rounding of its faces)"});
    } else if (biased && last_rows.tested && last_rows.current != 0.0) {
        out::write("(A,ES10.3,A,ES10.3)",
                   {"        rows beyond their rounding floor: ", last_rows.shift / last_rows.current,
                    " of the largest contact current, allowed ", 1e-3});
    }
    mod_deallocate_current::deallocate_current_cluster();
}

} // namespace sq3::mod_update_current_contacts
