// Truncated-Newton minimisation of a smooth function of n variables from its
// value and gradient: every outer step solves the Newton equations roughly by
// a preconditioned conjugate-gradient iteration whose Hessian-vector products
// are differences of gradients, then searches along the direction with a
// safeguarded cubic line search. lmqn is unconstrained, lmqnbc keeps
// lower <= x <= upper; tn and tnbc call them with fixed settings.
//
// Vectors hold n 64-bit reals, indexed from 0. The pivot vector marks each
// variable: 0 free, -1 held at its lower bound, 1 held at its upper bound,
// 2 fixed by equal bounds.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace sq3::truncated_newton {

// The objective: sets f and the n components of g at the point x.
using sfun_fn = std::function<void(int n, std::span<const double> x, double& f, std::span<double> g)>;

// Error codes of the minimisers.
inline constexpr int tn_converged = 0;
inline constexpr int tn_bad_parameters = -1;
inline constexpr int tn_too_many_evaluations = 2;
inline constexpr int tn_line_search_failed = 3;
// lmqnbc: some lower bound lies above its upper bound.
inline constexpr int tn_infeasible = -2;

void lmqn(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
          int msglvl, int maxit, int maxfun, double eta, double stepmx, double accrcy, double xtol);

void lmqnbc(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
            std::span<const double> low, std::span<const double> up, std::span<int> ipivot, int msglvl,
            int maxit, int maxfun, double eta, double stepmx, double accrcy, double xtol);

// Drivers with fixed settings that print the result.
void tn(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun);
void tnbc(int& ifail, int n, std::span<double> x, double& f, std::span<double> g, const sfun_fn& sfun,
          std::span<const double> low, std::span<const double> up, std::span<int> ipivot);

// Euclidean norm of n elements at the given stride, without overflow or
// underflow; 0 when n <= 0 or the stride <= 0.
double dnrm2(int n, std::span<const double> x, int incx);

// Initial trial step of a line search.
double step1(double fnew, double fm, double gtp, double smax);

// Moves x into the bounds and sets the pivot vector; status -i for the last i
// whose lower bound lies above its upper bound, else 0.
void crash(int n, std::span<double> x, std::span<int> ipivot, std::span<const double> low,
           std::span<const double> up, int& ier);

// Machine epsilon of 64-bit reals, 2^-52.
double mchpr1();

// v := -v over its first n components.
void negvec(int n, std::span<double> v);

// Sets to 0 the components of v whose pivot entry is not 0.
void ztime(int n, std::span<double> v, std::span<const int> ipivot);

// State of the line search's step generator, kept between its calls.
// Distances are along the search direction: xmin is the best point from the
// start of the search, u the next trial offset from xmin; xw, a, b, scxbnd,
// step, e and b1 are measured from xmin. fmin, gmin and fw, gw are value and
// slope at xmin and at the second-best point xw, oldf the value at the start.
// [a, b] is the interval of uncertainty, scxbnd what is left of the largest
// step xbnd, tol the tolerance of the positions.
struct ptc_state {
    double big = 0, rtsmll = 0, reltol = 0, abstol = 0, tnytol = 0, fpresn = 0, eta = 0, rmu = 0, xbnd = 0;
    double u = 0, fu = 0, gu = 0;
    double xmin = 0, fmin = 0, gmin = 0, xw = 0, fw = 0, gw = 0, a = 0, b = 0, oldf = 0, b1 = 0, scxbnd = 0;
    double e = 0, step = 0, factor = 0;
    bool braktd = false;
    double gtest1 = 0, gtest2 = 0, tol = 0;
    int ientry = 1;
};

// A trace of the line-search state s on standard output after a step of the
// generator whose result is itest (0 success, 1 evaluate at xmin + u, 2 bad
// input, 3 no lower point), the positions taken from the start of the
// search. Nothing in the minimisers calls it: it serves a developer who
// follows a search.
void lsout(int itest, const ptc_state& s);

// Work vectors of one minimisation, sized by n when it starts and released
// when it returns.
struct tn_work {
    explicit tn_work(int n);
    std::vector<double> gv, r, zk, v, sk, yk, diagb, sr, yr, hyr, hg, hyk, zsol, emat;
    std::vector<double> lx, lg; // trial point and gradient of the line search
};

} // namespace sq3::truncated_newton
