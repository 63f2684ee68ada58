#include "numerical_library/templates/qmr_ducpl.hpp"

#include "common/run_state.hpp"
#include "cpu_time.hpp"
#include "five_point_band.hpp"
#include "numerical_library/matrix_view.hpp"
#include "sanitizer.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern "C" void openblas_set_num_threads(int);

namespace {

using namespace sq3;
using namespace sq3::qmr_ducpl;

using test_support::sanitized_build;

// y := A x (transposed: y := A^T x) for vectors of length n.
using product = std::function<void(bool transposed, const double* x, double* y)>;

// The caller's side of a solve: the arrays sized from the counts, as the
// driver of the coupled current-Poisson solver sizes them.
struct qmr_run {
    int n;
    int limit = 200, pq_limit = 10, vw_limit = 10, m = 22, mv = 20;
    std::array<double, 2> norms{1.0, 1.0};
    double tol = 1e-4;
    std::array<int, 4> info{0, 0, 0, 0};
    matrix<double> dwk, vecs;
    matrix<int> idx, iwk;
    int products = 0, transposed_products = 0;
    std::ostringstream history, messages;

    explicit qmr_run(int size) : n(size) {}

    void allocate() {
        dwk = matrix<double>(m, 8 * m + 18, 0.0);
        idx = matrix<int>(6, limit + 2, 0);
        iwk = matrix<int>(m, 13, 0);
        vecs = matrix<double>(n, 5 * mv + 3, 0.0);
    }
    double* column(int c) { return &vecs(1, c); }
    std::vector<double> x() { return {column(1), column(1) + n}; }

    void call() {
        ducpl(n, n, limit, pq_limit, vw_limit, m, mv, norms, dwk.view(), idx.view(), iwk.view(), vecs.view(),
              tol, info);
    }

    // Starts with options and b (and a left vector), answers every request.
    int solve(const product& a, const std::vector<double>& b, int options,
              const std::vector<double>* left = nullptr) {
        allocate();
        std::copy(b.begin(), b.end(), column(2));
        if (left != nullptr) std::copy(left->begin(), left->end(), column(3));
        open_channel(11, history);
        open_channel(12, messages);
        info = {options, 0, 0, 0};
        for (call(); info[1] == 1 || info[1] == 2; call()) {
            EXPECT_NE(info[2], info[3]);
            (info[1] == 1 ? products : transposed_products) += 1;
            a(info[1] == 2, column(info[2]), column(info[3]));
        }
        close_channel(11);
        close_channel(12);
        return info[0];
    }
};

// A dense operator given by rows.
product dense(const std::vector<std::vector<double>>& a) {
    return [a](bool t, const double* x, double* y) {
        const std::size_t n = a.size();
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                s += (t ? a[j][i] : a[i][j]) * x[j];
            y[i] = s;
        }
    };
}

std::vector<double> apply(const std::vector<std::vector<double>>& a, const std::vector<double>& x) {
    std::vector<double> y(x.size());
    dense(a)(false, x.data(), y.data());
    return y;
}

double relative_residual(const std::vector<std::vector<double>>& a, const std::vector<double>& x,
                         const std::vector<double>& b) {
    const std::vector<double> ax = apply(a, x);
    double r = 0.0, nb = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        r += (b[i] - ax[i]) * (b[i] - ax[i]);
        nb += b[i] * b[i];
    }
    return std::sqrt(r / nb);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// A nonsymmetric n x n matrix and right-hand side, entries uniform in
// (-scale/2, scale/2), from the portable Mersenne twister.
std::pair<std::vector<std::vector<double>>, std::vector<double>> random_system(unsigned seed, int n,
                                                                               double scale) {
    std::mt19937 g(seed);
    auto uniform = [&] { return g() / 4294967296.0 - 0.5; };
    std::vector<std::vector<double>> a(static_cast<std::size_t>(n),
                                       std::vector<double>(static_cast<std::size_t>(n)));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = uniform() * scale;
    std::vector<double> b(static_cast<std::size_t>(n));
    for (auto& x : b)
        x = uniform() * scale;
    return {a, b};
}

TEST(QmrDucpl, InvalidInputsRequestNothing) {
    run_state::reset_all();
    struct row {
        const char* what;
        std::function<void(qmr_run&)> change;
    };
    const row rows[] = {
        {"m = pq + 1 + vw", [](qmr_run& r) { r.m = r.pq_limit + 1 + r.vw_limit; }},
        {"mv = pq limit", [](qmr_run& r) { r.mv = r.pq_limit; }},
        {"mv = vw limit", [](qmr_run& r) { r.vw_limit = 5, r.pq_limit = 3, r.mv = 5; }},
        {"step limit 0", [](qmr_run& r) { r.limit = 0; }},
        {"block limit 0", [](qmr_run& r) { r.pq_limit = 0; }},
    };
    for (const auto& [what, change] : rows) {
        qmr_run r(4);
        change(r);
        r.allocate();
        r.column(2)[0] = 1.0;
        r.info = {0, 0, 0, 0};
        r.call();
        EXPECT_EQ(r.info[0], 2) << what;
        EXPECT_EQ(r.info[1], 0) << what;
    }
    // Arrays smaller than the counts say, and a stride below the length.
    qmr_run r(4);
    r.allocate();
    r.dwk = matrix<double>(r.m, 8 * r.m + 17, 0.0);
    r.call();
    EXPECT_EQ(r.info[0], 2);
    r.allocate();
    r.info = {0, 0, 0, 0};
    ducpl(3, 4, r.limit, r.pq_limit, r.vw_limit, r.m, r.mv, r.norms, r.dwk.view(), r.idx.view(), r.iwk.view(),
          r.vecs.view(), r.tol, r.info);
    EXPECT_EQ(r.info[0], 2);
}

TEST(QmrDucpl, ImmediateEnds) {
    run_state::reset_all();
    const auto eye = dense({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    struct row {
        const char* what;
        std::vector<double> b;
        double tol;
        std::vector<double> left; // empty: random left start
        int code;
    };
    const double tiny = 1e-20;
    const row rows[] = {
        {"b = 0", {0, 0, 0}, 1e-6, {}, 0},
        {"tolerance 1", {1, 2, 3}, 1.0, {}, 0},
        {"tolerance above 1", {1, 2, 3}, 3.0, {}, 0},
        {"tiny b", {tiny, 0, tiny}, 1e-6, {}, 16},
        {"tiny b and tiny left vector", {tiny, 0, tiny}, 1e-6, {0, tiny, 0}, 48},
        {"tiny left vector", {1, 0, 1}, 1e-6, {0, tiny, 0}, 32},
    };
    for (const auto& [what, b, tol, left, code] : rows) {
        qmr_run r(3);
        r.tol = tol;
        r.allocate();
        std::fill(r.column(1), r.column(1) + 3, 7.0); // not a start value: x starts at 0
        const int options = left.empty() ? 11112 : 111112;
        const int got = r.solve(eye, b, options, left.empty() ? nullptr : &left);
        EXPECT_EQ(got, code) << what;
        EXPECT_EQ(r.products + r.transposed_products, 0) << what;
        EXPECT_EQ(r.x(), (std::vector<double>{0, 0, 0})) << what;
        EXPECT_EQ(r.limit, 0) << what;
        EXPECT_EQ(lines(r.history.str()), std::vector<std::string>{"       0 0.1000E+01 0.1000E+01"}) << what;
        EXPECT_EQ(r.tol, tol) << what;
    }
    // A tolerance <= 0 comes back as the default.
    for (double tol : {0.0, -1.0}) {
        qmr_run r(3);
        r.tol = tol;
        EXPECT_EQ(r.solve(eye, {0, 0, 0}, 0), 0);
        EXPECT_EQ(r.tol, std::sqrt(LAPACKE_dlamch('E')));
    }
}

TEST(QmrDucpl, ReverseCommunicationProtocol) {
    run_state::reset_all();
    const std::vector<std::vector<double>> a{{4, 1, 0}, {-2, 5, 1}, {0, -1, 3}};
    const std::vector<double> b{1, 2, 3};
    // A resume that the solve does not wait for is refused with code 1.
    qmr_run r(3);
    r.allocate();
    std::copy(b.begin(), b.end(), r.column(2));
    r.info = {0, 0, 0, 0};
    r.call();
    ASSERT_EQ(r.info[1], 1); // A p_1
    r.info[1] = 2;
    r.call();
    EXPECT_EQ(r.info[0], 1);
    EXPECT_EQ(r.info[1], 0);
    for (int asked : {1, 3, -1}) {
        r.info = {0, asked, 0, 0};
        r.call();
        EXPECT_EQ(r.info[0], 1) << asked;
    }

    // A start while a solve is pending gives 1, and the next start works.
    qmr_run pending(3);
    pending.allocate();
    std::copy(b.begin(), b.end(), pending.column(2));
    pending.info = {0, 0, 0, 0};
    pending.call();
    ASSERT_EQ(pending.info[1], 1);
    qmr_run other(3);
    other.tol = 1e-12;
    EXPECT_EQ(other.solve(dense(a), b, 0), 1);
    EXPECT_EQ(other.products + other.transposed_products, 0);
    // The counts are written on every final return.
    other.limit = 200;
    other.pq_limit = other.vw_limit = 10;
    EXPECT_EQ(other.solve(dense(a), b, 0), 0);
    EXPECT_LE(relative_residual(a, other.x(), b), 1e-12);
    // The abandoned solve is not resumed.
    pending.info[1] = 1;
    pending.call();
    EXPECT_EQ(pending.info[0], 1);
}

TEST(QmrDucpl, SmallSystemsConvergeAndAreReproducible) {
    run_state::reset_all();
    const std::vector<std::vector<double>> a{
        {4, 1, 0, 0, 2}, {-2, 5, 1, 0, 0}, {0, -1, 3, 1, 0}, {1, 0, -3, 6, 1}, {0, 2, 0, -1, 2}};
    const std::vector<double> b{1, -2, 3, 0.5, 1};
    qmr_run first(5), second(5);
    first.tol = second.tol = 1e-10;
    ASSERT_EQ(first.solve(dense(a), b, 12), 0);
    EXPECT_LE(relative_residual(a, first.x(), b), 1e-10);
    // The random left start is the same in every solve: the same iterate.
    ASSERT_EQ(second.solve(dense(a), b, 12), 0);
    EXPECT_EQ(first.x(), second.x());
    EXPECT_EQ(first.limit, second.limit);
    EXPECT_EQ(first.products, second.products);
    EXPECT_EQ(first.history.str(), "");
    // Without the true residual at every step, the history shows 1 until the
    // estimate comes near the tolerance; it counts the QMR steps.
    const auto hist = lines(first.messages.str());
    ASSERT_GE(hist.size(), 2u);
    EXPECT_EQ(hist.front(), "       0 0.1000E+01 0.1000E+01");
    EXPECT_EQ(static_cast<int>(hist.size()), first.limit + 1);
    EXPECT_EQ(hist[1].substr(19), " 0.1000E+01");
}

TEST(QmrDucpl, LookAheadOverVanishingMoments) {
    run_state::reset_all();
    // A zero diagonal and the left start equal to b: q_1^T A p_1 = 0, so the
    // first P/Q block cannot close at step 2 and p_2 is built as inner.
    const std::vector<std::vector<double>> a{{0, 1, 0, 0, 0, 0}, {1, 0, 2, 0, 0, 0}, {0, -1, 0, 1, 0, 0},
                                             {0, 0, 1, 0, 3, 0}, {0, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 2, 0}};
    const std::vector<double> b{1, 0, 0, 0, 0, 0};
    qmr_run r(6);
    r.tol = 1e-10;
    ASSERT_EQ(r.solve(dense(a), b, 111112, &b), 0);
    EXPECT_LE(relative_residual(a, r.x(), b), 1e-9);
    EXPECT_NE(r.messages.str().find("... moment matrix E is singular\nVector     2 (PQ) is inner\n"),
              std::string::npos)
        << r.messages.str();
    EXPECT_GE(r.pq_limit, 2);

    // A left start orthogonal to b: w_1^T v_1 = 0, so v_2 is inner.
    const std::vector<double> left{0, 1, 0, 0, 0, 0};
    qmr_run s(6);
    s.tol = 1e-10;
    ASSERT_EQ(s.solve(dense(a), b, 111112, &left), 0);
    EXPECT_LE(relative_residual(a, s.x(), b), 1e-9);
    EXPECT_NE(s.messages.str().find("... moment matrix D is singular\nVector     2 (VW) is inner\n"),
              std::string::npos)
        << s.messages.str();
    EXPECT_GE(s.vw_limit, 2);

    // A block limit of 1 is reached at once, and the inner vector came from
    // a singular moment matrix, so no closure measure was recorded: code 8.
    struct row {
        const char* block;
        int pq_limit, vw_limit;
        const std::vector<double>* left;
    };
    for (const auto& [block, pq, vw, start] : {row{"PQ", 1, 10, &b}, row{"VW", 10, 1, &left}}) {
        qmr_run t(6);
        t.pq_limit = pq;
        t.vw_limit = vw;
        t.tol = 1e-10;
        EXPECT_EQ(t.solve(dense(a), b, 111112, start), 8) << block;
        EXPECT_NE(
            t.messages.str().find(std::string(block) +
                                  " block did not close:\n... no new norm estimates available (aborting).\n"),
            std::string::npos)
            << t.messages.str();
    }
}

TEST(QmrDucpl, BlockRestartsRebuildAndReplay) {
    run_state::reset_all();
    // Random nonsymmetric 24 x 24 matrices (entries uniform in (-1/2, 1/2))
    // with small block limits: blocks reach the limit, the solver restarts
    // from an earlier inner step with raised norm estimates, rebuilds that
    // step as regular and replays the steps after it. Which seed takes which
    // restart depends on the rounding of the BLAS kernels the machine picks,
    // so each row solves a run of seeds: every solve converges, and each
    // named restart happens in at least one of them. Scaled by 2^266
    // (operator, b and the norm estimates, exactly), every new vector's norm
    // is beyond the range where a scale factor is kept: the vectors are
    // divided explicitly, and a restart must undo that.
    struct row {
        double scale;
        std::vector<std::string> trace_holds;
    };
    const std::string pq_restart = "PQ block did not close:\n... updated norms, restarting from step:";
    const std::string vw_restart = "VW block did not close:\n... updated norms, restarting from step:";
    const row rows[] = {
        {1.0, {pq_restart, vw_restart, "Rerunning vector ", "Rebuilding P&Q:", "Rebuilding V&W:"}},
        {std::ldexp(1.0, 266), {vw_restart, "Rerunning vector ", "Rebuilding V&W:"}},
    };
    constexpr int n = 24;
    constexpr unsigned seeds = 150;
    for (const auto& [scale, trace_holds] : rows) {
        std::vector<bool> seen(trace_holds.size(), false);
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            const auto [a, b] = random_system(seed, n, scale);
            qmr_run r(n);
            r.pq_limit = r.vw_limit = 3;
            r.m = 8;
            r.mv = 8;
            r.tol = 1e-10;
            r.norms = {scale, scale};
            const int code = r.solve(dense(a), b, 12);
            // A random matrix may be too ill-conditioned for the step limit;
            // what is tested is that a solve reported as converged is right.
            if (code != 0) continue;
            EXPECT_LE(relative_residual(a, r.x(), b), 1e-10) << seed;
            EXPECT_LE(r.pq_limit, 3);
            EXPECT_LE(r.vw_limit, 3);
            const std::string trace = r.messages.str();
            for (std::size_t k = 0; k < trace_holds.size(); ++k)
                if (trace.find(trace_holds[k]) != std::string::npos) seen[k] = true;
        }
        for (std::size_t k = 0; k < trace_holds.size(); ++k)
            EXPECT_TRUE(seen[k]) << "scale " << scale << ": no converged solve printed " << trace_holds[k];
    }

    // The first of these with only four vector slots per family: a P/Q block
    // of three steps needs older vectors than are still stored, code 64.
    const auto [a, b] = random_system(115, n, 1.0);
    qmr_run r(n);
    r.pq_limit = r.vw_limit = 3;
    r.m = 8;
    r.mv = 4;
    r.tol = 1e-10;
    EXPECT_EQ(r.solve(dense(a), b, 12), 64);
    EXPECT_GT(r.products, 0);
}

TEST(QmrDucpl, InvariantSubspacesAndStepLimit) {
    run_state::reset_all();
    // b an eigenvector of A: v_2 vanishes, and the one QMR step before the
    // solve ends already gives the exact solution.
    const std::vector<std::vector<double>> upper{{2, 1, 0}, {0, 3, 1}, {0, 0, 4}};
    qmr_run r(3);
    r.tol = 1e-12;
    EXPECT_EQ(r.solve(dense(upper), {1, 0, 0}, 12), 0);
    EXPECT_EQ(r.limit, 1);
    EXPECT_NEAR(r.x()[0], 0.5, 1e-15);

    // The left start an eigenvector of A^T: w_2 vanishes while the residual
    // does not; the QMR step is still taken, then code 32.
    const std::vector<double> left{0, 0, 1}, b{1, 1, 1};
    qmr_run l(3);
    l.tol = 1e-12;
    EXPECT_EQ(l.solve(dense(upper), b, 100012, &left), 32);
    EXPECT_EQ(l.limit, 1);
    EXPECT_GT(relative_residual(upper, l.x(), b), 1e-3);
    EXPECT_LT(relative_residual(upper, l.x(), b), 1.0);

    // The step limit: code 4 with the last iterate, whose true residual the
    // last history line holds.
    const std::vector<std::vector<double>> a{
        {4, 1, 0, 0, 2}, {-2, 5, 1, 0, 0}, {0, -1, 3, 1, 0}, {1, 0, -3, 6, 1}, {0, 2, 0, -1, 2}};
    const std::vector<double> rhs{1, -2, 3, 0.5, 1};
    qmr_run s(5);
    s.limit = 2;
    s.tol = 1e-10;
    EXPECT_EQ(s.solve(dense(a), rhs, 11100), 4);
    EXPECT_EQ(s.limit, 2);
    const auto hist = lines(s.history.str());
    ASSERT_EQ(hist.size(), 3u);
    const double resn = std::stod(hist.back().substr(19));
    EXPECT_NEAR(resn, relative_residual(a, s.x(), rhs), 5e-4 * resn); // four digits
    EXPECT_EQ(s.messages.str(), "");
}

TEST(QmrDucpl, ConvectionDiffusionAgainstBandSolve) {
    openblas_set_num_threads(1);
    run_state::reset_all();
    constexpr int m = 64, n = m * m;
    constexpr double peclet = 0.5;
    // 5-point stencil of -Laplace(u) + c . grad(u), central differences,
    // scaled by h^2; Jacobi preconditioning divides every row by the
    // diagonal 4, so the solver sees D^-1 A and D^-1 b.
    const double east = -1 + peclet, west = -1 - peclet, north = -1 + peclet, south = -1 - peclet;
    auto idx = [](int i, int j) { return i + j * m; };
    const product jacobi_operator = [&](bool t, const double* x, double* y) {
        const double e = t ? west : east, w = t ? east : west, no = t ? south : north, so = t ? north : south;
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const int k = idx(i, j);
                double s = 4 * x[k];
                if (i > 0) s += w * x[k - 1];
                if (i < m - 1) s += e * x[k + 1];
                if (j > 0) s += so * x[k - m];
                if (j < m - 1) s += no * x[k + m];
                y[k] = s / 4;
            }
    };
    std::vector<double> b(n), pb(n);
    for (int k = 0; k < n; ++k) {
        b[static_cast<std::size_t>(k)] = std::sin(0.01 * k) + 1.0;
        pb[static_cast<std::size_t>(k)] = b[static_cast<std::size_t>(k)] / 4;
    }
    qmr_run r(n);
    r.limit = 1000;
    const double t0 = test_support::process_cpu_seconds();
    const int code = r.solve(jacobi_operator, pb, 11112);
    const double seconds = test_support::process_cpu_seconds() - t0;
    EXPECT_EQ(code, 0);
    if (!sanitized_build) {
        EXPECT_LT(seconds, 1.0);
    }
    RecordProperty("seconds", std::to_string(seconds));

    // History: the step-0 line, then one line per QMR step, numbered in
    // order, the last true residual within the tolerance.
    const auto hist = lines(r.history.str());
    ASSERT_EQ(static_cast<int>(hist.size()), r.limit + 1);
    EXPECT_EQ(hist.front(), "       0 0.1000E+01 0.1000E+01");
    for (std::size_t i = 1; i < hist.size(); ++i)
        EXPECT_EQ(std::stoi(hist[i].substr(0, 8)), static_cast<int>(i));
    EXPECT_LE(std::stod(hist.back().substr(19)), 1e-4);
    // The trace channel gets the history as well.
    EXPECT_NE(r.messages.str().find(hist.back()), std::string::npos);
    // One product of each kind per Lanczos step (replayed steps included),
    // one more with A per rejected regular P/Q candidate and one per QMR
    // step for the true residual.
    const auto trace = lines(r.messages.str());
    int rejected = 0;
    for (std::size_t i = 1; i < trace.size(); ++i)
        if (trace[i].find("(PQ) is inner") != std::string::npos &&
            trace[i - 1].find("singular") == std::string::npos &&
            trace[i - 1].find("Rerunning") == std::string::npos)
            ++rejected;
    EXPECT_GE(r.transposed_products, r.limit);
    EXPECT_EQ(r.products, r.transposed_products + rejected + r.limit);

    // The same operator (without the scaling) in LAPACK band form.
    five_point_band band(m, east, west, north, south);
    const int kl = band.kl, ku = band.ku, ldab = band.ldab;
    std::vector<double>& ab = band.ab;
    const double anorm = LAPACKE_dlangb(LAPACK_COL_MAJOR, '1', n, kl, ku, ab.data() + kl, ldab);
    std::vector<lapack_int> ipiv(n);
    std::vector<double> direct = b;
    ASSERT_EQ(LAPACKE_dgbsv(LAPACK_COL_MAJOR, n, kl, ku, 1, ab.data(), ldab, ipiv.data(), direct.data(), n),
              0);
    double rcond = 0.0;
    ASSERT_EQ(LAPACKE_dgbcon(LAPACK_COL_MAJOR, '1', n, kl, ku, ab.data(), ldab, ipiv.data(), anorm, &rcond),
              0);
    // The true relative residual, computed here, is within the tolerance;
    // so the error relative to the direct solution is within the condition
    // number times the tolerance.
    const std::vector<double> x = r.x();
    std::vector<double> ax(n);
    jacobi_operator(false, x.data(), ax.data());
    double res = 0, nb = 0, diff = 0, scale = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        res += (pb[k] - ax[k]) * (pb[k] - ax[k]);
        nb += pb[k] * pb[k];
        diff += std::abs(x[k] - direct[k]);
        scale += std::abs(direct[k]);
    }
    EXPECT_LE(std::sqrt(res / nb), 1e-4);
    EXPECT_LT(diff / scale, 1e-4 / rcond);
    EXPECT_GT(diff / scale, 0.0);
}

} // namespace

// The coefficients of the inner recurrences: v_i enters an inner v_{j+1}
// with the shift only for i = j > 0, v_n enters an inner p_n with weight
// one, an earlier vector of its own block not at all.
TEST(QmrDucpl, InnerRecurrenceCoefficients) {
    const double saved = sq3::qmr_ducpl::ducplx;
    sq3::qmr_ducpl::ducplx = -0.75;
    const struct {
        int i, j;
        double l;
    } cases[] = {{1, 1, -0.75}, {4, 4, -0.75}, {0, 0, 0.0}, {1, 2, 0.0}, {3, 2, 0.0}, {-1, -1, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(sq3::qmr_ducpl::ducpll(c.i, c.j), c.l) << c.i << " " << c.j;
    EXPECT_EQ(sq3::qmr_ducpl::ducplo(), 1.0);
    EXPECT_EQ(sq3::qmr_ducpl::ducplu(), 0.0);
    sq3::qmr_ducpl::ducplx = saved;
}
