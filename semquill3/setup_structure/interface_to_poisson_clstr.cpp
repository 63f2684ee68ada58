/*
 * Sets the pyroelectric and piezoelectric interface polarization to zero wherever a material
 * interface touches a contact. The grid points of all contacts are first marked in one table over
 * the material grid cells. Each multiple point then looks up its surrounding cells in that table
 * and clears the affected entries of the shared arrays in polarizations. In one dimension this
 * covers the single interface of the point and, at the ends of the grid, the boundary values; in
 * two and three dimensions it goes face by face. Polarizations written to these arrays afterwards
 * would replace the zeros.
 */
#include "setup_structure/interface_to_poisson_clstr.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "setup_structure/material_data_block_four.hpp"
#include "store_data/polarizations.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace sq3::material_data_block_four {

namespace {

namespace g = gitter;
namespace pol = polarizations;

// Shared by the single notice in two and three dimensions and the notice per point in one
// dimension.
constexpr const char* pyro_contact_note =
    " Special treatment at contacts:  Pyroelectric polarization set to zero.";
constexpr const char* piezo_contact_note =
    " Special treatment at contacts: Piezoelectric polarization set to zero. ";

// Marks the cells of one contact's region cluster in the table.
void setpoissonclustertrue(std::span<const int> grid_points, std::vector<char>& in_contact) {
    // Cell numbers count from 1 while the table counts from 0. Numbers outside the table are
    // skipped, and a cell that several contacts share is simply marked again.
    for (const int cell : grid_points)
        if (cell >= 1 && cell <= static_cast<int>(in_contact.size()))
            in_contact[static_cast<std::size_t>(cell - 1)] = 1;
}

// in_contact[cell - 1] != 0 for every material grid point of a counted
// contact, built in one pass over the contacts' lists; empty without
// contacts.
std::vector<char> contact_cells() {
    using namespace std::string_view_literals;
    const int ohmic_v = mod_num_of_ohmics::num_of_ohmics("voltage"sv);
    const int ohmic_c = mod_num_of_ohmics::num_of_ohmics("current"sv);
    const int schottky_v = mod_num_of_schottkys::num_of_schottkys("voltage"sv);
    const int schottky_c = mod_num_of_schottkys::num_of_schottkys("current"sv);
    const int dirichlets = mod_num_of_dirichlets::num_of_dirichlets();
    const int neumanns = mod_num_of_neumanns::num_of_neumanns();
    const int mixed = mod_num_of_mixed::num_of_mixed();
    // An empty table stands for "no contact" and lets both users skip the lookup of the octants.
    if (ohmic_v + ohmic_c + schottky_v + schottky_c + dirichlets + neumanns + mixed == 0) return {};

    std::vector<char> in_contact(static_cast<std::size_t>(std::max(define_geometry::n_material_points, 0)),
                                 0);
    // Contact c is mapped to its region cluster, and the cluster to its grid points. Voltage and
    // current contacts are each counted from 1, so the kind passed here must match the kind whose
    // count bounds the loop.
    for (int c = 1; c <= ohmic_v; ++c)
        setpoissonclustertrue(mod_ohmic_grid_points::ohmic_grid_points(
                                  mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(c, "voltage"sv)),
                              in_contact);
    for (int c = 1; c <= ohmic_c; ++c)
        setpoissonclustertrue(mod_ohmic_grid_points::ohmic_grid_points(
                                  mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(c, "current"sv)),
                              in_contact);
    for (int c = 1; c <= schottky_v; ++c)
        setpoissonclustertrue(mod_schottky_grid_points::schottky_grid_points(
                                  mod_apply_schottky_to_cluster::apply_schottky_to_cluster(c, "voltage"sv)),
                              in_contact);
    for (int c = 1; c <= schottky_c; ++c)
        setpoissonclustertrue(mod_schottky_grid_points::schottky_grid_points(
                                  mod_apply_schottky_to_cluster::apply_schottky_to_cluster(c, "current"sv)),
                              in_contact);
    // The Dirichlet, Neumann and mixed contacts have no voltage or current kind, so one loop each
    // covers them.
    for (int c = 1; c <= dirichlets; ++c)
        setpoissonclustertrue(mod_dirichlet_grid_points::dirichlet_grid_points(
                                  mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(c)),
                              in_contact);
    for (int c = 1; c <= neumanns; ++c)
        setpoissonclustertrue(mod_neumann_grid_points::neumann_grid_points(
                                  mod_apply_neumann_to_cluster::apply_neumann_to_cluster(c)),
                              in_contact);
    for (int c = 1; c <= mixed; ++c)
        setpoissonclustertrue(
            mod_mixed_grid_points::mixed_grid_points(mod_apply_mixed_to_cluster::apply_mixed_to_cluster(c)),
            in_contact);
    return in_contact;
}

// The octant flags of multiple point m from the cell table.
void octant_flags(const std::vector<char>& in_contact, int m, std::span<bool> flags) {
    // Cleared first, so the caller gets defined flags even when there are no contacts, and storage
    // can be reused from point to point.
    std::fill(flags.begin(), flags.end(), false);
    if (in_contact.empty()) return;
    // Room for the 8 octants of three dimensions, so flags may have at most 8 entries. Its length
    // also sets how many octants are asked for.
    std::array<int, 8> cells{};
    const auto octants = std::span<int>(cells.data(), flags.size());
    structure_functions::getoctantsformultiplepoint(m, octants);
    for (std::size_t o = 0; o < flags.size(); ++o) {
        const int cell = octants[o];
        // An octant whose number lies outside the table, such as the initial 0, counts as not in a
        // contact. The range test must come before the table access.
        flags[o] = cell >= 1 && cell <= static_cast<int>(in_contact.size()) &&
                   in_contact[static_cast<std::size_t>(cell - 1)] != 0;
    }
}

void interface_line(const char* label, int m, double value) {
    out::write("(A,I4,A,EN18.8,A)", {label, m, ": ", value, " [C/m^2]"});
}

} // namespace

// Builds the whole cell table for a single point. A loop over many points should build it once and
// call octant_flags, as interface_to_poisson_clstr does.
void adjoin_to_poissoncluster(int m, std::span<bool> flags) {
    octant_flags(contact_cells(), m, flags);
}

void interface_to_poisson_clstr() {
    const int dim = module_common_masks::domain_dimension;
    std::vector<std::array<int, 3>> faces;
    // Past this test dim is 1, 2 or 3, which bounds the number of flags below. In one dimension
    // faces stays empty.
    if (dim == 2 || dim == 3)
        faces = getinterfacemapping();
    else if (dim != 1)
        stop("Error interface_to_poisson_clstr: domain_dimension ill-defined.");
    // Printed ahead of the test for contacts, so in two and three dimensions the notes appear even
    // when nothing is set to zero.
    if (dim > 1) {
        out::line(pyro_contact_note);
        out::line(piezo_contact_note);
    }

    const std::vector<char> in_contact = contact_cells();
    if (in_contact.empty()) return;
    std::array<bool, 8> storage{};
    // One flag per cell around a point: 2, 4 or 8 for one, two or three dimensions, which fits the
    // 8 entries of storage.
    const auto flags = std::span<bool>(storage.data(), static_cast<std::size_t>(1) << dim);
    for (int m = 1; m <= g::num_mult_points; ++m) {
        octant_flags(in_contact, m, flags);
        // Points without a contact cell around them keep their polarization.
        if (std::none_of(flags.begin(), flags.end(), [](bool f) { return f; })) continue;
        if (dim == 1) {
            out::line(" ");
            out::line(pyro_contact_note);
            out::line(piezo_contact_note);
            // In one dimension a point has one interface between its two cells, so a contact on
            // either side clears it. The lines printed next read the arrays back and thus show the
            // stored values.
            pol::interface_piezov(1, m) = 0.0;
            pol::interface_pyrov(1, m) = 0.0;
            interface_line(" interface (pyro)  ", m, pol::interface_pyrov(1, m));
            interface_line(" interface (piezo) ", m, pol::interface_piezov(1, m));
            // The grid node of the point on the first axis decides whether it also lies on an end
            // of the grid: node 1 clears entry 1 of the boundary arrays, node n_1 clears entry 2.
            // Inner nodes leave both untouched.
            const int node = g::coord_mult_pointsm(m, 1);
            if (node == 1) {
                out::line(" Special treatment at boundaries:  Pyroelectric polarization set to zero.  (left "
                          "boundary)");
                out::line(" Special treatment at boundaries: Piezoelectric polarization set to zero.  (left "
                          "boundary)");
                pol::boundary_pyro1dv(1) = 0.0;
                pol::boundary_piezo1dv(1) = 0.0;
            }
            if (node == g::n_1) {
                out::line(" Special treatment at boundaries:  Pyroelectric polarization set to zero. (right "
                          "boundary)");
                out::line(" Special treatment at boundaries: Piezoelectric polarization set to zero. (right "
                          "boundary)");
                pol::boundary_pyro1dv(2) = 0.0;
                pol::boundary_piezo1dv(2) = 0.0;
            }
            continue;
        }
        for (std::size_t f = 0; f < faces.size(); ++f) {
            // a and b are the octants on the two sides of the face, counted from 1, hence the
            // shift when the flags are read.
            const auto [a, b, axis] = faces[f];
            // One side in a contact is enough. A face between octants 1 and 2 is cleared if
            // flags[0] or flags[1] is set, while faces of the same point between two other octants
            // keep their values.
            if (flags[static_cast<std::size_t>(a - 1)] || flags[static_cast<std::size_t>(b - 1)]) {
                // The first index of the arrays is the position in the face list plus 1, so it
                // depends on the order in which getinterfacemapping returns the faces.
                pol::interface_piezov(static_cast<int>(f) + 1, m) = 0.0;
                pol::interface_pyrov(static_cast<int>(f) + 1, m) = 0.0;
            }
        }
    }
}

} // namespace sq3::material_data_block_four
