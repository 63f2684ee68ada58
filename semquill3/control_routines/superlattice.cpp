/*
 * Keeps the periodicity flags and answers from them whether states are computed at a superlattice
 * K vector. sl_calceigenstatesl first zeroes the components that the domain dimension does not
 * have and accepts K = 0, then needs superlatticel to be true before it compares the option text.
 * The flags start as false, and reset brings them back to that state.
 */
#include "control_routines/superlattice.hpp"

#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <cmath>
#include <string_view>

namespace sq3::superlattice {

bool superlattice1dl = false;
std::array<bool, 2> superlattice2dlv{};
std::array<bool, 3> superlattice2dlv_sim{};
std::array<bool, 3> superlattice3dlv{};

bool superlatticel() {
    switch (module_common_masks::domain_dimension) {
    case 1:
        return superlattice1dl;
    case 2:
        return superlattice2dlv[0] || superlattice2dlv[1];
    case 3:
        return superlattice3dlv[0] || superlattice3dlv[1] || superlattice3dlv[2];
    default:
        return false;
    }
}

bool sl_calceigenstatesl(double kx, double ky, double kz) {
    const int dim = module_common_masks::domain_dimension;
    if (dim < 2) ky = 0.0;
    if (dim < 3) kz = 0.0;
    // Tested before superlatticel, so that a structure without periodicity still gets its states
    // at K = 0.
    if (kx == 0.0 && ky == 0.0 && kz == 0.0) return true;
    if (!superlatticel()) return false;

    constexpr double tolerance = 1e-12;
    // The tolerance serves the diagonals: kx = 0.1 and ky = 0.1 + 1e-13 count as equal, whereas a
    // component required to vanish has to be exactly 0.0.
    const auto equal = [](double a, double b) { return std::abs(a - b) < tolerance; };
    const std::string_view option = control_numeric::superlatticeoptionc;
    if (option == "whole") return true;
    if (option == "100-only") return kx >= 0.0 && ky == 0.0 && kz == 0.0;
    if (option == "010-only") return kx == 0.0 && ky >= 0.0 && kz == 0.0;
    if (option == "001-only") return kx == 0.0 && ky == 0.0 && kz >= 0.0;
    if (option == "110-only") return kx >= 0.0 && ky >= 0.0 && kz == 0.0 && equal(kx, ky);
    if (option == "101-only") return kx >= 0.0 && ky == 0.0 && kz >= 0.0 && equal(kx, kz);
    if (option == "011-only") return kx == 0.0 && ky >= 0.0 && kz >= 0.0 && equal(ky, kz);
    if (option == "111-only") return kx >= 0.0 && ky >= 0.0 && kz >= 0.0 && equal(kx, ky) && equal(kx, kz);
    return false;
}

void reset() {
    superlattice1dl = false;
    superlattice2dlv.fill(false);
    superlattice2dlv_sim.fill(false);
    superlattice3dlv.fill(false);
}

const run_state::registrar registered{reset};

} // namespace sq3::superlattice
