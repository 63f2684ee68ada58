// Products with the current matrices in the calling form of the iterative
// solvers: y := alpha A x + beta y (y not read when beta is exactly 0);
// x := M^-1 b for the preconditioner. Each product is one pass over the
// diagonal and one over the stored elements, into a work vector that is
// copied to y at the end.
//
// current_matvec applies the current-block matrix of module current
// (coordinate list plus diagonal, each stored element in both directions);
// psolve_jac_current divides by its diagonal. current_matvec_coupled_k and
// tcurrent_matvec_coupled_k apply block k of the coupled Jacobian (curmatv)
// and its transpose: blocks 1 and 3 element by element one way, blocks 2 and
// 4 one way in 1D and in both directions in 2D and 3D (where one element of
// each symmetric pair is stored). The members of current_routines3d apply
// the row-indexed blocks of module current_3d.
#pragma once

#include <span>
#include <vector>

namespace sq3::current_routines {

void current_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y);
void psolve_jac_current(std::span<double> x, std::span<const double> b);

// current_matvec of the store as take_store() found it, by rows: each entry
// of y is summed from the list of the stored terms that reach it, in the
// order in which current_matvec adds them, so that its sums are those of
// current_matvec bit for bit, without the updates of entries other than the
// row's. The lists depend on the store's pattern alone and are made again
// only when it changes; the values are copied at take_store(). x and y may
// not overlap.
class row_product {
  public:
    void take_store();
    void operator()(double alpha, std::span<const double> x, double beta, std::span<double> y) const;
    // y := A x as operator()(1, x, 0, y) gives it; returns x . y, summed over
    // the entries in their order.
    double times(std::span<const double> x, std::span<double> y) const;

  private:
    int n_ = 0;
    std::vector<int> rows_, columns_;      // the pattern the lists were made for
    std::vector<int> start_, from_, term_; // row i: terms start_[i] .. start_[i + 1] - 1
    std::vector<double> diag_, values_;    // the diagonal, and the value of each term
};

void current_matvec_coupled_1(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_2(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_3(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_4(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_1(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_2(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_3(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_4(double alpha, std::span<const double> x, double beta, std::span<double> y);

} // namespace sq3::current_routines

namespace sq3::current_routines3d {

void current_matvec_coupled_1_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_2_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_3_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void current_matvec_coupled_4_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_1_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_2_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_3_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tcurrent_matvec_coupled_4_3d(double alpha, std::span<const double> x, double beta, std::span<double> y);

} // namespace sq3::current_routines3d
