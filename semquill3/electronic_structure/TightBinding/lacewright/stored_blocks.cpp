// The stored Hamiltonian in dense blocks between atoms and its product.
#include "electronic_structure/TightBinding/lacewright/stored_blocks.hpp"

#include "common/one_based.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace sq3::lacewright {

namespace {

using cplx = std::complex<double>;

using scalar::times;
using scalar::times_conj;

// For T = double the imaginary part is dropped without a check, so the real form fits only a
// Hamiltonian whose stored elements are real.
template <class T> T stored_as(const cplx& v) {
    if constexpr (std::is_same_v<T, double>)
        return v.real();
    else
        return v;
}
// The real counterpart lets the template code call conj_of for both types. std::conj of a double
// returns a complex number, which could not be added to a double element.
inline double conj_of(double v) {
    return v;
}
inline cplx conj_of(cplx v) {
    return std::conj(v);
}

// First rows of the groups (one past the last row at the end): the atoms'
// rows when they add up to n, else one row per group.
std::vector<int> row_groups(int n) {
    std::vector<int> first;
    const int atoms = parameter.n_basis;
    // The tables must cover all atoms before they are indexed; otherwise each row becomes a group
    // of its own.
    const bool sized = atoms > 0 && static_cast<int>(parameter.n_st.size()) >= atoms &&
                       static_cast<int>(parameter.n_dg.size()) >= atoms;
    if (sized) {
        long long rows = 0;
        bool positive = true;
        for (int a = 1; a <= atoms; ++a) {
            // Computed in 64 bits so that the total can be compared with n without overflowing an
            // int.
            const long long own =
                static_cast<long long>(parameter.n_spin) * (at1(parameter.n_st, a) + at1(parameter.n_dg, a));
            positive = positive && own > 0;
            rows += own;
        }
        // With n_spin = 2, n_st = {4, 4} and n_dg = {1, 1}, each atom owns 10 rows. For n = 20 the
        // result is {1, 11, 21}; for any other n the grouping falls back to single rows.
        if (positive && rows == n) {
            first.reserve(static_cast<std::size_t>(atoms) + 1);
            int r = 1;
            for (int a = 1; a <= atoms; ++a) {
                first.push_back(r);
                r += parameter.n_spin * (at1(parameter.n_st, a) + at1(parameter.n_dg, a));
            }
            first.push_back(r);
            return first;
        }
    }
    first.resize(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (int r = 1; r <= n + 1; ++r)
        at1(first, r) = r;
    return first;
}

// One stored off-diagonal element in the orientation of its block: row in
// the lower-numbered group, `value` its position in parameter.ab, negative
// when the element enters conjugated (it was stored at the mirror place).
struct placed_element {
    int row;
    int column;
    int value;
};

// Distinct blocks: equal shapes and bit-equal values share one copy.
template <class T> class block_pool {
  public:
    // Keeps a reference to the caller's vector and appends to it, so that vector has to outlive
    // this object.
    explicit block_pool(std::vector<T>& pool) : pool_(pool) {}
    // Position in the pool of the values block(1 .. rows * columns).
    std::size_t keep(std::span<const T> block, int rows, int columns) {
        // The hash only narrows the search. Shape and bytes are compared as well, since different
        // blocks may share a key. The byte comparison treats 0.0 and -0.0 as different, which
        // costs a second copy but does not change a value.
        const std::uint64_t key = hash(block, rows, columns);
        auto [from, to] = seen_.equal_range(key);
        for (auto it = from; it != to; ++it) {
            const entry& e = it->second;
            if (e.rows == rows && e.columns == columns &&
                std::memcmp(&at1(pool_, e.position), block.data(), block.size_bytes()) == 0)
                return e.position;
        }
        // Positions start at 1, which leaves 0 free to mean that there is no block.
        const std::size_t position = pool_.size() + 1;
        pool_.insert(pool_.end(), block.begin(), block.end());
        // Appends the transposed block right behind the row-wise one, without conjugation. A 2 x 3
        // block kept at position 1 fills 1 to 6 by rows and 7 to 12 by columns, and the next block
        // starts at 13.
        for (int j = 1; j <= columns; ++j)
            for (int i = 1; i <= rows; ++i)
                pool_.push_back(at1(block, (i - 1) * columns + j));
        seen_.emplace(key, entry{position, rows, columns});
        return position;
    }

  private:
    struct entry {
        std::size_t position;
        int rows;
        int columns;
    };
    static std::uint64_t hash(std::span<const T> block, int rows, int columns) {
        // FNV-1a over the shape and the bytes of the values.
        std::uint64_t h = 14695981039346656037ULL;
        const auto mix = [&h](const unsigned char* p, std::size_t bytes) {
            for (std::size_t i = 0; i < bytes; ++i) {
                h ^= p[i];
                h *= 1099511628211ULL;
            }
        };
        mix(reinterpret_cast<const unsigned char*>(&rows), sizeof rows);
        mix(reinterpret_cast<const unsigned char*>(&columns), sizeof columns);
        mix(reinterpret_cast<const unsigned char*>(block.data()), block.size_bytes());
        return h;
    }
    std::vector<T>& pool_;
    std::unordered_multimap<std::uint64_t, entry> seen_;
};

} // namespace

// Works in three passes: count and sort the elements by group, add them into dense scratch blocks,
// then move each distinct block into the pool. parameter.a is a stream in which a negative number
// -r opens row r and other numbers are columns of that row; parameter.ab holds values for the
// columns only.
template <class T> stored_blocks<T> gather_blocks(int n) {
    stored_blocks<T> m;
    m.first = row_groups(n);
    const int groups = static_cast<int>(m.first.size()) - 1;
    std::vector<int> group_of(static_cast<std::size_t>(std::max(n, 0)));
    for (int g = 1; g <= groups; ++g) {
        const int rows = at1(m.first, g + 1) - at1(m.first, g);
        m.widest = std::max(m.widest, rows);
        // Holds the common number of rows while all groups agree and 0 once one differs: sizes 10,
        // 10, 10 give 10, while 10, 8, 8 give 0, as a group's size is never 0.
        m.uniform = g == 1 ? rows : (m.uniform == rows ? rows : 0);
        for (int r = at1(m.first, g); r < at1(m.first, g + 1); ++r)
            at1(group_of, r) = g;
    }
    m.diagonal.assign(static_cast<std::size_t>(std::max(n, 0)), T{});

    // The off-diagonal elements sorted by the lower group of their place
    // (stream order within a group), the diagonal summed per row.
    std::vector<int> bucket(static_cast<std::size_t>(groups) + 1, 0);
    int row = 0;
    for (const int c : parameter.a) {
        if (c < 0)
            row = -c;
        else if (c != row)
            ++at1(bucket, std::min(at1(group_of, row), at1(group_of, c)) + 1);
    }
    // Counts were stored one place ahead so that the running sum gives start positions. Counts of
    // 2, 0 and 3 become 1, 3, 3, 6: group 2 is empty and group 3 fills places 3 to 5.
    at1(bucket, 1) = 1;
    for (int g = 2; g <= groups + 1; ++g)
        at1(bucket, g) += at1(bucket, g - 1);
    // Group g's elements are at bucket(g) .. bucket(g + 1) - 1.
    std::vector<placed_element> placed(static_cast<std::size_t>(at1(bucket, groups + 1) - 1));
    // A moving copy of the starts. The bucket itself must stay unchanged, since the loop over the
    // groups below still needs its limits.
    std::vector<int> next(bucket.begin(), bucket.end() - 1);
    int k = 0;
    for (const int c : parameter.a) {
        if (c < 0) {
            row = -c;
            continue;
        }
        // Advances for columns only, after the row markers have been skipped, to stay in step with
        // parameter.ab. It starts at 1, so the sign of the stored position can carry the
        // conjugation mark.
        ++k;
        if (c == row) {
            at1(m.diagonal, row) += stored_as<T>(at1(parameter.ab, k));
            continue;
        }
        // Only a block above the diagonal is kept for a pair of groups. An element of group 3 with
        // a column in group 1 moves to group 1 with row and column swapped, and is conjugated when
        // it is filled in.
        const bool mirrored = at1(group_of, row) > at1(group_of, c);
        const int g = mirrored ? at1(group_of, c) : at1(group_of, row);
        at1(placed, at1(next, g)++) = mirrored ? placed_element{c, row, -k} : placed_element{row, c, k};
    }

    // Each group's blocks in the order their first element comes, filled
    // into a scratch list and then kept once in the pool.
    std::vector<T> scratch;
    std::vector<std::size_t> scratch_at(static_cast<std::size_t>(groups),
                                        0); // block of group h in the current row group
    // Holds the last group g that opened a block with group h. Since g starts at 1, the initial 0
    // matches none, and the list needs no clearing between groups.
    std::vector<int> stamp(static_cast<std::size_t>(groups), 0);
    std::vector<std::size_t> inner_at(static_cast<std::size_t>(groups), 0);
    std::vector<std::size_t> block_at;
    m.block_start.assign(static_cast<std::size_t>(groups) + 1, 1);
    for (int g = 1; g <= groups; ++g) {
        const int g0 = at1(m.first, g);
        const int ng = at1(m.first, g + 1) - g0;
        at1(m.block_start, g) = static_cast<int>(m.block_column.size()) + 1;
        for (int e = at1(bucket, g); e < at1(bucket, g + 1); ++e) {
            const placed_element& p = at1(placed, e);
            const T raw = stored_as<T>(at1(parameter.ab, std::abs(p.value)));
            const T v = p.value < 0 ? conj_of(raw) : raw;
            const int h = at1(group_of, p.column);
            const int h0 = at1(m.first, h);
            if (h == g) {
                if (at1(inner_at, g) == 0) {
                    // A position is kept instead of a pointer because later resizes may move the
                    // scratch storage.
                    at1(inner_at, g) = scratch.size() + 1;
                    scratch.resize(scratch.size() + static_cast<std::size_t>(ng) * ng, T{});
                }
                const std::size_t b = at1(inner_at, g);
                at1(scratch, b + static_cast<std::size_t>(p.row - g0) * ng + (p.column - g0)) += v;
                // An element inside a group is also added, conjugated, at its mirror place, so the
                // inner block holds both halves. Its diagonal stays zero, as those elements went
                // into m.diagonal.
                at1(scratch, b + static_cast<std::size_t>(p.column - g0) * ng + (p.row - g0)) += conj_of(v);
                continue;
            }
            const int nh = at1(m.first, h + 1) - h0;
            if (at1(stamp, h) != g) {
                at1(stamp, h) = g;
                at1(scratch_at, h) = scratch.size() + 1;
                scratch.resize(scratch.size() + static_cast<std::size_t>(ng) * nh, T{});
                m.block_column.push_back(h);
                // Kept in step with m.block_column, so that entry b of both lists describes the
                // same block.
                block_at.push_back(at1(scratch_at, h));
            }
            at1(scratch, at1(scratch_at, h) + static_cast<std::size_t>(p.row - g0) * nh + (p.column - h0)) +=
                v;
        }
    }
    at1(m.block_start, groups + 1) = static_cast<int>(m.block_column.size()) + 1;
    placed = {};

    block_pool<T> pool(m.pool);
    // Taken only after the last resize of scratch, which would otherwise leave the span pointing
    // at freed storage.
    const std::span<const T> all(scratch);
    // A 0 stays for groups without coupling among their own rows, as when each row is its own
    // group.
    m.inner.assign(static_cast<std::size_t>(groups), 0);
    m.block_value.resize(m.block_column.size());
    for (int g = 1; g <= groups; ++g) {
        const int ng = at1(m.first, g + 1) - at1(m.first, g);
        if (const std::size_t b = at1(inner_at, g); b != 0)
            at1(m.inner, g) = pool.keep(all.subspan(b - 1, static_cast<std::size_t>(ng) * ng), ng, ng);
        for (int b = at1(m.block_start, g); b < at1(m.block_start, g + 1); ++b) {
            const int h = at1(m.block_column, b);
            const int nh = at1(m.first, h + 1) - at1(m.first, h);
            at1(m.block_value, b) =
                pool.keep(all.subspan(at1(block_at, b) - 1, static_cast<std::size_t>(ng) * nh), ng, nh);
        }
    }
    m.inside = std::any_of(m.inner.begin(), m.inner.end(), [](std::size_t p) { return p != 0; });
    return m;
}

// The template body stands in this source file, so other files can link only against the two
// element types instantiated here.
template stored_blocks<double> gather_blocks<double>(int);
template stored_blocks<cplx> gather_blocks<cplx>(int);

} // namespace sq3::lacewright
