// Nodes and weights of n-point Gauss-Laguerre quadrature for the weight
// x^alpha * exp(-x) on [0, inf): the integral of x^alpha * exp(-x) * f(x) is
// approximated by sum_i w(i) * f(x(i)). The exciton Coulomb integral to
// infinity asks for alpha = 0.
#pragma once

#include <span>

namespace sq3::gausslaguerre {

// Fills x (nodes in increasing order) and w (weights), each of at least n
// elements. With n < 1 nothing is touched. A node whose Newton iteration does
// not settle within 35 steps ends the run with a report.
void gaulag(int n, double alpha, std::span<double> x, std::span<double> w);

// ln Gamma(x) for x > 0 (Lanczos approximation, gamma = 5, six terms).
double gammln(double x);

} // namespace sq3::gausslaguerre
