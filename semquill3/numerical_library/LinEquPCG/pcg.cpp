/*
 * Solves a sparse system by renumbering and factoring it, iterating in the new numbering and then
 * undoing the renumbering; one template body serves real and complex values. The pcgija entries
 * convert the caller's arrays into ones kept in the branch state and pass those on through
 * pcg_real or pcg_complex. The same state holds the ordering and the factor, which lets a later
 * call skip the ordering. Matrix and b must both be in the factor's numbering before the
 * iterations start.
 */
#include "numerical_library/LinEquPCG/pcg.hpp"

#include "numerical_library/LinEquPCG/cscg.hpp"
#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/ilu.hpp"
#include "numerical_library/LinEquPCG/iluf.hpp"
#include "numerical_library/LinEquPCG/nrutil.hpp"
#include "numerical_library/LinEquPCG/permute.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <algorithm>

namespace sq3::mod_pcg {

using lin_equ_pcg::fvec;

namespace {

branch_state<double> real_state;
branch_state<complex8> complex_state;
// Counts the full set-ups of both branches; not reset, so that an identity
// is never given twice.
long long setups_made = 0;

// src must not overlap y: with perm = (2, 3, 1) the first step writes y(2) before src(2) is read.
// For src = (a, b, c) the result is y = (c, a, b). A number missing from perm leaves that place of
// y as it was.
template <class T>
void scatter(int n, std::span<T> y_s, std::span<const int> perm_s, std::span<const T> src_s) {
    fvec<T> y(y_s);
    fvec<const int> perm(perm_s);
    fvec<const T> src(src_s);
    for (int i = 1; i <= n; ++i)
        y(perm(i)) = src(i);
}

template <class T> branch_state<T>& state_of();
template <> branch_state<double>& state_of<double>() {
    return real_state;
}
template <> branch_state<complex8>& state_of<complex8>() {
    return complex_state;
}

// For complex values hermitian_l must be the same on the way in and on the way back: a pair turned
// round by ip is turned round again by invp, and only then do the two conjugations cancel.
template <class T>
void permute(bool hermitian_l, int n, std::span<int> ja, std::span<const int> perm, std::span<T> a) {
    if constexpr (std::is_same_v<T, double>)
        mod_ja2ja::ja2ja_r(n, ja, perm, a);
    else if (hermitian_l)
        mod_ja2ja::ja2ja_h(n, ja, perm, a);
    else
        mod_ja2ja::ja2ja_c(n, ja, perm, a);
}

template <class T>
void pcg(int& newpattern, int n, bool hermitian_l, int itrans, std::span<int> ja, std::span<T> a,
         std::span<T> x, std::span<T> b, int maxfil, int& maxit, double& tol, int& ierr) {
    constexpr bool real = std::is_same_v<T, double>;
    const bool debug = real && system_specific_module::debuglevel > 10;
    auto& st = state_of<T>();
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    std::vector<T> tmp;
    std::vector<int> invp;
    lin_equ_pcg::allocate_or_stop(real ? "Error PCG_real: Allocation of rtmp and invp failed."
                                       : "Error PCG_complex: Allocation of ctmp and invp failed.",
                                  [&] {
                                      tmp.resize(un);
                                      invp.resize(un);
                                  });
    mod_nrutil::reallocate(st.ip, n);
    ierr = 0;
    bool full = newpattern != 0;
    // A negative lenju marks a factor that was never made or that failed. It overrides newpattern
    // = 0, and the old fill is dropped first.
    if (st.lenju < 0) {
        st.ju.clear();
        st.u.clear();
        st.lenju = 0;
        full = true;
    }
    if (full || static_cast<std::size_t>(st.lenju) != st.ju.size()) {
        if constexpr (real)
            mod_ilu::ilu_real(111, maxfil, n, ja, a, st.ip, st.ju, st.u, ierr);
        else
            mod_ilu::ilu_complex(111, maxfil, hermitian_l, n, ja, a, st.ip, st.ju, st.u, ierr);
        // Goes back to the caller, so passing the same variable again takes the shorter branch.
        // After a failure the -1 put into lenju below still forces a full set-up.
        newpattern = 0;
        st.lenju = static_cast<int>(st.ju.size());
        st.setup_id = ++setups_made;
    } else {
        // The kept fill belongs to the numbering of ip, so the new values must be moved there
        // before they are refactored on it.
        permute<T>(hermitian_l, n, ja, st.ip, a);
        if constexpr (real)
            mod_iluf::iluf_r(n, ja, a, st.ju, st.u, ierr);
        else if (hermitian_l)
            mod_iluf::iluf_h(n, ja, a, st.ju, st.u, ierr);
        else
            mod_iluf::iluf_c(n, ja, a, st.ju, st.u, ierr);
    }
    // The way back: ip = (3, 1, 2) gives invp = (2, 3, 1). Both hold 1-based numbers in 0-based
    // storage.
    for (std::size_t i = 0; i < un; ++i)
        invp[static_cast<std::size_t>(st.ip[i] - 1)] = static_cast<int>(i + 1);
    if (ierr != 0) {
        // The factor is unusable: give the caller its matrix back in its own
        // numbering, no solution, and make the next call set up afresh.
        out::print({"PCG:ilu: error ", ierr});
        permute<T>(hermitian_l, n, ja, invp, a);
        std::fill(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(un), T{});
        st.lenju = -1;
        return;
    }
    // b is renumbered only after the error return above, which therefore leaves it untouched. The
    // copy is needed because scatter cannot work in place.
    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(un), tmp.begin());
    scatter<T>(n, b, st.ip, tmp);
    if (maxit > 0) {
        // a[un] is a(n+1), which renumbering leaves in place. A flag of 0 or below goes to CG, 1
        // or above to BiCG.
        const int iflag = lin_equ_pcg::kind_flag(a[un]);
        if constexpr (real) {
            if (iflag < 1) {
                if (debug) out::print({"iflag = ", iflag, " (0 = symmetric, -1 = diagonal matrix)"});
                mod_cscg::cscg_r(n, maxit, tol, itrans, ja, st.ju, a, st.u, x, b, ierr);
            } else {
                if (debug) out::print({"iflag = ", iflag, " (nonsymmetric matrix)"});
                mod_cscg::csbcg_r(n, maxit, tol, itrans, ja, st.ju, a, st.u, x, b, ierr);
            }
        } else {
            if (hermitian_l)
                mod_cscg::cscg_h(n, maxit, tol, itrans, ja, st.ju, a, st.u, x, b, ierr);
            else if (iflag < 1)
                mod_cscg::cscg_c(n, maxit, tol, itrans, ja, st.ju, a, st.u, x, b, ierr);
            else
                mod_cscg::csbcg_c(n, maxit, tol, itrans, ja, st.ju, a, st.u, x, b, ierr);
        }
        // An error here does not return early: vectors and matrix must still be put back.
        if (ierr != 0) {
            out::print({"PCG:cscg: ierr = ", ierr});
            out::print({"PCG:cscg: tol  = ", tol});
        }
    } else {
        std::fill(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(un), T{});
    }
    if (debug) out::print({"scater in"});
    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(un), tmp.begin());
    scatter<T>(n, b, invp, tmp);
    if (debug) {
        out::print({"scater out"});
        out::print({"scater in2"});
    }
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(un), tmp.begin());
    scatter<T>(n, x, invp, tmp);
    if (debug) out::print({"scater out2"});
    // The pcgija entries keep this ja for the next call. Left in the factor's numbering, it would
    // be renumbered a second time with newpattern = 0.
    permute<T>(hermitian_l, n, ja, invp, a);
    if (debug) out::print({"ja2ja_R out"});
}

const run_state::registrar registered{reset};

} // namespace

void scater(int n, std::span<double> y, std::span<const int> perm, std::span<const double> src) {
    scatter<double>(n, y, perm, src);
}
void cscater(int n, std::span<complex8> y, std::span<const int> perm, std::span<const complex8> src) {
    scatter<complex8>(n, y, perm, src);
}

void pcg_real(int& newpattern, int n, int itrans, std::span<int> ja, std::span<double> a, std::span<double> x,
              std::span<double> b, int maxfil, int& maxit, double& tol, int& ierr) {
    pcg<double>(newpattern, n, false, itrans, ja, a, x, b, maxfil, maxit, tol, ierr);
}

void pcg_complex(int& newpattern, int n, bool hermitian_l, int itrans, std::span<int> ja,
                 std::span<complex8> a, std::span<complex8> x, std::span<complex8> b, int maxfil, int& maxit,
                 double& tol, int& ierr) {
    pcg<complex8>(newpattern, n, hermitian_l, itrans, ja, a, x, b, maxfil, maxit, tol, ierr);
}

void pcgija_real(int& newpattern, int n, int itrans, std::span<const int> ija, std::span<const double> sa,
                 std::span<double> x, std::span<double> b, int maxfil, int& maxit, double& tol, int& ierr) {
    auto& st = real_state;
    mod_nrutil::reallocate_iv(st.ja, static_cast<int>(ija.size()));
    mod_nrutil::reallocate_rv(st.a, static_cast<int>(sa.size()));
    // Otherwise the ja of an earlier call is used again, so the first call, and the first after
    // reset, must pass a nonzero newpattern.
    if (newpattern != 0) {
        int lenja = 0;
        mod_ija2ja::ija2ja(n, ija, st.ja, lenja);
    }
    int lena = 0;
    mod_ija2ja::sa2a_r(n, ija, sa, st.ja, st.a, lena, ierr);
    if (ierr != 0) {
        out::print({"PCGija:sa2a:error ", ierr});
        stop();
    }
    pcg_real(newpattern, n, itrans, st.ja, st.a, x, b, maxfil, maxit, tol, ierr);
}

void pcgija_complex(int& newpattern, int n, bool hermitian_l, int itrans, std::span<const int> ija,
                    std::span<complex8> sa, std::span<complex8> x, std::span<complex8> b, int maxfil,
                    int& maxit, double& tol, int& ierr) {
    auto& st = complex_state;
    mod_nrutil::reallocate_iv(st.ja, static_cast<int>(ija.size()));
    mod_nrutil::reallocate_cv(st.a, static_cast<int>(sa.size()));
    if (newpattern != 0) {
        int lenja = 0;
        mod_ija2ja::ija2ja(n, ija, st.ja, lenja);
    }
    int lena = 0;
    if (hermitian_l)
        mod_ija2ja::sa2a_h(n, ija, sa, st.ja, st.a, lena, ierr);
    else
        mod_ija2ja::sa2a_c(n, ija, sa, st.ja, st.a, lena, ierr);
    if (ierr != 0) {
        out::print({"PCGija:sa2a:error ", ierr});
        stop();
    }
    pcg_complex(newpattern, n, hermitian_l, itrans, st.ja, st.a, x, b, maxfil, maxit, tol, ierr);
}

const branch_state<double>& real_branch() {
    return real_state;
}

// The default lenju of -1 makes the next call of either branch a full set-up. The default setup_id
// of 0 matches no set-up, since the count gives out numbers from 1.
void reset() {
    real_state = {};
    complex_state = {};
}

} // namespace sq3::mod_pcg
