#include "numerical_library/templates/qmr_ducpl.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/linpack/linpack.hpp"
#include "numerical_library/templates/qmr_kernels.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

namespace sq3::qmr_ducpl {

double ducplx = 0.0;

namespace {

// Where a solve resumes: 0 idle; 200 and 350 wait for A p_n (200: a regular
// candidate awaiting its size test), 370 for A^T q_n, 720 for A x.
constexpr int idle = 0, wait_regular_product = 200, wait_product = 350, wait_transposed = 370,
              wait_residual = 720;

// The solve in progress.
struct solve_state {
    int retlbl = idle;
    int n = 0, np1 = 0, nqmr = 0;
    int k = 0, l = 0, mk = 0, nl = 0, kstar = 0, lstar = 0, mkstar = 0, nlstar = 0;
    int kblksz = 0, lblksz = 0, pqbeg = 0, vwbeg = 0;
    int nmax = 0, mkmax = 0, nlmax = 0, mpqblt = 0, mvwblt = 0, iend = 0;
    bool inner = false, rerun = false, ibuilt = false;
    bool singular = false; // the closure test of the current vector found its block singular
    int ierr = 0;
    double norm1 = 0.0, norm2 = 0.0;
    int numchk = 25;
    double adjust = 10.0, tnrm = 0.0, tmin = 0.0, tmax = 0.0;
    double r0 = 0.0, unrm = 0.0, resn = 1.0, uchk = 0.0, maxomg = 1.0;
    int vf = 0, tf = 0, tres = 0;
    // The sizes of the solve, fixed at its start.
    int limit = 0, pq_limit = 0, vw_limit = 0, m = 0, mv = 0, length = 0;
};
solve_state st;

std::map<int, std::ostream*> channels;

// The stream of an open channel, or nullptr (channel 0 or not open).
std::ostream* channel(int unit) {
    if (unit == 0) return nullptr;
    const auto it = channels.find(unit);
    return it == channels.end() ? nullptr : it->second;
}

// Writes the line that make() renders to the channel; the line is rendered
// only when the channel is open, so a solve without output builds no text.
template <class Make> void trace(int unit, Make make) {
    if (std::ostream* o = channel(unit)) *o << make() << '\n';
}

// One line of the residual history, to the trace and the history channel.
void history_line(int vf, int tf, int step, double estimate, double residual) {
    for (const int unit : {vf, tf})
        trace(unit, [&] { return out::sformat("(I8,2E11.4)", {step, estimate, residual}); });
}

// The caller's arrays seen through the names of the recurrences. Steps are
// numbered from 1; every per-step quantity lives in the slot of its step.
struct workspace {
    int m, length;
    matrix_view<double> dwk;
    matrix_view<int> idx, iwk;
    matrix_view<double> vecs;

    int slot(int j) const { return idx(1, j); }
    // Leading dimension of DWK, for the factorisations of the scratch matrix.
    int ld() const { return static_cast<int>(dwk.col_stride()); }
    // Moment matrix D = W^T V, couplings F = W^T A P, V/W coefficients L.
    double& D(int i, int j) const { return dwk(slot(i), slot(j)); }
    double& F(int i, int j) const { return dwk(slot(i), m + slot(j)); }
    double& L(int i, int j) const { return dwk(slot(i), 2 * m + slot(j)); }
    // Entry of step j in the last column of the inverse of D of V/W block l.
    double& dinv(int l, int j) const { return dwk(slot(j), 3 * m + slot(l)); }
    // Scratch square matrix, plain indices.
    double& S(int i, int j) const { return dwk(i, 4 * m + j); }
    // Moment matrix E = Q^T A P, P/Q coefficients U, inverse columns of E.
    double& E(int i, int j) const { return dwk(slot(i), 5 * m + slot(j)); }
    double& U(int i, int j) const { return dwk(slot(i), 6 * m + slot(j)); }
    double& einv(int k, int j) const { return dwk(slot(j), 7 * m + slot(k)); }
    // The vector columns 8m+1 .. 8m+3, plain row index.
    double* aux(int c) const { return &dwk(1, 8 * m + c); }
    // Per-step scalars.
    double& tau(int j) const { return dwk(slot(j), 8 * m + 4); }
    double& rfac(int j) const { return dwk(slot(j), 8 * m + 5); }
    double& sine(int j) const { return dwk(slot(j), 8 * m + 6); }
    double& dscale(int j) const { return dwk(slot(j), 8 * m + 7); }
    double& omega(int j) const { return dwk(slot(j), 8 * m + 8); }
    double& cosine(int j) const { return dwk(slot(j), 8 * m + 9); }
    double& gamma(int j) const { return dwk(slot(j), 8 * m + 10); }
    double& vscale(int j) const { return dwk(slot(j), 8 * m + 11); }
    double& wscale(int j) const { return dwk(slot(j), 8 * m + 12); }
    double& vwmeas(int j) const { return dwk(slot(j), 8 * m + 13); }
    double& pscale(int j) const { return dwk(slot(j), 8 * m + 14); }
    double& qscale(int j) const { return dwk(slot(j), 8 * m + 15); }
    double& pnorm(int j) const { return dwk(slot(j), 8 * m + 16); }
    double& qnorm(int j) const { return dwk(slot(j), 8 * m + 17); }
    double& pqmeas(int j) const { return dwk(slot(j), 8 * m + 18); }
    // First steps of P/Q block k and V/W block l (k, l from 0).
    int& pqstart(int k) const { return iwk(slot(k + 1), 1); }
    int& vwstart(int l) const { return iwk(slot(l + 1), 2); }
    int& rec(int j, int c) const { return iwk(slot(j), c); }

    double* col(int c) const { return &vecs(1, c); }
    double* v(int j) const { return col(idx(2, j)); }
    double* w(int j) const { return col(idx(3, j)); }
    double* p(int j) const { return col(idx(4, j)); }
    double* q(int j) const { return col(idx(5, j)); }
    double* d(int j) const { return col(idx(6, j)); }

    double dot(const double* a, const double* b) const { return cblas_ddot(length, a, 1, b, 1); }
    double nrm2(const double* a) const { return cblas_dnrm2(length, a, 1); }
    // a := a - c b
    void subtract(double* a, double c, const double* b) const {
        if (c != 0.0) cblas_daxpy(length, -c, b, 1, a, 1);
    }
    void copy(double* to, const double* from) const {
        if (to != from) std::copy(from, from + length, to);
    }
    void scale(double* a, double c) const { cblas_dscal(length, c, a, 1); }
};

workspace make_workspace(int m, int length, matrix_view<double> dwk, matrix_view<int> idx,
                         matrix_view<int> iwk, matrix_view<double> vecs) {
    return workspace{m, length, dwk, idx, iwk, vecs};
}

// Solves the block system M y = r over the steps first .. last, where
// M(i, j) = entry(i, j) and r_j = rhs(j); y_j goes to out(j). A block of one
// step is solved by division, a larger one by a QR factorisation. Returns 0
// or the positive error code of the factorisation.
template <class Entry, class Rhs, class Out>
int solve_block(const workspace& ws, int first, int last, Entry entry, Rhs rhs, Out out) {
    const int size = last - first + 1;
    if (size < 1) return 0;
    if (size == 1) {
        const double e = entry(first, first);
        if (e == 0.0) return 1;
        out(first, rhs(first) / e);
        return 0;
    }
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i)
            ws.S(i + 1, j + 1) = entry(first + i, first + j);
        ws.aux(1)[j] = rhs(first + j);
    }
    if (const int e = linpack::dqrdc(&ws.S(1, 1), ws.ld(), size, size, ws.aux(3)); e != 0) return e;
    if (const int e =
            linpack::dqrsl_coefficients(&ws.S(1, 1), ws.ld(), size, size, ws.aux(3), ws.aux(1), ws.aux(2));
        e != 0)
        return e;
    for (int j = 0; j < size; ++j)
        out(first + j, ws.aux(2)[j]);
    return 0;
}

// Closure test of a block (steps first .. last of a moment matrix): singular
// when its smallest singular value is below eps * length times the largest.
// Returns the error code of the decomposition (0 on success).
template <class Entry>
int block_singular(const workspace& ws, int first, int last, Entry entry, bool& singular) {
    const int size = last - first + 1;
    if (size == 1) {
        singular = entry(first, first) == 0.0;
        return 0;
    }
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            ws.S(i + 1, j + 1) = entry(first + i, first + j);
    if (const int e = linpack::dsvdc(&ws.S(1, 1), ws.ld(), size, size, ws.aux(1)); e != 0) return e;
    const double smax = ws.aux(1)[0], smin = ws.aux(1)[size - 1];
    const double ratio = smax == 0.0 ? 0.0 : smin / smax;
    singular = ratio < LAPACKE_dlamch('E') * ws.length;
    return 0;
}

// Stores the unit-normalised form of a new vector: explicit division only
// near overflow or underflow, otherwise a scale factor 1 / norm.
double normalise(const workspace& ws, double* x, double norm, double tmin, double tmax) {
    if (norm >= tmax || norm <= tmin) {
        ws.scale(x, 1.0 / norm);
        return 1.0;
    }
    return 1.0 / norm;
}

void estimate(solve_state& s, double value) {
    if (value > ducplx) ducplx = value;
    s.norm1 = std::max(s.norm1, s.adjust * ducplx);
    s.norm2 = std::max(s.norm2, s.adjust * ducplx);
}

// The step a block restarts from: the smallest positive closure measure of
// the steps first .. last (the earliest wins a tie); 0 when there is none.
// With one, the norm estimate of that block becomes the adjusted measure and
// the other one at least as large.
template <class Measure>
int restart_step(int first, int last, Measure measure, double adjust, double& own, double& other) {
    int chosen = 0;
    double best = 0.0;
    for (int j = first; j <= last; ++j) {
        const double mj = measure(j);
        if (mj > 0.0 && (chosen == 0 || mj < best)) {
            chosen = j;
            best = mj;
        }
    }
    if (chosen != 0) {
        own = adjust * best;
        other = std::max(other, own);
    }
    return chosen;
}

// Where the step machine continues inside one call.
enum class at {
    lanczos,
    after_regular_product,
    after_product,
    after_transposed,
    vw_bookkeeping,
    qmr,
    after_residual,
    finished,
    requested
};

class solver {
  public:
    solver(solve_state& s, const workspace& ws, std::array<int, 4>& info, double tol)
        : s_(s), ws_(ws), info_(info), tol_(tol) {}

    // Runs from `where` until a request (INFO and the resume label set) or
    // the end (finished() and code()).
    void run(at where);
    bool finished() const { return finished_; }
    int code() const { return code_; }

  private:
    solve_state& s_;
    const workspace& ws_;
    std::array<int, 4>& info_;
    double tol_;
    bool finished_ = false;
    int code_ = 0;

    at finish(int code) {
        finished_ = true;
        code_ = code;
        return at::finished;
    }
    at request(int kind, int from, int to, int label) {
        info_[1] = kind;
        info_[2] = from;
        info_[3] = to;
        s_.retlbl = label;
        return at::requested;
    }

    at lanczos_step();
    at pq_inner();
    at after_regular_product();
    at after_product(bool from_size_test);
    at after_transposed();
    at vw_inner();
    at vw_norms(bool regular_candidate);
    at vw_bookkeeping();
    at qmr_step();
    at after_residual();
    at qmr_end_of_step();

    void form_vw_candidate_current_block();
    bool pq_size_test();
    bool vw_size_test();
};

void solver::run(at where) {
    while (where != at::finished && where != at::requested) {
        switch (where) {
        case at::lanczos:
            where = lanczos_step();
            break;
        case at::after_regular_product:
            where = after_regular_product();
            break;
        case at::after_product:
            where = after_product(false);
            break;
        case at::after_transposed:
            where = after_transposed();
            break;
        case at::vw_bookkeeping:
            where = vw_bookkeeping();
            break;
        case at::qmr:
            where = qmr_step();
            break;
        case at::after_residual:
            where = after_residual();
            break;
        default:
            where = at::finished;
            break;
        }
    }
}

at solver::lanczos_step() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    ws.rec(n, 7) = n;
    ws.rec(n, 8) = s.k;
    ws.rec(n, 9) = s.l;
    ws.rec(n, 10) = s.kstar;
    ws.rec(n, 11) = s.lstar;
    ws.pqmeas(n) = 0.0;
    for (int r = 1; r <= ws.m; ++r)
        ws.dwk(r, 6 * ws.m + ws.slot(n)) = 0.0;
    ws.U(n, n) = 1.0;
    s.ibuilt = false;
    s.ierr = 0;
    s.singular = false;
    s.kblksz = n - s.mk;
    s.np1 = n + 1;

    if (n == 1) {
        ws.copy(ws.p(1), ws.v(1));
        ws.copy(ws.q(1), ws.w(1));
        ws.pscale(1) = ws.vscale(1);
        ws.qscale(1) = ws.wscale(1);
        ws.pnorm(1) = ws.pscale(1) * ws.nrm2(ws.p(1));
        ws.qnorm(1) = ws.qscale(1) * ws.nrm2(ws.q(1));
        s.inner = false;
        s.rerun = false;
        s.mkstar = 1;
        return request(1, ws.idx(4, 1), ws.idx(2, 2), wait_product);
    }

    // Moment entries of v_n, w_n with the earlier vectors of their block,
    // from the recurrence of step n - 1.
    for (int j = s.nl; j <= n - 1; ++j) {
        double sum = ws.F(j, n - 1);
        for (int i = std::max(ws.rec(j, 3), s.nlstar); i <= n - 1; ++i)
            sum -= ws.D(j, i) * ws.L(i, n - 1);
        ws.D(j, n) = sum / ws.L(n, n - 1);
        ws.D(n, j) = ws.D(j, n) * ws.gamma(n) / ws.gamma(j);
    }
    while (s.kstar < s.k && ws.pqstart(s.kstar + 1) < s.nl)
        ++s.kstar;
    s.mkstar = ws.pqstart(s.kstar);
    if (s.mkstar < s.pqbeg) return finish(64);
    s.pqbeg = std::max(s.pqbeg, n - s.mv + 1);
    for (int j = s.mkstar; j <= n - 1; ++j) {
        double sum = 0.0;
        for (int i = std::max(ws.rec(j, 5), s.nl); i <= j + 1; ++i)
            sum += ws.D(n, i) * ws.L(i, j);
        ws.F(n, j) = sum;
        estimate(s, std::abs(sum) / ws.pnorm(j));
    }

    // Closure test of the current P/Q block (steps mk .. n - 1).
    auto e_entry = [&](int i, int j) { return ws.E(i, j); };
    if (const int e = block_singular(ws, s.mk, n - 1, e_entry, s.singular); e != 0) return finish(-e);
    if (n > s.nmax || n > s.mkmax) {
        s.rerun = false;
        if (n <= s.nmax) trace(s.vf, [&] { return out::sformat("(A15,I8)", {"Rebuilding P&Q:", n}); });
        s.inner = s.singular;
        if (!s.inner) ws.pqstart(s.k + 1) = n;
    } else {
        s.rerun = true;
        const bool recorded_regular = ws.pqstart(s.k + 1) == n;
        if (recorded_regular && s.singular) return finish(128);
        s.inner = !recorded_regular;
        trace(s.vf, [&] {
            return s.inner ? out::sformat("(A17,I5,A14)", {"Rerunning vector ", n, " (PQ) as inner"})
                           : out::sformat("(A17,I5,A16)", {"Rerunning vector ", n, " (PQ) as regular"});
        });
    }

    // Coefficients of p_n on the P/Q blocks kstar .. k (k - 1 when inner).
    const int last_block = s.inner ? s.k - 1 : s.k;
    for (int kb = s.kstar; kb <= last_block; ++kb) {
        const int first = ws.pqstart(kb), last = kb == s.k ? n - 1 : ws.pqstart(kb + 1) - 1;
        const int e = solve_block(
            ws, first, last, e_entry, [&](int j) { return ws.F(n, j) * ws.gamma(j) / ws.gamma(n); },
            [&](int j, double u) { ws.U(j, n) = u; });
        if (e != 0) return finish(-e);
    }
    // Candidate: v_n, w_n minus the terms of the blocks before the current one.
    double* c3 = ws.col(3);
    double* c4 = ws.col(4);
    ws.copy(c3, ws.v(n));
    ws.copy(c4, ws.w(n));
    ws.pscale(n) = ws.vscale(n);
    ws.qscale(n) = ws.wscale(n);
    for (int j = s.mkstar; j <= s.mk - 1; ++j) {
        const double u = ws.U(j, n);
        ws.subtract(c3, u * ws.pscale(j) / ws.pscale(n), ws.p(j));
        ws.subtract(c4, u * ws.gamma(n) / ws.gamma(j) * ws.qscale(j) / ws.qscale(n), ws.q(j));
    }
    if (s.inner) return pq_inner();

    double* pn = ws.p(n);
    double* qn = ws.q(n);
    ws.copy(pn, c3);
    ws.copy(qn, c4);
    for (int j = s.mk; j <= n - 1; ++j) {
        const double u = ws.U(j, n);
        ws.subtract(pn, u * ws.pscale(j) / ws.pscale(n), ws.p(j));
        ws.subtract(qn, u * ws.gamma(n) / ws.gamma(j) * ws.qscale(j) / ws.qscale(n), ws.q(j));
    }
    return request(1, ws.idx(4, n), ws.idx(2, n + 1), wait_regular_product);
}

// An inner p_n: block restart at the size limit, otherwise the candidate
// (in scratch columns 3 and 4) becomes p_n, q_n.
at solver::pq_inner() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    if (!s.rerun && s.singular)
        trace(s.vf, [&] { return out::sformat("(A31)", {"... moment matrix E is singular"}); });
    trace(s.vf, [&] { return out::sformat("(A7,I5,A14)", {"Vector ", n, " (PQ) is inner"}); });
    if (!s.rerun && ws.pqstart(s.k + 1) == n) ws.pqstart(s.k + 1) = 0;
    if (n - s.mk == s.pq_limit) {
        // The regular candidate and its coefficients stay in place: the
        // restart may accept them as they are.
        ducpl1(static_cast<int>(ws.vecs.col_stride()), ws.length, ws.m, s.n, s.k, s.kstar, s.l, s.lstar, s.mk,
               s.mkstar, s.nl, s.nlstar, s.vf, s.ierr, s.adjust, s.norm1, s.norm2, ws.dwk, ws.iwk, ws.idx,
               ws.vecs);
        if (s.ierr != 0) return finish(s.ierr);
        s.inner = false;
        s.rerun = true;
        s.kblksz = s.n - s.mk;
        s.np1 = s.n + 1;
        return request(1, ws.idx(4, s.n), ws.idx(2, s.n + 1), wait_regular_product);
    }
    for (int j = s.mk; j <= n - 1; ++j)
        ws.U(j, n) = ducplu();
    ws.copy(ws.p(n), ws.col(3));
    ws.copy(ws.q(n), ws.col(4));
    ws.pnorm(n) = ws.pscale(n) * ws.nrm2(ws.p(n));
    ws.qnorm(n) = ws.qscale(n) * ws.nrm2(ws.q(n));
    return request(1, ws.idx(4, n), ws.idx(2, n + 1), wait_product);
}

at solver::after_regular_product() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    ws.E(n, n) = ws.dot(ws.q(n), ws.v(n + 1)) * ws.pscale(n) * ws.qscale(n);
    ws.pnorm(n) = ws.pscale(n) * ws.nrm2(ws.p(n));
    ws.qnorm(n) = ws.qscale(n) * ws.nrm2(ws.q(n));
    if (n > s.mk) {
        const int e = solve_block(
            ws, s.mk, n - 1, [&](int i, int j) { return ws.E(i, j); },
            [&](int j) { return j == n - 1 ? 1.0 : 0.0; }, [&](int j, double y) { ws.einv(s.k, j) = y; });
        if (e != 0) return finish(-e);
    }
    if (!s.rerun && ws.pnorm(n) != 0.0 && ws.qnorm(n) != 0.0 && n > 1) {
        if (!pq_size_test()) {
            s.inner = true;
            return pq_inner();
        }
    }
    return after_product(true);
}

// The P/Q size test of the regular candidate p_n; false when p_n must become
// inner (scratch columns 3 and 4 then hold the vectors to use).
bool solver::pq_size_test() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    const int mk_prev = ws.pqstart(s.k - 1);
    double r1 = 0.0, r2 = 0.0;
    for (int j = mk_prev; j <= n - 1; ++j) {
        double c = 0.0;
        for (int i = std::max(j, s.nlstar); i <= n; ++i)
            c += ws.U(j, i) * ws.L(i, n - 1);
        r1 += ws.pnorm(j) * std::abs(c);
        r2 += ws.qnorm(j) / ws.gamma(j) * std::abs(c);
    }
    r1 /= ws.pnorm(n - 1);
    r2 *= ws.gamma(n - 1) / ws.qnorm(n - 1);
    const double t = ws.E(n, n) * ws.L(n, n - 1) * ws.gamma(n - 1) / ws.gamma(n);
    double r3 = 0.0, r4 = 0.0;
    for (int j = s.mk; j <= n - 1; ++j) {
        const double a = std::abs(t * ws.einv(s.k, j));
        r3 += ws.pnorm(j) * a;
        r4 += ws.qnorm(j) / ws.gamma(j) * a;
    }
    r3 /= ws.pnorm(n);
    r4 *= ws.gamma(n) / ws.qnorm(n);
    const double measure = std::max({r1, r2, r3, r4});
    if (measure <= s.norm1) return true;
    ws.pqmeas(n) = measure;
    if (std::max(r1, r2) > s.norm1 || s.mk < 2) return false;
    // The inner alternative is the candidate without the current block's
    // terms, already in scratch columns 3 and 4.
    s.ibuilt = true;
    const double pn = ws.pscale(n) * ws.nrm2(ws.col(3)), qn = ws.qscale(n) * ws.nrm2(ws.col(4));
    if (pn == 0.0 || qn == 0.0) return true;
    const int mk = s.mk;
    const double tp = ws.F(n, mk) * ws.L(mk, mk - 1) * ws.gamma(mk - 1) / ws.gamma(mk);
    double a1 = 0.0, a2 = 0.0;
    for (int j = mk_prev; j <= mk - 1; ++j) {
        const double a = std::abs(tp * ws.einv(s.k - 1, j));
        a1 += ws.pnorm(j) * a;
        a2 += ws.qnorm(j) / ws.gamma(j) * a;
    }
    a1 /= pn;
    a2 *= ws.gamma(n) / qn;
    return std::max(r3, r4) <= std::max(a1, a2);
}

at solver::after_product(bool from_size_test) {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    if (!from_size_test) ws.E(n, n) = ws.dot(ws.q(n), ws.v(n + 1)) * ws.pscale(n) * ws.qscale(n);
    if (!s.inner) {
        const int closed = n - s.mk;
        ++s.k;
        s.mk = n;
        s.mpqblt = std::max(s.mpqblt, closed);
        s.mkmax = std::max(s.mkmax, s.mk);
    }
    ws.rec(n, 4) = s.mk;
    ws.rec(n, 6) = s.mkstar;
    if (ws.pnorm(n) < s.tnrm) s.ierr += 16;
    if (ws.qnorm(n) < s.tnrm) s.ierr += 32;
    if (s.ierr != 0) return finish(s.ierr);
    return request(2, ws.idx(5, n), ws.idx(3, n + 1), wait_transposed);
}

at solver::after_transposed() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    double* x = ws.v(n + 1);
    double* y = ws.w(n + 1);
    if (n <= s.numchk) {
        estimate(s, ws.pscale(n) * ws.nrm2(x) / ws.pnorm(n));
        estimate(s, ws.qscale(n) * ws.nrm2(y) / ws.qnorm(n));
    }
    estimate(s, std::abs(ws.E(n, n)) / (ws.pnorm(n) * ws.qnorm(n)));
    s.lblksz = n - s.nl + 1;
    ws.rec(n, 12) = s.k;
    ws.rec(n, 13) = s.kstar;
    ws.vwmeas(n) = 0.0;
    for (int r = 1; r <= ws.m; ++r)
        ws.dwk(r, 2 * ws.m + ws.slot(n)) = 0.0;
    // Moment entries of p_n, q_n with the earlier vectors of their block.
    for (int j = s.mk; j <= n - 1; ++j) {
        double sum = 0.0;
        for (int i = std::max(ws.rec(j, 4), s.mkstar); i <= n - 1; ++i)
            sum += ws.U(i, n) * ws.E(i, j) / ws.gamma(i);
        ws.E(n, j) = ws.F(n, j) - ws.gamma(n) * sum;
        ws.E(j, n) = ws.E(n, j) * ws.gamma(j) / ws.gamma(n);
        estimate(s, std::abs(ws.E(n, j)) / (ws.qnorm(n) * ws.pnorm(j)));
        estimate(s, std::abs(ws.E(j, n)) / (ws.qnorm(j) * ws.pnorm(n)));
    }
    while (s.lstar < s.l && ws.vwstart(s.lstar + 1) <= s.mk)
        ++s.lstar;
    s.nlstar = ws.vwstart(s.lstar);
    if (s.nlstar < s.vwbeg) return finish(64);
    s.vwbeg = std::max(s.vwbeg, n + 2 - s.mv);
    for (int j = s.nlstar; j <= n; ++j) {
        double sum = 0.0;
        for (int i = std::max(ws.rec(j, 6), s.mk); i <= j; ++i)
            sum += ws.U(i, j) * ws.E(i, n) / ws.gamma(i);
        ws.F(j, n) = ws.gamma(j) * sum;
        estimate(s, std::abs(ws.F(j, n)) / (ws.gamma(j) * ws.pnorm(n)));
    }

    // Closure test of the current V/W block (steps nl .. n).
    auto d_entry = [&](int i, int j) { return ws.D(i, j); };
    s.singular = false;
    s.ibuilt = false;
    if (const int e = block_singular(ws, s.nl, n, d_entry, s.singular); e != 0) return finish(-e);
    if (n > s.nmax || n + 1 > s.nlmax) {
        s.rerun = false;
        if (n <= s.nmax) trace(s.vf, [&] { return out::sformat("(A15,I8)", {"Rebuilding V&W:", n + 1}); });
        s.inner = s.singular;
        if (!s.inner) ws.vwstart(s.l + 1) = n + 1;
    } else {
        s.rerun = true;
        const bool recorded_regular = ws.vwstart(s.l + 1) == n + 1;
        if (recorded_regular && s.singular) return finish(128);
        s.inner = !recorded_regular;
        trace(s.vf, [&] {
            return s.inner ? out::sformat("(A17,I5,A14)", {"Rerunning vector ", n + 1, " (VW) as inner"})
                           : out::sformat("(A17,I5,A16)", {"Rerunning vector ", n + 1, " (VW) as regular"});
        });
    }
    // Coefficients of v_{n+1} on the V/W blocks lstar .. l (l - 1 when inner).
    const int last_block = s.inner ? s.l - 1 : s.l;
    for (int lb = s.lstar; lb <= last_block; ++lb) {
        const int first = ws.vwstart(lb), last = lb == s.l ? n : ws.vwstart(lb + 1) - 1;
        const int e = solve_block(
            ws, first, last, d_entry, [&](int j) { return ws.F(j, n); },
            [&](int j, double c) { ws.L(j, n) = c; });
        if (e != 0) return finish(-e);
    }
    ws.L(n + 1, n) = 0.0;
    for (int j = s.nlstar; j <= s.nl - 1; ++j) {
        const double c = ws.L(j, n);
        ws.subtract(x, c * ws.vscale(j) / ws.pscale(n), ws.v(j));
        ws.subtract(y, c * ws.gamma(n) / ws.gamma(j) * ws.wscale(j) / ws.qscale(n), ws.w(j));
    }
    ws.copy(ws.col(3), x);
    ws.copy(ws.col(4), y);

    if (s.inner && !s.rerun) return vw_inner();
    if (s.inner) {
        // A replayed inner vector: the inner coefficients on the current block.
        for (int j = s.nl; j <= n; ++j)
            ws.L(j, n) = ducpll(j, n);
    }
    form_vw_candidate_current_block();
    return vw_norms(!s.inner);
}

// Subtracts the current V/W block's terms (with the L coefficients of
// column n) from the vectors in the slots of v_{n+1}, w_{n+1}.
void solver::form_vw_candidate_current_block() {
    const auto& ws = ws_;
    const int n = s_.n;
    double* x = ws.v(n + 1);
    double* y = ws.w(n + 1);
    for (int j = s_.nl; j <= n; ++j) {
        const double c = ws.L(j, n);
        ws.subtract(x, c * ws.vscale(j) / ws.pscale(n), ws.v(j));
        ws.subtract(y, c * ws.gamma(n) / ws.gamma(j) * ws.wscale(j) / ws.qscale(n), ws.w(j));
    }
}

// Norms, breakdown test, gamma, D and scaling of the vectors in the slots
// of v_{n+1}, w_{n+1}; then the size test of a fresh regular candidate.
at solver::vw_norms(bool regular_candidate) {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    double* x = ws.v(n + 1);
    double* y = ws.w(n + 1);
    const double xn = ws.nrm2(x), yn = ws.nrm2(y);
    const double rho = ws.pscale(n) * xn, xi = ws.qscale(n) * yn;
    ws.L(n + 1, n) = rho;
    if (rho < s.tnrm) s.ierr += 16;
    if (xi < s.tnrm) s.ierr += 32;
    if (s.ierr != 0) return at::vw_bookkeeping;
    ws.gamma(n + 1) = ws.gamma(n) * rho / xi;
    ws.D(n + 1, n + 1) = ws.dot(x, y) / (xn * yn);
    ws.vscale(n + 1) = normalise(ws, x, xn, s.tmin, s.tmax);
    ws.wscale(n + 1) = normalise(ws, y, yn, s.tmin, s.tmax);
    if (!regular_candidate) return at::vw_bookkeeping;
    {
        const int e = solve_block(
            ws, s.nl, n, [&](int i, int j) { return ws.D(i, j); }, [&](int j) { return j == n ? 1.0 : 0.0; },
            [&](int j, double c) { ws.dinv(s.l, j) = c; });
        if (e != 0) return finish(-e);
    }
    if (s.rerun) return at::vw_bookkeeping;
    if (vw_size_test()) return at::vw_bookkeeping;
    s.inner = true;
    return vw_inner();
}

// The V/W size test of the regular candidate v_{n+1}; false when it must
// become inner (with the alternative in scratch columns 3 and 4 when built).
bool solver::vw_size_test() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    const int nl_prev = ws.vwstart(s.l - 1);
    double r1 = 0.0, r2 = 0.0;
    for (int j = nl_prev; j <= n; ++j) {
        double c = 0.0;
        for (int i = std::max(j - 1, 1); i <= n; ++i)
            c += ws.L(j, i) * ws.U(i, n);
        r1 += std::abs(c);
        r2 += std::abs(c) / ws.gamma(j);
    }
    r2 *= ws.gamma(n);
    const double t = ws.D(n + 1, n + 1) * ws.L(n + 1, n) * ws.gamma(n) / ws.gamma(n + 1);
    double r3 = 0.0, r4 = 0.0;
    for (int j = s.nl; j <= n; ++j) {
        const double a = std::abs(t * ws.dinv(s.l, j));
        r3 += a;
        r4 += a / ws.gamma(j);
    }
    r4 *= ws.gamma(n + 1);
    const double measure = std::max({r1, r2, r3, r4});
    if (measure <= s.norm2) return true;
    ws.vwmeas(n) = measure;
    if (std::max(r1, r2) > s.norm2 || s.nl == 1) return false;
    // The inner alternative: the saved products minus the inner terms.
    s.ibuilt = true;
    double* c3 = ws.col(3);
    double* c4 = ws.col(4);
    for (int j = s.nl; j <= n; ++j) {
        const double c = ducpll(j, n);
        ws.subtract(c3, c * ws.vscale(j) / ws.pscale(n), ws.v(j));
        ws.subtract(c4, c * ws.gamma(n) / ws.gamma(j) * ws.wscale(j) / ws.qscale(n), ws.w(j));
    }
    const double rho_alt = ws.pscale(n) * ws.nrm2(c3);
    if (rho_alt == 0.0) return true;
    const int nl = s.nl;
    // w_nl^T v' from the couplings and the moments (the terms of the earlier
    // blocks are orthogonal to w_nl).
    double wv = ws.F(nl, n);
    for (int j = nl; j <= n; ++j)
        wv -= ducpll(j, n) * ws.D(nl, j);
    wv /= rho_alt;
    const double tp = wv * ws.L(nl, nl - 1) * ws.gamma(nl - 1) / ws.gamma(nl);
    double a1 = 0.0, a2 = 0.0;
    for (int j = nl_prev; j <= nl - 1; ++j) {
        const double a = std::abs(tp * ws.dinv(s.l - 1, j));
        a1 += a;
        a2 += a / ws.gamma(j);
    }
    a2 *= ws.gamma(n);
    return std::max(r3, r4) <= std::max(a1, a2);
}

// An inner v_{n+1}: block restart at the size limit, otherwise the inner
// vectors from the saved products.
at solver::vw_inner() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    if (s.singular) trace(s.vf, [&] { return out::sformat("(A31)", {"... moment matrix D is singular"}); });
    trace(s.vf, [&] { return out::sformat("(A7,I5,A14)", {"Vector ", n + 1, " (VW) is inner"}); });
    if (ws.vwstart(s.l + 1) == n + 1) ws.vwstart(s.l + 1) = 0;
    if (n + 1 - s.nl == s.vw_limit) {
        ws.vwstart(s.l + 1) = n + 1; // kept when the current step is the one chosen
        const int before = n;
        ducpl2(static_cast<int>(ws.vecs.col_stride()), ws.length, ws.m, s.n, s.k, s.kstar, s.l, s.lstar, s.mk,
               s.mkstar, s.nl, s.nlstar, s.vf, s.ierr, s.adjust, s.norm1, s.norm2, ws.dwk, ws.iwk, ws.idx,
               ws.vecs);
        if (s.ierr != 0) return at::vw_bookkeeping;
        s.inner = false;
        s.rerun = true;
        s.np1 = s.n + 1;
        s.lblksz = s.n - s.nl + 1;
        // The chosen step is the current one: its regular candidate, already
        // normalised and tested, is taken as it stands.
        if (s.n == before) return at::vw_bookkeeping;
        return vw_norms(true);
    }
    double* x = ws.v(n + 1);
    double* y = ws.w(n + 1);
    ws.copy(x, ws.col(3));
    ws.copy(y, ws.col(4));
    for (int j = s.nl; j <= n; ++j) {
        const double c = ducpll(j, n);
        ws.L(j, n) = c;
        if (!s.ibuilt) {
            ws.subtract(x, c * ws.vscale(j) / ws.pscale(n), ws.v(j));
            ws.subtract(y, c * ws.gamma(n) / ws.gamma(j) * ws.wscale(j) / ws.qscale(n), ws.w(j));
        }
    }
    return vw_norms(false);
}

at solver::vw_bookkeeping() {
    auto& s = s_;
    const auto& ws = ws_;
    const int n = s.n;
    if (!s.inner && s.ierr == 0) {
        const int closed = n + 1 - s.nl;
        ++s.l;
        s.nl = n + 1;
        s.mvwblt = std::max(s.mvwblt, closed);
        s.nlmax = std::max(s.nlmax, s.nl);
    }
    ws.rec(n, 3) = s.nl;
    ws.rec(n, 5) = s.nlstar;
    s.nmax = std::max(s.nmax, n);
    if (s.mkmax <= n && s.nlmax - 1 <= n) {
        s.iend = s.ierr != 0 ? n : std::min(s.mkmax, s.nlmax - 1);
        if (s.nqmr < s.iend) return at::qmr;
    }
    return qmr_end_of_step();
}

// Lanczos step 18: the pending code, the step limit, or the next step.
at solver::qmr_end_of_step() {
    auto& s = s_;
    if (s.ierr != 0) return finish(s.ierr);
    if (s.n >= s.limit) return finish(4);
    ++s.n;
    return at::lanczos;
}

at solver::qmr_step() {
    auto& s = s_;
    const auto& ws = ws_;
    const int i = s.nqmr + 1;
    ws.omega(i + 1) = 1.0;
    s.maxomg = std::max(s.maxomg, 1.0);
    // Column i of the triangular factor: the L coefficients weighted by
    // omega, then the earlier rotations that reach it.
    const int top = ws.rec(i, 5);
    const int first = std::max(top - 1, 1);
    if (i - first >= s.mv - 1) return finish(64);
    if (first < top) ws.rfac(first) = 0.0;
    for (int j = top; j <= i; ++j)
        ws.rfac(j) = ws.omega(j) * ws.L(j, i);
    double below = ws.omega(i + 1) * ws.L(i + 1, i);
    for (int j = first; j <= i - 1; ++j) {
        const double c = ws.cosine(j), sn = ws.sine(j);
        const double a = ws.rfac(j), b = ws.rfac(j + 1);
        ws.rfac(j) = c * a + sn * b;
        ws.rfac(j + 1) = c * b - sn * a;
    }
    double diag = ws.rfac(i), c = 0.0, sn = 0.0;
    cblas_drotg(&diag, &below, &c, &sn);
    ws.rfac(i) = diag;
    ws.cosine(i) = c;
    ws.sine(i) = sn;
    ws.tau(i + 1) = -sn * ws.tau(i);
    ws.tau(i) = c * ws.tau(i);

    // Direction d_i and the update of x.
    double* di = ws.d(i);
    ws.copy(di, ws.p(i));
    for (int j = first; j <= i - 1; ++j)
        ws.subtract(di, ws.rfac(j) * ws.dscale(j) / ws.pscale(i), ws.d(j));
    double factor = diag != 0.0 ? ws.pscale(i) / diag : 0.0;
    if (factor != 0.0 && (std::abs(factor) >= s.tmax || std::abs(factor) <= s.tmin)) {
        ws.scale(di, factor);
        factor = 1.0;
    }
    ws.dscale(i) = factor;
    if (factor != 0.0) cblas_daxpy(ws.length, factor * ws.tau(i), di, 1, ws.col(1), 1);

    s.nqmr = i;
    s.unrm = std::abs(ws.tau(i + 1)) * std::sqrt(static_cast<double>(i + 1)) * s.maxomg / s.r0;
    s.uchk = s.unrm;
    if (s.tres != 0 || s.unrm / tol_ <= 10.0 || s.n >= s.limit) return request(1, 1, 3, wait_residual);
    return after_residual();
}

// After the true residual (when one was asked for): the history line and
// the tests of the QMR step.
at solver::after_residual() {
    auto& s = s_;
    const int i = s.nqmr;
    history_line(s.vf, s.tf, i, s.unrm, s.resn);
    if (s.resn <= tol_) return finish(0);
    if (s.ierr != 0 && i >= s.iend) return finish(s.ierr);
    if (s.unrm < s.uchk / 100.0) return finish(4);
    if (i >= s.limit) return finish(4);
    if (i < s.iend) return at::qmr;
    return qmr_end_of_step();
}

// Lines of the block restarts; step 0: no measure was recorded.
void restart_trace(int vf, const char* block, int step, double norm1, double norm2) {
    trace(vf, [&] { return out::sformat("(A23)", {block}); });
    if (step == 0)
        trace(vf, [] { return out::sformat("(A47)", {"... no new norm estimates available (aborting)."}); });
    else
        trace(vf, [&] {
            return out::sformat("(A40,I5,2E11.4)",
                                {"... updated norms, restarting from step:", step, norm1, norm2});
        });
}

} // namespace

double ducpll(int i, int j) {
    return i == j && i > 0 ? ducplx : 0.0;
}

double ducplo() {
    return 1.0;
}

double ducplu() {
    return 0.0;
}

void ducpl1(int /*vec_stride*/, int vec_length, int slot_count, int& n, int& k, int& kstar, int& l,
            int& lstar, int& mk, int& mkstar, int& nl, int& nlstar, int vf, int& ierr, double adjust,
            double& norm1, double& norm2, matrix_view<double> dwk, matrix_view<int> iwk, matrix_view<int> idx,
            matrix_view<double> vecs) {
    const workspace ws = make_workspace(slot_count, vec_length, dwk, idx, iwk, vecs);
    ierr = 0;
    const int chosen = restart_step(
        mk + 1, n, [&](int j) { return ws.pqmeas(j); }, adjust, norm1, norm2);
    restart_trace(vf, "PQ block did not close:", chosen, norm1, norm2);
    if (chosen == 0) {
        ierr = 8;
        return;
    }
    if (chosen == n) {
        ws.pqstart(k + 1) = n;
        return;
    }
    n = chosen;
    k = ws.rec(n, 8);
    l = ws.rec(n, 9);
    kstar = ws.rec(n, 10);
    lstar = ws.rec(n, 11);
    mk = ws.pqstart(k);
    nl = ws.vwstart(l);
    mkstar = ws.pqstart(kstar);
    nlstar = ws.vwstart(lstar);
    ws.pqmeas(n) = 0.0;
    // The coefficients of p_n on the block that now closes, and the
    // correction of the stored p_n, q_n by their change.
    double* pn = ws.p(n);
    double* qn = ws.q(n);
    const int step = n;
    const int e = solve_block(
        ws, mk, n - 1, [&](int i, int j) { return ws.E(i, j); },
        [&](int j) { return ws.F(step, j) * ws.gamma(j) / ws.gamma(step); },
        [&](int j, double u) {
            const double change = u - ws.U(j, step);
            ws.U(j, step) = u;
            ws.subtract(pn, change * ws.pscale(j) / ws.pscale(step), ws.p(j));
            ws.subtract(qn, change * ws.gamma(step) / ws.gamma(j) * ws.qscale(j) / ws.qscale(step), ws.q(j));
        });
    if (e != 0) {
        ierr = -e;
        return;
    }
    ws.pqstart(k + 1) = n;
}

void ducpl2(int /*vec_stride*/, int vec_length, int slot_count, int& n, int& k, int& kstar, int& l,
            int& lstar, int& mk, int& mkstar, int& nl, int& nlstar, int vf, int& ierr, double adjust,
            double& norm1, double& norm2, matrix_view<double> dwk, matrix_view<int> iwk, matrix_view<int> idx,
            matrix_view<double> vecs) {
    const workspace ws = make_workspace(slot_count, vec_length, dwk, idx, iwk, vecs);
    ierr = 0;
    const int chosen = restart_step(
        nl, n, [&](int j) { return ws.vwmeas(j); }, adjust, norm2, norm1);
    restart_trace(vf, "VW block did not close:", chosen, norm1, norm2);
    if (chosen == 0) {
        ierr = 8;
        return;
    }
    if (chosen == n) {
        ws.vwstart(l + 1) = n + 1;
        return;
    }
    n = chosen;
    l = ws.rec(n, 9);
    lstar = ws.rec(n, 11);
    k = ws.rec(n, 12);
    kstar = ws.rec(n, 13);
    nl = ws.vwstart(l);
    nlstar = ws.vwstart(lstar);
    mk = ws.pqstart(k);
    mkstar = ws.pqstart(kstar);
    ws.vwmeas(n) = 0.0;
    // Back to the unnormalised vectors in the scale of p_n, q_n, corrected by
    // the change of the coefficients on the block that now closes.
    const int step = n;
    double* x = ws.v(step + 1);
    double* y = ws.w(step + 1);
    const double rho = ws.L(step + 1, step);
    const double xi = rho * ws.gamma(step) / ws.gamma(step + 1);
    ws.scale(x, ws.vscale(step + 1) * rho / ws.pscale(step));
    ws.scale(y, ws.wscale(step + 1) * xi / ws.qscale(step));
    const int e = solve_block(
        ws, nl, step, [&](int i, int j) { return ws.D(i, j); }, [&](int j) { return ws.F(j, step); },
        [&](int j, double c) {
            const double change = c - ws.L(j, step);
            ws.L(j, step) = c;
            ws.subtract(x, change * ws.vscale(j) / ws.pscale(step), ws.v(j));
            ws.subtract(y, change * ws.gamma(step) / ws.gamma(j) * ws.wscale(j) / ws.qscale(step), ws.w(j));
        });
    if (e != 0) {
        ierr = -e;
        return;
    }
    ws.vwstart(l + 1) = n + 1;
}

void ducpl(int vec_stride, int vec_length, int& step_limit, int& pq_block_limit, int& vw_block_limit,
           int slot_count, int vector_slots, std::array<double, 2>& norm_est, matrix_view<double> dwk,
           matrix_view<int> idx, matrix_view<int> iwk, matrix_view<double> vecs, double& tolerance,
           std::array<int, 4>& info) {
    auto& s = st;
    const int asked = info[1];
    info[1] = 0;
    auto final_return = [&](int code, bool with_norms) {
        info[0] = code;
        info[1] = 0;
        step_limit = s.nqmr;
        pq_block_limit = s.mpqblt;
        vw_block_limit = s.mvwblt;
        if (with_norms) norm_est = {s.norm1, s.norm2};
        s.retlbl = idle;
    };

    at where = at::finished;
    if (asked == 0) {
        s.n = s.nqmr = s.mpqblt = s.mvwblt = 0;
        if (s.retlbl != idle) return final_return(1, false);
        const int m = slot_count, mv = vector_slots;
        const bool invalid =
            vec_stride < 1 || vec_length < 1 || step_limit < 1 || pq_block_limit < 1 || vw_block_limit < 1 ||
            vec_stride < vec_length || mv <= pq_block_limit || mv <= vw_block_limit ||
            m <= pq_block_limit + 1 + vw_block_limit
            // The arrays must have the sizes the counts imply.
            || dwk.rows() < m || dwk.cols() < 8 * m + 18 || idx.rows() < 6 || idx.cols() < step_limit + 2 ||
            iwk.rows() < m || iwk.cols() < 13 || vecs.rows() < vec_length ||
            vecs.col_stride() != vec_stride || vecs.cols() < 5 * mv + 3;
        if (invalid) return final_return(2, false);

        const int limit = step_limit;
        s = solve_state{};
        s.limit = limit;
        s.pq_limit = pq_block_limit;
        s.vw_limit = vw_block_limit;
        s.m = m;
        s.mv = mv;
        s.length = vec_length;
        ducplx = 0.0;
        s.numchk = 25;
        s.adjust = 10.0;
        const int options = std::max(info[0], 0);
        const bool left_given = options / 100000 != 0;
        s.tres = (options % 100000) / 10000;
        s.tf = (options % 10000) / 100;
        s.vf = options % 100;
        s.norm1 = std::abs(norm_est[0]);
        s.norm2 = std::abs(norm_est[1]);
        s.tnrm = 10.0 * LAPACKE_dlamch('E');
        s.tmin = std::sqrt(std::sqrt(LAPACKE_dlamch('S')));
        s.tmax = 1.0 / s.tmin;
        if (tolerance <= 0.0) tolerance = std::sqrt(LAPACKE_dlamch('E'));

        history_line(s.vf, s.tf, 0, 1.0, 1.0);

        for (int j = 1; j <= limit + 2; ++j) {
            idx(1, j) = (j - 1) % m + 1;
            idx(2, j) = (j - 1) % mv + 5;
            idx(3, j) = idx(2, j) + mv;
            idx(4, j) = idx(2, j) + 2 * mv;
            idx(5, j) = idx(2, j) + 3 * mv;
            idx(6, j) = (j - 1) % (mv - 1) + 4 * mv + 5;
        }
        const workspace ws = make_workspace(m, vec_length, dwk, idx, iwk, vecs);
        ws.copy(ws.v(1), ws.col(2));
        std::fill(ws.col(1), ws.col(1) + vec_length, 0.0);
        s.r0 = ws.nrm2(ws.v(1));
        if (tolerance >= 1.0 || s.r0 == 0.0) return final_return(0, true);

        if (!left_given) qmr_kernels::drandn(vec_length, ws.col(3), 1);
        ws.copy(ws.w(1), ws.col(3));
        const double wnorm = ws.nrm2(ws.w(1));
        int code = 0;
        if (s.r0 < s.tnrm) code += 16;
        if (wnorm < s.tnrm) code += 32;
        if (code != 0) return final_return(code, true);

        ws.gamma(1) = 1.0;
        ws.D(1, 1) = ws.dot(ws.v(1), ws.w(1)) / (s.r0 * wnorm);
        ws.vscale(1) = normalise(ws, ws.v(1), s.r0, s.tmin, s.tmax);
        ws.wscale(1) = normalise(ws, ws.w(1), wnorm, s.tmin, s.tmax);

        s.k = 0;
        s.l = 1;
        s.n = 1;
        s.nmax = 0;
        s.kstar = s.lstar = 1;
        s.mkmax = 0;
        s.nlmax = 1;
        s.pqbeg = s.vwbeg = 1;
        s.mpqblt = s.mvwblt = 1;
        s.resn = 1.0;
        ws.pqstart(0) = ws.pqstart(1) = 1;
        ws.vwstart(0) = ws.vwstart(1) = 1;
        s.mk = s.nl = s.nlstar = s.mkstar = 1;
        ws.omega(1) = 1.0;
        ws.tau(1) = s.r0;
        s.maxomg = 1.0;
        where = at::lanczos;
    } else {
        const bool valid = (asked == 1 && (s.retlbl == wait_regular_product || s.retlbl == wait_product ||
                                           s.retlbl == wait_residual)) ||
                           (asked == 2 && s.retlbl == wait_transposed);
        if (!valid) return final_return(1, s.retlbl != idle);
        switch (s.retlbl) {
        case wait_regular_product:
            where = at::after_regular_product;
            break;
        case wait_product:
            where = at::after_product;
            break;
        case wait_transposed:
            where = at::after_transposed;
            break;
        default:
            where = at::after_residual;
            break;
        }
    }

    const workspace ws = make_workspace(s.m, s.length, dwk, idx, iwk, vecs);
    if (where == at::after_residual) {
        // Column 3 holds A x: the true residual b - A x.
        double* r = ws.col(3);
        const double* b = ws.col(2);
        qmr_kernels::daxpby(s.length, r, 1.0, b, -1.0, r);
        s.resn = ws.nrm2(r) / s.r0;
        s.uchk = s.resn;
    }
    s.retlbl = idle;
    solver machine(s, ws, info, tolerance);
    machine.run(where);
    if (machine.finished()) final_return(machine.code(), true);
}

void open_channel(int unit, std::ostream& stream) {
    channels[unit] = &stream;
}

void close_channel(int unit) {
    channels.erase(unit);
}

void reset() {
    st = solve_state{};
    ducplx = 0.0;
    channels.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::qmr_ducpl
