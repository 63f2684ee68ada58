// The Slater-Koster tight-binding Hamiltonian H(k) of the cinchel crystal,
// with distance scaling, spin doubling, on-site spin-orbit coupling and the
// first and second derivatives with respect to the Cartesian k vector.
//
// Basis: state position fastest, then atom, then spin (soind). Only the
// lower triangle (row >= column) of H is the result; the spin-free part is
// built by atom blocks, every block of atom rows a and atom columns b <= a
// complete. The derivatives are spin-free, in the same storage. Energies in
// eV, k in coefficients of b1, b2, b3, derivatives in eV Angstrom and eV
// Angstrom^2.
#pragma once

#include "electronic_structure/TightBinding/Cinchel/lattice.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <string_view>
#include <vector>

namespace sq3::cinchel {

using complex = std::complex<double>;
using so_block = std::array<std::array<complex, 10>, 10>; // [row - 1][column - 1], internal indices

// The two-centre table over internal state indices for a bond with cosines
// (l, m, n). Bonds within `tolerance` of the z axis are taken along +z or
// -z (the zero vector along +z); with no_d 1 the d rows and columns stay 0.
void kosterslater(double l, double m, double n, const lacewright::sk_parameters& v, int no_d,
                  double tolerance, lacewright::sk_table& e);

// The on-site spin-orbit blocks of one atom: U (up, up), D (down, down) and
// F (down row, up column), i.e. lambda L.sigma in the real orbitals.
void v_spin_orbit(double lambda_p, double lambda_d, int no_d, so_block& u, so_block& d, so_block& f);

// "1st derivative" (3 components) or "2nd derivative" (6 components); any
// other text stops the run.
enum class derivative_kind { first, second };
derivative_kind derivative_mode(std::string_view derivativec);

class tb_hamiltonian {
  public:
    // Fixes the bonds of every pair and star: their lattice vectors and
    // their Slater-Koster blocks, which do not depend on k.
    tb_hamiltonian(const cinchel_model& m, const std::vector<pair_stars>& stars);

    // Dimension of H: nstates nbasis, doubled with spin.
    int dimension(bool relativistic) const { return relativistic ? 2 * n_ : n_; }

    // H(k) into `zham` (sized to the dimension on the first call); with
    // `zderiv1` / `zderiv2` given, their n x n x 3 / n x n x 6 derivatives.
    // A derivative array not given is left untouched.
    void build(const vec3& k, bool relativistic, farray<complex, 2>& zham, farray<complex, 3>* zderiv1,
               farray<complex, 3>* zderiv2) const;

  private:
    struct bond {
        int i, j;                  // atoms, i >= j
        std::array<int, 3> n;      // lattice vector coefficients
        vec3 r;                    // Cartesian lattice vector (without the basis difference)
        std::array<double, 100> e; // block over state positions, (b - 1) * 10 + a
    };
    int nstates_, nbasis_, n_;
    std::vector<bond> bonds_;
    std::vector<double> onsite_;               // by row of the spin-free block
    std::vector<so_block> so_u_, so_d_, so_f_; // by atom, over state positions
    std::vector<char> has_so_;
};

// H(k) in one call: the stars of every pair are searched, the bonds formed
// and H(k) built (what tb_hamiltonian does once per run and per k).
void hamilton(const cinchel_model& m, const search_range& range, const vec3& k, bool relativistic,
              farray<complex, 2>& zham, farray<complex, 3>* zderiv1, farray<complex, 3>* zderiv2);

} // namespace sq3::cinchel
