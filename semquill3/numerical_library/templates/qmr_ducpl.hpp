// Look-ahead quasi-minimal-residual solver of a real, in general nonsymmetric
// system A x = b, built on coupled two-term recurrences, in
// reverse-communication form: `ducpl` never sees A. When it needs A or A^T
// times one of its vectors it returns with a request, and the caller stores
// the product in the column of VECS that the request names and calls again.
//
// Vocabulary. A look-ahead Lanczos process builds right vectors v_n, p_n and
// left vectors w_n, q_n; they are grouped into V/W blocks (moment matrix
// D = W^T V) and P/Q blocks (E = Q^T A P). A vector that closes the block
// before it is "regular", one built while the block stays open "inner". The
// quasi-minimal-residual part then updates x = column 1 of VECS step by step.
//
// Caller's arrays (all column-major, indices from 1):
//   DWK  m x (8m + 18) reals: moment data and the per-step scalars;
//   IDX  6 x (step_limit + 2) integers: the storage of every step;
//   IWK  m x 13 integers: the block records;
//   VECS vec_stride x (5 mv + 3) reals: column 1 x, column 2 b (never
//        changed), column 3 the left starting vector when INFO(1) >= 100000,
//        later scratch; the rest vector slots.
// m = slot_count, mv = vector_slots. The arrays must be passed unchanged on
// every call of one solve (apart from the column a request fills).
//
// INFO (four integers). A start sets INFO(2) = 0 and INFO(1) to the options:
// x = max(INFO(1), 0); x / 100000 != 0: column 3 holds the left starting
// vector (otherwise it is drawn at random, the same vector in every solve);
// (x mod 100000) / 10000 != 0: the true residual at every step;
// (x mod 10000) / 100 and x mod 100: the output channels of the residual
// history and of the trace (which also gets the history); 0 writes nothing.
// On return INFO(2) = 1 asks for A times column INFO(3) into column INFO(4),
// 2 for A^T likewise, 0 means finished with the result code in INFO(1):
//   0 converged (also for b = 0 or a tolerance >= 1), 1 invalid
//   reverse-communication call, 2 invalid inputs, 4 not converged (step
//   limit or stagnation), 8 a block reached its size limit and could not be
//   closed, 16 / 32 / 48 an A- / A^T- / both invariant subspaces found,
//   64 too few vector slots for the blocks in use, 128 a regular vector could
//   not be rebuilt as regular, negative: minus the error code of the
//   singular value or least-squares routine.
// Except for codes 1 and 2, column 1 holds the last iterate.
//
// One solve at a time: the solve in progress lives in one record of this
// module (and in the caller's arrays). A start while another solve is still
// waiting for a product returns code 1 and abandons that solve; the next
// start then proceeds.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <iosfwd>

namespace sq3::qmr_ducpl {

// The running estimate of the coupling magnitudes (a norm estimate of A)
// that `ducpl` maintains and `ducpll` returns.
extern double ducplx;

// One call per request. On a final return step_limit, pq_block_limit,
// vw_block_limit and norm_est are the number of QMR steps done, the largest
// P/Q and V/W blocks built and the final norm estimates (no meaning after
// codes 1 and 2). A tolerance <= 0 is replaced by sqrt(machine epsilon).
void ducpl(int vec_stride, int vec_length, int& step_limit, int& pq_block_limit, int& vw_block_limit,
           int slot_count, int vector_slots, std::array<double, 2>& norm_est, matrix_view<double> dwk,
           matrix_view<int> idx, matrix_view<int> iwk, matrix_view<double> vecs, double& tolerance,
           std::array<int, 4>& info);

// Restart of a P/Q (ducpl1) or V/W (ducpl2) block that reached its size
// limit without closing: picks the inner step with the smallest recorded
// closure measure, raises the norm estimates from it and rebuilds that
// step's vectors as regular (the state variables are updated in place).
// Without a recorded measure ierr becomes 8.
void ducpl1(int vec_stride, int vec_length, int slot_count, int& n, int& k, int& kstar, int& l, int& lstar,
            int& mk, int& mkstar, int& nl, int& nlstar, int vf, int& ierr, double adjust, double& norm1,
            double& norm2, matrix_view<double> dwk, matrix_view<int> iwk, matrix_view<int> idx,
            matrix_view<double> vecs);
void ducpl2(int vec_stride, int vec_length, int slot_count, int& n, int& k, int& kstar, int& l, int& lstar,
            int& mk, int& mkstar, int& nl, int& nlstar, int vf, int& ierr, double adjust, double& norm1,
            double& norm2, matrix_view<double> dwk, matrix_view<int> iwk, matrix_view<int> idx,
            matrix_view<double> vecs);

// Coefficients of the inner recurrences: ducpll(i, j) is the coefficient of
// v_i in an inner v_{j+1} (ducplx when i = j > 0, else 0); ducplo() = 1 is
// the weight of v_n in an inner p_n, ducplu() = 0 the coefficient of an
// earlier vector of its own block.
double ducpll(int i, int j);
double ducplo();
double ducplu();

// The output channels: a number the caller has opened (here: attached to a
// stream) for the residual history and the trace. Lines for a number that is
// not open are dropped.
void open_channel(int unit, std::ostream& stream);
void close_channel(int unit);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::qmr_ducpl
