// The iterative branches of the k.p eigenvalue driver. They are not part of
// this build: each branch ends the run at the entry of its solver, the
// Jacobi-Davidson branch (whose solver exists) under its own name.
#include "common/stop.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"

namespace sq3::mod_calculate_kp_eigenvalues {

void kp_branch_arpack(const kp_solve&, std::span<double>, farray<cplx, 3>&) {
    not_available("eigensolver_complex_arpack");
}

void kp_branch_davidson(const kp_solve&, std::span<double>, farray<cplx, 3>&) {
    not_available("calculate_kp_eigenvalues (Jacobi-Davidson)");
}

void kp_branch_it_jam(const kp_solve&, std::span<double>, farray<cplx, 3>&) {
    not_available("eigensolver_hermitian");
}

void kp_branch_chearn(const kp_solve&, std::span<double>, farray<cplx, 3>&) {
    not_available("ch_arpack");
}

} // namespace sq3::mod_calculate_kp_eigenvalues
