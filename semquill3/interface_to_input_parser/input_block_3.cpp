/*
 * Sorts the impurities of the input by type and adds up the doping of a cell for each impurity.
 * number_of_dopants supplies the counts with which assignimpuritynumbers must be called; that
 * function counts again and stops on a difference. Both, and get_doping too, walk the impurities
 * in ascending number, so the k-th donor of a map and the k-th donor of a cell are the same
 * impurity, and likewise for acceptors. dopant_characteristics takes such an impurity number, not
 * a position in a map.
 */
#include "interface_to_input_parser/input_block_3.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/doping/doping_functions.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <algorithm>
#include <vector>

namespace sq3::input_block_three {

namespace imp = mod_imp_inquiry_funcs;
namespace src = grid_sources;

// Each type keeps its own largest level count: two donors with 1 and 3 levels give donors = 2 and
// max_donor_levels = 3. Without impurities all counts stay 0. A new type number needs a case here
// and in the two other switches, which stop on unknown types as well.
dopant_counts number_of_dopants() {
    dopant_counts c;
    for (int n = 1; n <= imp::number_of_impurities(); ++n) {
        const int type = imp::impurity_type_number(n);
        const int levels = imp::impurity_number_of_levels(n);
        switch (type) {
        case 1:
            ++c.donors;
            c.max_donor_levels = std::max(c.max_donor_levels, levels);
            break;
        case 2:
            ++c.acceptors;
            c.max_acceptor_levels = std::max(c.max_acceptor_levels, levels);
            break;
        case 3:
            ++c.traps;
            c.max_trap_levels = std::max(c.max_trap_levels, levels);
            break;
        default:
            out::print({"Don't know impurity type number ", type, ", requested in"});
            out::print({"subroutine number_of_dopants_1D"});
            stop();
        }
        out::print({"type-name   = ", std::string(fortran_text::trim(imp::impurity_type(n)))});
        out::print({"type number = ", type});
    }
    return c;
}

void assignimpuritynumbers(int donors, int acceptors, int traps, std::span<int> donor_map,
                           std::span<int> acceptor_map, std::span<int> trap_map) {
    int in = 0, ip = 0, it = 0;
    for (int n = 1; n <= imp::number_of_impurities(); ++n) {
        switch (imp::impurity_type_number(n)) {
        case 1:
            // The counter rises even when the map is full, while the write is held back. With
            // donors = 1 and two donors in the input, only the first is stored, the counter ends
            // at 2 and the check below stops the run without a write past the map.
            if (++in <= donors) at1(donor_map, in) = n;
            break;
        case 2:
            if (++ip <= acceptors) at1(acceptor_map, ip) = n;
            break;
        case 3:
            if (++it <= traps) at1(trap_map, it) = n;
            break;
        default:
            out::print({"Error AssignImpurityNumbers: Unknown impurity type number = ", n});
            stop();
        }
    }
    // Tests for inequality, so a count that is too large, which would leave map entries unfilled,
    // stops the run too.
    if (in != donors) {
        out::print({"Error AssignImpurityNumbers: NumberOfDonors    /= in"});
        out::print({"                             NumberOfDonors     = ", donors});
        out::print({"                             in                 = ", in});
        stop();
    }
    if (ip != acceptors) {
        out::print({"Error AssignImpurityNumbers: NumberOfAcceptors /= ip"});
        out::print({"                             NumberOfAcceptors  = ", acceptors});
        out::print({"                             ip                 = ", ip});
        stop();
    }
    if (it != traps) {
        out::print({"Error AssignImpurityNumbers: NumberOfTraps     /= it"});
        out::print({"                             NumberOfTraps      = ", traps});
        out::print({"                             it                 = ", it});
        stop();
    }
}

// Both lists need room for all levels of the impurity. Entries after the returned count keep what
// the caller had in them.
int dopant_characteristics(int n, std::span<double> degeneracies, std::span<double> levels) {
    const int count = imp::impurity_number_of_levels(n);
    const auto& g = imp::impurity_degeneracies(n);
    const auto& e = imp::impurity_levels(n);
    for (int l = 1; l <= count; ++l) {
        at1(degeneracies, l) = static_cast<double>(at1(g, l));
        at1(levels, l) = at1(e, l);
    }
    return count;
}

void get_doping(int cell, int& donors, int& acceptors, std::span<int> donor_numbers,
                std::span<int> acceptor_numbers, std::span<double> donor_concentrations,
                std::span<double> acceptor_concentrations) {
    const int dim = src::dim();
    // This call also stops on a cell number outside the grid, before the number is used for the
    // material. The span below views x, cut to the axes the domain has.
    const auto x = input_block_one::material_coordinates(cell);
    const std::span<const double> coordinates(x.data(), static_cast<std::size_t>(dim));
    const int material = src::material_of(cell);
    const int impurities = imp::number_of_impurities();
    // Sums per impurity number; the caller's lists hold one entry per impurity.
    thread_local std::vector<double> sums;
    // Each thread has its own vector, so cells may be worked on in parallel as far as this buffer
    // goes. The sums must be zeroed on every call, or the doping of the previous cell would be
    // added; the memory itself is reused.
    sums.assign(static_cast<std::size_t>(impurities), 0.0);
    for (int f = 1; f <= doping_functions::num_doping_functions(); ++f) {
        const int n = doping_functions::doping_functions_impnum(f);
        // Several doping functions may name the same impurity and then add up: 1.0 and 0.5 give
        // 1.5.
        at1(sums, n) += doping_functions::doping_concentration(f, cell, coordinates, material);
    }
    donors = 0;
    acceptors = 0;
    for (int n = 1; n <= impurities; ++n) {
        switch (imp::impurity_type_number(n)) {
        case 1:
            // The count is raised first and then serves as the position counted from 1. An
            // impurity that no doping function names is still listed, with concentration 0.
            ++donors;
            at1(donor_numbers, donors) = n;
            at1(donor_concentrations, donors) = at1(sums, n);
            break;
        case 2:
            ++acceptors;
            at1(acceptor_numbers, acceptors) = n;
            at1(acceptor_concentrations, acceptors) = at1(sums, n);
            break;
        case 3:
            break;
        default:
            out::print({"Error get_doping: Unknown impurity type number = ", n});
            stop();
        }
    }
}

} // namespace sq3::input_block_three
