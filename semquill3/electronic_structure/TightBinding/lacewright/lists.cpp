// Look-ups in the engine's parameter tables and their print-outs.
#include "electronic_structure/TightBinding/lacewright/lists.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"

#include <string>
#include <vector>

namespace sq3::lacewright {

namespace {

// Finds the coupling record of an atom pair and the on-site record of an atom in the parameter
// tables, and prints those tables and the engine's linked lists. The look-ups go from a basis atom
// to its object and then compare element names within that object's records, returning a 1-based
// position. The list printers follow next from the head to null, so an empty list prints nothing.
// The two table printers share this separator between records and leave out blocks whose arrays
// are absent.
void record_separator() {
    out::line("");
    out::line("---");
}

} // namespace

void write_list(const names* head) {
    for (const names* n = head; n; n = n->next.get()) {
        // The names are converted to strings first, so that the whole node goes out as a single
        // line.
        std::vector<out::item> items;
        for (const element_name& e : n->nbr)
            items.emplace_back(e.str());
        out::line(fortran_format::free_format(items));
    }
}

void write_list(const dps* head) {
    for (const dps* n = head; n; n = n->next.get())
        out::line(fortran_format::free_format(std::vector<out::item>(n->nbr.begin(), n->nbr.end())));
}

void write_list(const ints* head) {
    // The array hangs on a pointer that may be null; such a node is passed over while the walk
    // goes on.
    for (const ints* n = head; n; n = n->next.get())
        if (n->nbr)
            out::line(fortran_format::free_format(std::vector<out::item>(n->nbr->begin(), n->nbr->end())));
}

void write_list(const cplxs* head) {
    for (const cplxs* n = head; n; n = n->next.get())
        out::print({n->nbr});
}

void write_list(const nearest_neighbour* head) {
    const auto values = [](const auto& v) {
        out::line(fortran_format::free_format(std::vector<out::item>(v.begin(), v.end())));
    };
    for (const nearest_neighbour* n = head; n; n = n->next.get()) {
        if (n->ind) values(*n->ind);
        if (n->order) values(*n->order);
        if (n->dist) values(*n->dist);
        if (n->vec) {
            // The triples are laid end to end on one line: (0, 0, 1) and (1, 0, 0) print as six
            // numbers.
            std::vector<int> flat;
            for (const auto& t : *n->vec)
                flat.insert(flat.end(), t.begin(), t.end());
            values(flat);
        }
        out::print({n->n_coupled});
    }
}

table_position check_pair(int i, int j) {
    const element_name& name_i = at1(parameter.basis.name, i);
    const element_name& name_j = at1(parameter.basis.name, j);
    // The order of the two objects decides which record wins when both hold the pair. With atom i
    // in object 2 and atom j in object 1, a match at position 4 of object 1 is returned as {1, 4}
    // only after object 2 had none. Atoms of the same object search it twice, with the same
    // outcome.
    for (const int object : {at1(parameter.basis.object, i), at1(parameter.basis.object, j)}) {
        const std::vector<pair_coupling>& pairs = at1(parameter.pair_data, object).pair;
        const int n = static_cast<int>(pairs.size());
        for (int p = 1; p <= n; ++p) {
            const auto& ions = at1(pairs, p).ions;
            // Both orders are tried because a pair is stored once, whichever atom the caller names
            // first.
            if ((at1(ions, 1) == name_i && at1(ions, 2) == name_j) ||
                (at1(ions, 1) == name_j && at1(ions, 2) == name_i))
                return {object, p};
        }
    }
    out::write("(3A)", {"ERROR in routine '", "check_pair", "' : "});
    out::line("");
    out::write("(5A)", {"no coupling parameters were included in the input files for the pair '",
                        name_i.str(), " - ", name_j.str(), "'."});
    // Reached only when neither object has the pair; the function has no value to return here, so
    // it relies on stop not coming back.
    stop();
}

table_position check_ion(int atom) {
    const int object = at1(parameter.basis.object, atom);
    const std::vector<ion_orbit>& ions = at1(parameter.ion_data, object).ion;
    const int n = static_cast<int>(ions.size());
    // Names are compared within the atom's own object, so the same element may carry different
    // on-site values in another object. The first match is returned.
    for (int p = 1; p <= n; ++p)
        if (at1(ions, p).name == at1(parameter.basis.name, atom)) return {object, p};
    stop("ERROR - incorrect reference atom list : check program algorithm.");
}

void write_list_pair_coupling(const mat_pair_coupling& table) {
    stage_title("TB COUPLING PARAMETERS");
    const int n = static_cast<int>(table.pair.size());
    for (int p = 1; p <= n; ++p) {
        const pair_coupling& r = at1(table.pair, p);
        record_separator();
        out::line("");
        // The index descriptor is built from p, so the number takes a width that suits it rather
        // than a fixed column.
        out::write("(A," + int_format(p) + ",A,A,1X,A)",
                   {"pair ", p, " = ", at1(r.ions, 1).str(), at1(r.ions, 2).str()});
        out::line("");
        out::line("");
        std::string order_format = "(";
        order_format += int_format(r.order);
        order_format += ",A)";
        out::write(order_format, {r.order, " nearest neighbours"});
        out::line("");
        out::write("(A,F10.6,A)", {"reference distance = ", r.ref_dist, " Angstrom"});
        // The three arrays are read side by side, so all must be present. The count comes from
        // coupling alone, and energy and dist must hold at least as many elements.
        if (r.coupling && r.energy && r.dist) {
            out::line("");
            out::line(" TB couplings energies ( eV ) and distance scaling exponent :");
            out::line("");
            const int c = static_cast<int>(r.coupling->size());
            for (int k = 1; k <= c; ++k)
                out::write("(2X,A,5X,F10.6,5X,F10.6)",
                           {at1(*r.coupling, k).str(), at1(*r.energy, k), at1(*r.dist, k)});
        }
    }
}

void write_list_ion_orbit(const mat_ion_orbit& table) {
    stage_title("ONSITE TB PARAMETERS");
    const int n = static_cast<int>(table.ion.size());
    for (int p = 1; p <= n; ++p) {
        const ion_orbit& r = at1(table.ion, p);
        record_separator();
        out::line("");
        out::write("(A," + int_format(p) + ",2A)", {"ion ", p, " = ", r.name.str()});
        out::line("");
        // The number of lines follows state, and energy is read at the same positions.
        if (r.state && r.energy) {
            out::line("");
            out::line(" TB orbital states and energies ( eV ) :");
            out::line("");
            const int s = static_cast<int>(r.state->size());
            for (int k = 1; k <= s; ++k)
                out::write("(2X,A,5X,F10.6)", {at1(*r.state, k).str(), at1(*r.energy, k)});
        }
        // The spin-orbit block needs the relativistic switch as well as both arrays, so data that
        // was read stays unprinted in a run without it.
        if (parameter.relat && r.so_orb && r.so_energy) {
            out::line("");
            out::line(" Spin-orbit orbital and energy ( eV ) :");
            out::line("");
            const int t = static_cast<int>(r.so_orb->size());
            for (int k = 1; k <= t; ++k)
                out::write("(2X,2A,5X,F10.6)", {at1(*r.so_orb, k).str(), " states", at1(*r.so_energy, k)});
        }
    }
}

} // namespace sq3::lacewright
