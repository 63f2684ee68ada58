// The carrier densities the current equations see at an address: for the
// present potential phiv, with the quantum levels shifted by phiv - potv_old
// while potv_old is set (a quantum iteration runs), and the classical part
// alone while poisson_control::classl is set. Charge densities (C/m^3) and
// their derivatives with respect to the potential (C/(m^3 V)); callers take
// magnitudes.
#pragma once

#include "densities/density_dispatch.hpp"

#include <cstdint>
#include <string_view>

namespace sq3::present_densities {

double density_at(int adr, std::string_view chargec);
double deriv_density_at(int adr, std::string_view chargec);
// The density with the quantum levels unshifted: densities::getdensity_for_multiple_grid.
double unshifted_density_at(int adr, std::string_view chargec);

// unshifted_density_at of both carriers for a pass over the addresses:
// whether a reuse scope lives, the levels cover every address and the
// classical switch are looked up once, when the pass starts; none of them
// may change while it lives. The same values, kept on the same terms.
class unshifted_pass {
  public:
    unshifted_pass();
    double at(int adr, bool hole) const;

  private:
    bool kept_ = false; // a scope lives and both levels cover every address
    bool classical_ = false;
    density_dispatch::fermi_settings settings_{};
};

// While a reuse scope lives, these three keep each
// address's value of "el" and "hl" and return it again as long as the
// address's potential, potential shift, quasi-Fermi level and classical
// switch are bit for bit those it was computed for. One evaluation of the
// coupled equations asks for every node's densities many times (each
// current block, the mobilities and the residual); the scope of that
// evaluation computes them once. Nothing else that a density depends on may
// change while the scope lives; its end forgets every kept value.
class reuse_scope {
  public:
    reuse_scope();
    ~reuse_scope();
    reuse_scope(const reuse_scope&) = delete;
    reuse_scope& operator=(const reuse_scope&) = delete;

  private:
    bool outer_;
};

// The number of the reuse scope that lives, a new one for every outermost
// scope; 0 where none lives. Values of the present fields other than the
// densities (the recombination rates, the mobilities) are kept under it on
// the same terms: each as long as the inputs it was computed from are bit
// for bit the same.
std::uint64_t reuse_epoch();

} // namespace sq3::present_densities
