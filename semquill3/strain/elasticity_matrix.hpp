// Elastic constants turned into the matrices the strain code works with.
//
// Elasticity matrix: 6 x 6 in Voigt order 1 = xx, 2 = yy, 3 = zz, 4 = yz,
// 5 = xz, 6 = xy, element C(a, b) at m[a - 1][b - 1], symmetric; values are
// the database constants (GPa) times the pressure scaling prs0, so Pa with
// the shipped scaling. Strain vectors are Voigt 6-vectors with engineering
// shears (e4 = 2 e_yz, e5 = 2 e_xz, e6 = 2 e_xy).
//
// Elasticity tensor: c(i, j, k, l), i..l from 1 to 3, first index fastest.
// Rotation R: R(i, j) at r[i - 1][j - 1]; the rotated quantities refer to
// the axes whose unit vectors are the rows of R in the old axes.
//
// Everything here is stateless: it reads the material records and the run's
// scaling, nothing else, and allocates nothing.
#pragma once

#include "common/one_based.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <initializer_list>

namespace sq3::mod_get_elasticity {

using matrix6 = std::array<std::array<double, 6>, 6>;
using voigt6 = std::array<double, 6>;

// The elasticity matrix of material grid point n in the crystal axes of its
// material, at the alloy content of the point. A point outside
// 1 .. n_material_points, or a material model other than 1 to 4, stops.
matrix6 get_elasticity(int n);
// The matrix of a material model (1, 2 zincblende c11 c12 c44; 3, 4
// wurtzite c11 c12 c13 c33 c44) from its constants times `scale`; any other
// model stops.
matrix6 elasticity_of_constants(int model, const std::array<double, 5>& c, double scale);
// w = e . (C e) / 2 with C of point n: the elastic energy density.
double getelasticenergydensity(int n, const voigt6& e);
// The compliance of a hexagonal (transversely isotropic about axis 3) or
// cubic matrix from its C11, C12, C13, C33, C44 and C66; no other element is read.
matrix6 getcompliancematrix(const matrix6& C);
// -b / a, and 0 when a is 0: the biaxial ratio of a growth strain b to an
// in-plane strain a.
double biaxialpoissonratio(double a, double b);

using sq3::bulkmodulus;
using sq3::poissonratio;
using sq3::shearmodulus;
using sq3::youngmodulus;

} // namespace sq3::mod_get_elasticity

namespace sq3::mod_transform_elasticity {

using mod_get_elasticity::matrix6;

struct elasticity_tensor {
    std::array<double, 81> v{};
    double& operator()(bounds::located_index i, bounds::located_index j, bounds::located_index k,
                       bounds::located_index l) {
        return v[offset(i, j, k, l)];
    }
    double operator()(bounds::located_index i, bounds::located_index j, bounds::located_index k,
                      bounds::located_index l) const {
        return v[offset(i, j, k, l)];
    }

  private:
    static std::size_t offset(const bounds::located_index& i, const bounds::located_index& j,
                              const bounds::located_index& k, const bounds::located_index& l) {
        bounds::check("elasticity_tensor", 1, i, 3);
        bounds::check("elasticity_tensor", 2, j, 3);
        bounds::check("elasticity_tensor", 3, k, 3);
        bounds::check("elasticity_tensor", 4, l, 3);
        return static_cast<std::size_t>((i.value - 1) + 3 * (j.value - 1) + 9 * (k.value - 1) +
                                        27 * (l.value - 1));
    }
};

// The fourth-rank tensor of C carried to the axes of R. An input matrix
// that is not symmetric (relative to its largest element beyond 1e-15)
// stops.
elasticity_tensor calcrotatedtensor(const matrix6& C, const matrix3& R);
// C replaced by its rotated matrix, cleaned of rounding residues and checked
// for symmetry.
void transform_elasticity(matrix6& C, const matrix3& R);
// Rows `rows` (1 to 6) of C rotated as transform_elasticity rotates it, before
// its clean-up of rounding residues (below 1e-15 of the largest element); the
// other rows are left zero. For callers that need a few rows at every grid
// point: three rows cost a third of the whole matrix.
matrix6 rotated_rows(const matrix6& C, const matrix3& R, std::initializer_list<int> rows);
// The rotated tensor with every entry of magnitude 1e-10 or less set to 0.
elasticity_tensor get_elasticity_mod_tensor(const matrix6& C, const matrix3& R);

} // namespace sq3::mod_transform_elasticity
