/*
 * Solves the linear Poisson equation for a fixed charge on the device grid, with the potential on
 * the outer faces taken from the multipole expansion of a charge density. dft_linear_poisson3d
 * drives the run: it assembles the matrix, has multipolepotential impose the face values, has
 * right_hand_side_poisson integrate the charge, and leaves iteration and release of the matrix to
 * solve_assembled_poisson. The order matters, because the face values need an assembled matrix and
 * the right-hand side adds what poisson::bv holds by then. Mode 'rh' takes the charge from the
 * caller, mode 'bg' the stored pyro- and piezoelectric charges and a given field.
 */
#include "DFT/mod_dft_linear_poisson3d.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/templates/cg_templates.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_dft_linear_poisson3d {

namespace g = gitter;
namespace p = poisson;
namespace pol = polarizations;

namespace {

constexpr double four_pi = 12.566370614359172;
const char* const mode_rule = "modeC must be either 'bg' for background charges  or 'rh' for external charge "
                              "distribution.";

[[noreturn]] void fail(const std::string& text) {
    out::line(text);
    stop();
}

std::size_t ix(int address) {
    return static_cast<std::size_t>(address - 1);
}

// Internal faces between the octants of a node.
int internal_faces(int dim) {
    // Each of the 2^dim octants touches dim internal faces and each face is shared by two octants,
    // hence 2^dim * dim / 2: 2*1/2 = 1, 4*2/2 = 4 and 8*3/2 = 12.
    return dim == 1 ? 1 : (dim == 2 ? 4 : 12);
}

// The octant of a multiple point whose copy holds octant o's charge.
int copy_of_octant(char kind, int o) {
    // The bits of o - 1 tell on which side of each split the octant lies. Octant 6 has the bits
    // 101: kind '|' reads copy 1, '-' copy 0, '/' copy 1 and 'a' copy 5. An unknown kind gives -1,
    // on which the caller stops the run.
    const int bits = o - 1;
    switch (kind) {
    case '|':
        return bits & 1;
    case '-':
        return (bits >> 1) & 1;
    case '/':
        return (bits >> 2) & 1;
    case 'a':
        return bits;
    default:
        return -1;
    }
}

void check_grid_vector(std::span<const double> v, const char* routine) {
    if (static_cast<int>(v.size()) != g::lengvecv)
        fail(std::string("Error ") + routine + ": Vector 'densV' has wrong size.");
}

double coulomb_factor(int i, int j, int k) {
    // The prefactor 1/(4 pi eps0 eps) of the Coulomb law, with the constant vacuum_permeability in
    // the place of eps0. epsilonv is taken at the point where the potential is wanted, so the
    // whole space is treated as if filled with that point's material.
    return 1.0 / (four_pi * mod_physical_constants::vacuum_permeability *
                  physical_data::epsilonv(g::addressm(i, j, k)));
}

} // namespace

// Works in two passes: the first treats each unknown as a point of its own, the second overwrites
// the entries of points that carry several unknowns. Their charge is gathered on the first unknown
// and the others keep bv alone, so no charge is counted twice. b needs room for all unknowns.
void right_hand_side_poisson(std::string_view modec, std::span<double> b, std::span<const double> rhov) {
    if (modec != "bg" && modec != "rh") fail(std::string("ERROR right_hand_side_poisson: ") + mode_rule);
    const bool rh = modec == "rh";
    if (rh && rhov.empty())
        fail("ERROR right_hand_side_poisson: For charge distribution mode vector 'rhoV' must be present.");
    if (rh && static_cast<int>(rhov.size()) != g::lengvecv)
        fail("Error right_hand_side_poisson: rhoV has wrong size.");
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    if (rh) {
        for (std::size_t n = 0; n < rhov.size(); ++n)
            b[n] = p::rho_singlepointv(static_cast<int>(n) + 1) * rhov[n] + p::bv(static_cast<int>(n) + 1);
    } else {
        for (int n = 1; n <= static_cast<int>(p::bv.size()); ++n)
            b[ix(n)] = p::rho_singlepointv(n) * pol::background_pyrov(n) + p::bv(n) +
                       p::rho_singlepointv(n) * pol::background_piezov(n);
    }
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const int mp = g::pointinfom(i, j, k);
                // Zero marks a point with a single unknown, whose entry from the first pass
                // stands.
                if (mp == 0) continue;
                const int a = g::addressm(i, j, k);
                const char kind = g::punktartcv(mp);
                double sum = 0.0;
                if (rh) {
                    for (int o = 1; o <= noct; ++o) {
                        // Each octant has its own weight and reads the density on its own side:
                        // for kind '|' the odd octants use unknown a and the even ones a + 1, so a
                        // jump of the density across the interface is respected.
                        const int copy = copy_of_octant(kind, o);
                        if (copy < 0) fail("Error right_hand_side_poisson: Wrong kind of point.");
                        sum += p::skarhom(o, mp) * rhov[ix(a + copy)];
                    }
                } else {
                    // The interface polarization charge replaces the volume
                    // charge at an interface point.
                    for (int l = 1; l <= internal_faces(dim); ++l)
                        sum += p::skasigmam(l, mp) *
                               (pol::interface_pyrov(l, mp) + pol::interface_piezov(l, mp));
                }
                b[ix(a)] = sum + p::bv(a);
                // Kind 'a' owns one unknown per octant, the other kinds two. In 3D with a = 100,
                // kind 'a' resets 101 to 107 and kind '|' only 101.
                const int last = kind == 'a' ? a + noct - 1 : a + 1;
                for (int c = a + 1; c <= last; ++c)
                    b[ix(c)] = p::bv(c);
            }
}

vec3 get_origin() {
    // An axis with a single plane yields that plane's own coordinate, so its component of the
    // distance vectors is zero.
    return {(g::xgridv(1) + g::xgridv(g::n_1)) / 2.0, (g::ygridv(1) + g::ygridv(g::n_2)) / 2.0,
            (g::zgridv(1) + g::zgridv(g::n_3)) / 2.0};
}

vec3 get_rvec(int i, int j, int k, const vec3& origin) {
    if (i < 1 || i > g::n_1) fail("Error get_rvec: i out of range.");
    if (j < 1 || j > g::n_2) fail("Error get_rvec: j out of range.");
    if (k < 1 || k > g::n_3) fail("Error get_rvec: k out of range.");
    return {g::xgridv(i) - origin[0], g::ygridv(j) - origin[1], g::zgridv(k) - origin[2]};
}

double getdistance(int i, int j, int k, const vec3& origin) {
    const vec3 r = get_rvec(i, j, k, origin);
    return generalmath::getlength_ofvector_r(r);
}

double coord_distance(int i1, int j1, int k1, int i2, int j2, int k2) {
    const int idx[6] = {i1, j1, k1, i2, j2, k2};
    const int lim[3] = {g::n_1, g::n_2, g::n_3};
    const char* const names[6] = {"i1", "j1", "k1", "i2", "j2", "k2"};
    // t % 3 pairs both index triples with the same limits: t = 4 is j2 and is tested against n_2.
    for (int t = 0; t < 6; ++t)
        if (idx[t] < 1 || idx[t] > lim[t % 3])
            fail(std::string("Error coord_distance: ") + names[t] + " out of range.");
    const vec3 d = {g::xgridv(i1) - g::xgridv(i2), g::ygridv(j1) - g::ygridv(j2),
                    g::zgridv(k1) - g::zgridv(k2)};
    return generalmath::getlength_ofvector_r(d);
}

// Each grid point contributes its volume element times the density at its first unknown, the one
// addressm returns.
double calc_monopole(std::span<const double> densv) {
    check_grid_vector(densv, "Calc_Monopole");
    double q = 0.0;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                q += structure_functions::volumeelement(i, j, k) * densv[ix(g::addressm(i, j, k))];
    return q;
}

// The result depends on the origin unless the monopole vanishes: moving the origin by s changes it
// by -q s. The expansion must therefore be evaluated about the same origin.
vec3 calc_dipole(std::span<const double> densv, const vec3& origin) {
    check_grid_vector(densv, "Calc_Dipole");
    vec3 d{};
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const double w =
                    structure_functions::volumeelement(i, j, k) * densv[ix(g::addressm(i, j, k))];
                const vec3 r = get_rvec(i, j, k, origin);
                for (int a = 0; a < 3; ++a)
                    d[static_cast<std::size_t>(a)] += w * r[static_cast<std::size_t>(a)];
            }
    return d;
}

// Traceless form, sum of w (3 r_a r_c - r^2 delta_ac), without the factor 1/2, which
// potentialmultipoleexpansion supplies. A weight of 1 at r = (0, 0, 2) gives the diagonal -4, -4,
// 8.
mat3 calc_quadrupole(std::span<const double> densv, const vec3& origin) {
    check_grid_vector(densv, "Calc_Quadrupole");
    mat3 q{};
    for (int i = 1; i <= g::n_1; ++i)
        for (int j = 1; j <= g::n_2; ++j)
            for (int k = 1; k <= g::n_3; ++k) {
                const double w =
                    structure_functions::volumeelement(i, j, k) * densv[ix(g::addressm(i, j, k))];
                const vec3 r = get_rvec(i, j, k, origin);
                const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
                for (std::size_t a = 0; a < 3; ++a)
                    for (std::size_t c = 0; c < 3; ++c)
                        q[a][c] += w * (3.0 * r[a] * r[c] - (a == c ? r2 : 0.0));
            }
    return q;
}

multipole_moments calcmultipoleexpansion(std::span<const double> densv, const vec3& origin) {
    return {calc_monopole(densv), calc_dipole(densv, origin), calc_quadrupole(densv, origin)};
}

// Terms whose optional argument is empty add nothing. The moments must have been taken about the
// same origin, since r is measured from it.
double potentialmultipoleexpansion(int i, int j, int k, const vec3& origin, std::optional<double> monopole,
                                   const std::optional<vec3>& dipolev, const std::optional<mat3>& quadrupolem,
                                   const std::optional<vec3>& e_fieldv) {
    const vec3 r = get_rvec(i, j, k, origin);
    const double len = generalmath::getlength_ofvector_r(r);
    double v = 0.0;
    // At the centre of the box (a face of an axis with a single plane) the
    // expansion is undefined: the field term alone.
    if (len > 0.0) {
        const double kf = coulomb_factor(i, j, k);
        if (monopole) v += kf * *monopole / len;
        // r is not normalised, so the dipole term divides by len^3 instead of len^2; the
        // quadrupole term likewise needs len^5 for a decay of 1/len^3.
        if (dipolev)
            v += kf * (r[0] * (*dipolev)[0] + r[1] * (*dipolev)[1] + r[2] * (*dipolev)[2]) / std::pow(len, 3);
        if (quadrupolem) {
            double s = 0.0;
            for (std::size_t a = 0; a < 3; ++a)
                for (std::size_t c = 0; c < 3; ++c)
                    s += (*quadrupolem)[a][c] * r[a] * r[c];
            // For the diagonal -4, -4, 8 and a point at distance R on the third axis, s = 8 R^2
            // and the term is kf * 4 / R^3, the second-order term of a unit charge displaced by 2.
            v += kf * 0.5 * s / std::pow(len, 5);
        }
    }
    // The field enters as +r.E, so e_fieldv acts as the gradient of this part of the potential. It
    // vanishes at the origin.
    if (e_fieldv) v += r[0] * (*e_fieldv)[0] + r[1] * (*e_fieldv)[1] + r[2] * (*e_fieldv)[2];
    return v;
}

// Direct Coulomb sum over the grid, without boundary conditions or expansion. One call visits
// every grid point, so evaluating it on a whole grid of 100^3 points takes 10^12 pairs.
double get_exact_potential(int i, int j, int k, std::span<const double> densv) {
    check_grid_vector(densv, "get_exact_potential");
    double s = 0.0;
    for (int k2 = 1; k2 <= g::n_3; ++k2)
        for (int j2 = 1; j2 <= g::n_2; ++j2)
            for (int i2 = 1; i2 <= g::n_1; ++i2) {
                const double d = coord_distance(i, j, k, i2, j2, k2);
                // The point's own cell is left out, because 1/d diverges there.
                if (d == 0.0) continue;
                s += structure_functions::volumeelement(i2, j2, k2) * densv[ix(g::addressm(i2, j2, k2))] / d;
            }
    return coulomb_factor(i, j, k) * s;
}

// With "everywhere" the expansion fills phi and the matrix stays untouched. With
// "set_boundaries_asymptotic" phi is filled on the six outer faces only, its interior stays zero,
// and the values are also imposed as Dirichlet conditions. In 'rh' mode e_fieldv_in is not read
// and the field term is zero.
void multipolepotential(std::string_view potentialc, std::string_view modec, array3<double>& phi,
                        std::span<const double> rhov_in, std::optional<vec3> e_fieldv_in) {
    phi.fill(0.0);
    if (modec != "bg" && modec != "rh") fail(std::string("ERROR in MultipolePotential: ") + mode_rule);
    std::vector<double> rho_totv;
    vec3 field{};
    if (modec == "bg") {
        if (!e_fieldv_in)
            fail("ERROR in MultipolePotential: For background mode vector 'E_fieldV_in' must be present.");
        rho_totv.assign(static_cast<std::size_t>(g::lengvecv), 0.0);
        // Both polarization contributions are summed first, so that one expansion covers them
        // together.
        for (int a = 1; a <= g::lengvecv; ++a)
            rho_totv[ix(a)] = pol::background_piezov(a) + pol::background_pyrov(a);
        field = *e_fieldv_in;
    } else {
        if (rhov_in.empty())
            fail("ERROR in MultipolePotential: For charge distribution mode vector 'rhoV_in' must be "
                 "present.");
        if (static_cast<int>(rhov_in.size()) != g::lengvecv)
            fail("Error MultipolePotential: rhoV has wrong size.");
        rho_totv.assign(rhov_in.begin(), rhov_in.end());
    }
    const vec3 origin = get_origin();
    const multipole_moments m = calcmultipoleexpansion(rho_totv, origin);
    if (system_specific_module::debuglevel > 3) {
        out::print({"MultipoleExpansion: monopole    = ", m.monopole, " [As]"});
        out::print(
            {"MultipoleExpansion: dipoleV     = ", m.dipolev[0], m.dipolev[1], m.dipolev[2], " [Asm]"});
        std::vector<fortran_format::item> items{"MultipoleExpansion: QuadrupoleM = "};
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t a = 0; a < 3; ++a)
                items.emplace_back(m.quadrupolem[a][c]);
        items.emplace_back(" [Asm^2]");
        out::line(fortran_format::free_format(items));
    }
    // The moments are computed once and captured here, so each evaluation costs a few products
    // instead of a sum over the grid.
    const auto value = [&](int i, int j, int k) {
        return potentialmultipoleexpansion(i, j, k, origin, m.monopole, m.dipolev, m.quadrupolem, field);
    };
    const std::string_view kind = fortran_text::trim(potentialc);
    if (kind == "everywhere") {
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i)
                    phi(i, j, k) = value(i, j, k);
        return;
    }
    if (kind != "set_boundaries_asymptotic")
        fail("Error MultipolePotential: potentialC ill-defined. potentialC = " + std::string(potentialc));
    // The Dirichlet conditions are imposed on the assembled matrix, hence this path is closed
    // before assembly.
    if (!p::diagv.allocated()) fail("Error MultipolePotential: poissonmatrix must be defined.");
    // Edges belong to two faces and corners to three: point (1, 1, 1) is reached by all three
    // loops below. The mark limits dirichlet to one call per point; phi is simply rewritten with
    // the same value.
    array3<char> marked({g::n_1, g::n_2, g::n_3}, 0);
    const auto impose = [&](int i, int j, int k) {
        const double v = value(i, j, k);
        phi(i, j, k) = v;
        if (marked(i, j, k)) return;
        mod_set_dirichlet_poisson::dirichlet(i, j, k, v);
        marked(i, j, k) = 1;
    };
    for (int j = 1; j <= g::n_2; ++j)
        for (int i = 1; i <= g::n_1; ++i) {
            impose(i, j, 1);
            impose(i, j, g::n_3);
        }
    for (int k = 1; k <= g::n_3; ++k)
        for (int i = 1; i <= g::n_1; ++i) {
            impose(i, 1, k);
            impose(i, g::n_2, k);
        }
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j) {
            impose(1, j, k);
            impose(g::n_1, j, k);
        }
}

// Expects the matrix with its boundary conditions in place and consumes it: afterwards it is
// released, so a further solve needs a new assembly. b_in is in the unscaled system, and so is the
// potential written to phiv.
int solve_assembled_poisson(std::span<double> phiv, std::span<const double> b_in) {
    namespace rpc = routines_poisson_class;
    const int n = g::lengvecv;
    // jacv must exist before the routines of the nonlinear solver are used; zeros make their
    // operator the plain linear matrix.
    pass_over_mod::jacv.allocate({n}, 0.0);
    rpc::vorwaertssub_pois3d();
    // Conjugate gradients on the Poisson matrix (the zero jacv on its
    // diagonal) with the incomplete factor M, from the zero potential, run
    // on the symmetric diagonal scaling S A S, S = D^-1/2 (D the diagonal of
    // A), with the factor scaled alike, S M S: the iterates are those
    // of the unscaled solve, S x' = x, while the relative residual of the
    // convergence test weighs every row alike. Unscaled, the Dirichlet rows
    // of the faces (diagonal 1) outweigh the interior rows (of the order of
    // eps0 eps h, 1e-19 in SI units) so much that the test passes long
    // before the interior is solved: a charged cube with grounded faces
    // ends after one iteration with its centre potential a ninth of the
    // series solution's, and the solve says converged.
    std::vector<double> s(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    for (int a = 1; a <= n; ++a) {
        // The diagonal has to be positive. An entry of 4 gives s = 0.5 and a scaled diagonal of
        // 0.5 * 4 * 0.5 = 1, which is what puts all rows on the same footing.
        s[ix(a)] = 1.0 / std::sqrt(p::diagv(a));
        b[ix(a)] = b_in[ix(a)] * s[ix(a)];
    }
    std::vector<double> work(static_cast<std::size_t>(n));
    // Computes y = alpha S A S x + beta y. Both lambdas use work as scratch and overwrite it at
    // the start, so nothing is carried from one call to the next.
    const auto matvec = [&](double alpha, std::span<const double> x, double beta, std::span<double> y) {
        for (std::size_t u = 0; u < work.size(); ++u)
            work[u] = x[u] * s[u];
        // y is scaled back first because the product below multiplies the whole sum by s. With s =
        // 0.5, y = 6, beta = 1 and alpha A S x = 4, the call sees 12, returns 16, and the result
        // is 8 = 0.5 * 4 + 6. For beta = 0 the old y does not count.
        if (beta != 0.0)
            for (std::size_t u = 0; u < work.size(); ++u)
                y[u] /= s[u];
        rpc::newt_corr_matvec(alpha, work, beta, y);
        for (std::size_t u = 0; u < work.size(); ++u)
            y[u] *= s[u];
    };
    // z' = (S M S)^-1 r' = S^-1 M^-1 S^-1 r'.
    const auto psolve = [&](std::span<double> z, std::span<const double> r) {
        for (std::size_t u = 0; u < work.size(); ++u)
            work[u] = r[u] / s[u];
        rpc::psolvemiccg_pois3d(z, work);
        for (std::size_t u = 0; u < work.size(); ++u)
            z[u] /= s[u];
    };
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    // These go in as the iteration limit and the tolerance; the same variables are printed after
    // the call.
    int iterations = 1000, info = 0;
    double resid = 1.0e-15;
    cg_templates::cg(n, x, iterations, resid, info, b, matvec, psolve);
    // Back from the scaled unknowns to the potential, x = S x'.
    for (std::size_t u = 0; u < x.size(); ++u)
        phiv[u] = x[u] * s[u];
    out::print({"cg info:", iterations, resid, info});
    // A failed iteration only warns: phiv already holds the last iterate, and the caller must look
    // at the returned info.
    if (info != 0) {
        out::line("Warning DFT_linear_poisson3D (conjugate gradient):");
        out::print({"info,resid = ", info, resid});
    }
    // dft_linear_poisson3d stops when it finds a matrix or Poisson clusters left over, so the next
    // call depends on this release.
    mod_deallocate_poisson::deallocate_poisson();
    pass_over_mod::jacv.deallocate();
    miccg3ddv::vorsubwerte3d_m.deallocate();
    miccg3ddv::vorsubindices3d_m.deallocate();
    miccg3ddv::dv.deallocate();
    return info;
}

// Returns the info of the conjugate gradient solve, 0 for success. phiv is pure output; what it
// holds on entry does not serve as a starting guess. rhov is used only in 'rh' mode and e_fieldv
// only in 'bg' mode, where each is mandatory.
int dft_linear_poisson3d(std::span<double> phiv, std::string_view modec, std::span<const double> rhov,
                         std::optional<vec3> e_fieldv) {
    if (modec != "bg" && modec != "rh") fail(std::string("ERROR in DFT_linear_poisson3D: ") + mode_rule);
    const bool rh = modec == "rh";
    std::vector<double> rhov2(static_cast<std::size_t>(g::lengvecv), 0.0);
    if (rh) {
        if (rhov.empty())
            fail(
                "ERROR in DFT_linear_poisson3D: For charge distribution mode vector 'rhoV' must be present.");
        if (static_cast<int>(rhov.size()) != g::lengvecv)
            fail("Error DFT_linear_poisson3D: rhoV has wrong size.");
        rhov2.assign(rhov.begin(), rhov.end());
    } else if (!e_fieldv) {
        fail("ERROR in DFT_linear_poisson3D: For background mode vector 'E_fieldV' must be present.");
    }
    // The matrix lives in shared module state, so one still held by another solve would be mixed
    // up with this one.
    if (p::diagv.allocated()) fail("Error DFT_linear_poisson3D: Poisson matrix not deallocated (diagV).");
    if (!p::poisson_clusterm.empty()) fail("Error DFT_linear_poisson3D: poisson_clusterM not deallocated.");
    if (phiv.data() == nullptr) fail("Error DFT_linear_poisson3D: phiV must be allocated.");
    if (static_cast<int>(phiv.size()) != g::lengvecv)
        fail("Error DFT_linear_poisson3D: phiV has wrong size.");
    mod_define_poisson_clusters::define_poisson_clusters(true);
    mod_deallocate_poisson::poissonmatrix();
    {
        // Only the Dirichlet conditions set during the call are needed later. The block frees this
        // full-grid array before the solver allocates its vectors.
        array3<double> phi_multipolem({g::n_1, g::n_2, g::n_3}, 0.0);
        if (rh)
            multipolepotential("set_boundaries_asymptotic", modec, phi_multipolem, rhov2);
        else
            multipolepotential("set_boundaries_asymptotic", modec, phi_multipolem, {}, e_fieldv);
    }
    // Built after the boundary step, because right_hand_side_poisson copies bv into each entry.
    std::vector<double> bendv(static_cast<std::size_t>(g::lengvecv), 0.0);
    if (rh)
        right_hand_side_poisson(modec, bendv, rhov2);
    else
        right_hand_side_poisson(modec, bendv);
    std::fill(phiv.begin(), phiv.end(), 0.0);
    return solve_assembled_poisson(phiv, bendv);
}

} // namespace sq3::mod_dft_linear_poisson3d
