/*
 * Prepares an incomplete factorization in stages chosen by the decimal digits of path: hundreds
 * for a new ordering, tens for the pattern of the factor, units for its values. The stages run in
 * that order because the pattern is built from the matrix as the permutation step leaves it, and
 * the values need the pattern. Fill is found by walking an elimination tree twice with the same
 * rule, once to count and once to store. The array ju links the two walks, holding counts, then
 * row starts, then cursors.
 */
#include "numerical_library/LinEquPCG/ilu.hpp"

#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/iluf.hpp"
#include "numerical_library/LinEquPCG/md.hpp"
#include "numerical_library/LinEquPCG/nrutil.hpp"
#include "numerical_library/LinEquPCG/permute.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <algorithm>
#include <new>

namespace sq3::mod_ilu {

using lin_equ_pcg::fvec;

namespace {

// The walks of the fill rule; `visit`(j, i) is called for every row j added
// to S(i). A row's parent in the elimination tree and the last i whose walk
// reached it sit side by side: a step of a walk reads both from one place,
// and the stamp tells "already in S(i)" without a list to clear afterwards.
// The walks start at rows known in advance: the state of a start a few
// walks ahead, and its entry of `per_row` (what `visit` updates, from row 1),
// are asked for early.
template <class Visit>
void fill_walks(const char* allocation, int n, std::span<const int> ia_s, int maxfil, const int* per_row,
                Visit&& visit) {
    // Pairs (1,2), (2,3) and (1,4) give row 1 the parent 2 and row 2 the parent 3. For i = 4 the
    // walk starts at 1 and, with maxfil = 1, also adds row 2, which is the fill entry (2,4). With
    // maxfil = 2 it goes on to row 3 and makes 4 its parent.
    fvec<const int> ia(ia_s);
    struct row_state {
        int parent = 0;
        int reached_by = 0;
    };
    std::vector<row_state> rows_s;
    lin_equ_pcg::allocate_or_stop(allocation,
                                  [&] { rows_s.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, {}); });
    row_state* const rows = rows_s.data();
    const auto row = [&](int j) -> row_state& {
        bounds::check("LinEquPCG array", 0, j, n);
        return rows[j];
    };
    for (int i = 1; i <= n; ++i) {
        if (ia(i + 1) == ia(i)) continue;
        // Stamping i itself ends a walk at a row whose parent is already i, so i is not added to
        // its own list.
        row(i).reached_by = i;
        const int column_begin = ia(i);
        // Parents have higher numbers than their children. Taking an ascending list from its end
        // means earlier walks of this i have touched only rows above the next start, so a start
        // needs no test for having been visited. This relies on lists that are ascending and free
        // of duplicates; a repeated start would be visited twice.
        for (int kk = ia(i + 1) - 1; kk >= column_begin; --kk) {
            constexpr int ahead = 4;
            if (kk - ahead >= column_begin) {
                // ia_s counts from 0, so this reads ia(kk - ahead).
                const int later = ia_s[static_cast<std::size_t>(kk - ahead - 1)];
                __builtin_prefetch(rows + later);
                __builtin_prefetch(per_row + (later - 1));
            }
            int j = ia(kk);
            int steps = 0;
            for (;;) {
                row_state& r = row(j);
                r.reached_by = i;
                visit(j, i);
                const int parent = r.parent;
                if (parent == 0) {
                    r.parent = i;
                    break;
                }
                // The limit applies to each start separately: one walk visits at most maxfil + 1
                // rows. A walk cut off here sets no parent.
                if (row(parent).reached_by == i || steps >= maxfil) break;
                j = parent;
                ++steps;
            }
        }
    }
}

template <class T> struct twin;
template <> struct twin<double> {
    static constexpr const char* header = "ILU_r preconditioner: path,maxfil ";
    static constexpr const char* nza_line = "ILU_r: nza,lenja ";
    static constexpr const char* nzu_line = "ILU_r: nzu,lenju ";
    static constexpr const char* allocation = "Error ilu_real: Allocation of ip and invp failed.";
};
template <> struct twin<complex8> {
    static constexpr const char* header = "ILU_c preconditioner: path,maxfil ";
    static constexpr const char* nza_line = "ILU_c: nza,lenja ";
    static constexpr const char* nzu_line = "ILU_c: nzu,lenju ";
    static constexpr const char* allocation = "Error ilu_complex: Allocation of ip and invp failed.";
};

// path = 111 runs all the stages. With a zero hundreds digit ip is used as the caller filled it,
// and with a zero tens digit the factorization takes the ju passed in.
template <class T>
void ilu(int path, int maxfil, bool hermitian_l, int n, std::span<int> ja_s, std::span<T> a,
         std::span<int> ip, std::vector<int>& ju, std::vector<T>& u, int& ierr) {
    ierr = 0;
    int lenju = 0;
    fvec<int> ja(ja_s);
    const int lenja = ja(n + 1) - 1;
    const int nza = ja(n + 1) - ja(1);
    out::print({twin<T>::header, path, maxfil});
    if (path / 100 != 0) {
        const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
        std::vector<int> order, position;
        lin_equ_pcg::allocate_or_stop(twin<T>::allocation, [&] {
            order.resize(un);
            position.resize(un);
        });
        mod_md::md(n, ja_s, n + 2 * nza, order, position, ierr);
        if (ierr != 0) {
            out::print({"md error", ierr});
            stop();
        }
        std::copy(position.begin(), position.end(), ip.begin());
    }
    if constexpr (std::is_same_v<T, double>)
        mod_ja2ja::ja2ja_r(n, ja_s, ip, a);
    else if (hermitian_l)
        mod_ja2ja::ja2ja_h(n, ja_s, ip, a);
    else
        mod_ja2ja::ja2ja_c(n, ja_s, ip, a);
    if ((path % 100) / 10 != 0) {
        if (maxfil > 0) {
            std::vector<int> ia;
            try {
                // The transposed pattern has as many entries as ja, so lenja places are enough.
                ia.resize(static_cast<std::size_t>(lenja));
            } catch (const std::bad_alloc&) {
                out::print({"ERROR alloc ia in ilu... ", 1});
                stop();
            }
            mod_ija2ja::invja(n, ja_s, ia);
            if (ju.size() < static_cast<std::size_t>(n + 1)) mod_nrutil::reallocate(ju, n + 1);
            // The first pass needs only n + 1 places and yields lenju, the size for the second.
            // Enlarging ju must preserve those n + 1 row starts, and both passes must get the same
            // ia and maxfil, or the stored columns would not fit the counted rows.
            fillin0(n, ia, ju, maxfil, lenju);
            if (ju.size() < static_cast<std::size_t>(lenju)) mod_nrutil::reallocate(ju, lenju);
            fillin(n, ia, ju, maxfil);
        } else {
            lenju = lenja;
            if (ju.size() <= static_cast<std::size_t>(lenja)) mod_nrutil::reallocate(ju, lenja);
            std::copy(ja_s.begin(), ja_s.begin() + lenja, ju.begin());
        }
    }
    if (system_specific_module::debuglevel > 2) {
        out::print({twin<T>::nza_line, nza, lenja});
        // ju may still be empty when no pattern was built, hence the size test before its row
        // starts are read.
        const int nzu = ju.size() > static_cast<std::size_t>(n) ? ju[static_cast<std::size_t>(n)] - ju[0] : 0;
        out::print({twin<T>::nzu_line, nzu, lenju});
    }
    if (path % 10 > 0) {
        const char* error_text = "iluf_R:error ";
        if constexpr (std::is_same_v<T, double>) {
            mod_iluf::iluf_r(n, ja_s, a, ju, u, ierr);
        } else if (hermitian_l) {
            error_text = "iluf_H:error ";
            mod_iluf::iluf_h(n, ja_s, a, ju, u, ierr);
        } else {
            error_text = "iluf_C:error ";
            mod_iluf::iluf_c(n, ja_s, a, ju, u, ierr);
        }
        if (ierr >= 1) {
            out::print({error_text, ierr});
            stop();
        }
    }
    // Ordering errors and factorization codes of 1 or more have already led to stop(), so a normal
    // return reports 0.
    ierr = 0;
}

} // namespace

void fillin0(int n, std::span<const int> ia, std::span<int> ju_s, int maxfil, int& lenju) {
    fvec<int> ju(ju_s);
    for (int j = 1; j <= n; ++j)
        ju(j) = 0;
    fill_walks("Error fillin0: Allocation of list and m failed.", n, ia, maxfil, ju_s.data(),
               [&](int j, int) { ++ju(j); });
    // Counts become starts: for n = 3, counts 2 1 0 turn into 5 7 8, with ju(4) = 8 and lenju = 7.
    int start = n + 2;
    for (int j = 1; j <= n; ++j) {
        const int c = ju(j);
        ju(j) = start;
        start += c;
    }
    ju(n + 1) = start;
    lenju = start - 1;
}

// Expects the row starts left by fillin0. Because i rises through the walks, each row of ju
// receives its columns in ascending order.
void fillin(int n, std::span<const int> ia, std::span<int> ju_s, int maxfil) {
    fvec<int> ju(ju_s);
    fill_walks("Error fillin: Allocation of list and m failed.", n, ia, maxfil, ju_s.data(),
               [&](int j, int i) { ju(ju(j)++) = i; });
    // Each cursor has stopped at the start of the next row, so moving them down by one restores
    // the starts. ju(n + 1) was not used as a cursor and is still right.
    for (int j = n; j >= 2; --j)
        ju(j) = ju(j - 1);
    ju(1) = n + 2;
}

void ilu_real(int path, int maxfil, int n, std::span<int> ja, std::span<double> a, std::span<int> ip,
              std::vector<int>& ju, std::vector<double>& u, int& ierr) {
    ilu<double>(path, maxfil, false, n, ja, a, ip, ju, u, ierr);
}

void ilu_complex(int path, int maxfil, bool hermitian_l, int n, std::span<int> ja, std::span<complex8> a,
                 std::span<int> ip, std::vector<int>& ju, std::vector<complex8>& u, int& ierr) {
    ilu<complex8>(path, maxfil, hermitian_l, n, ja, a, ip, ju, u, ierr);
}

} // namespace sq3::mod_ilu
