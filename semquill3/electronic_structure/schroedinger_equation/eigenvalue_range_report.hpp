// The closing lines of every direct eigensolve: the largest and smallest of
// the returned eigenvalues, then the order check. Shared by the dense and
// banded solve and the tridiagonal path of the one-dimensional solver, so
// that both print the same.
#pragma once

#include <span>

namespace sq3::mod_sg_1d::detail {

// " maximum eigenvalue = " and " minimum eigenvalue = " over ev (eV); an
// empty ev prints the most negative and the most positive finite double.
void print_eigenvalue_range(std::span<const double> ev);

} // namespace sq3::mod_sg_1d::detail
