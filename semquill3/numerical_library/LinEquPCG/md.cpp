#include "numerical_library/LinEquPCG/md.hpp"

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

namespace sq3::mod_md {

using lin_equ_pcg::fvec;

void bledge(int& count, std::span<const int> ja_s, std::span<int> rows_s, std::span<int> columns_s) {
    fvec<const int> ja(ja_s);
    if (count < 0) {
        const int n = -count;
        count = ja(n + 1) - ja(1);
        return;
    }
    const int n = count;
    fvec<int> rows(rows_s), columns(columns_s);
    int e = 0;
    for (int i = 1; i <= n; ++i) {
        for (int k = ja(i); k < ja(i + 1); ++k) {
            ++e;
            rows(e) = i;
            columns(e) = ja(k);
        }
    }
}

namespace {

// Room for a block of `len` vertices for element e, all of them in the
// element; returns the position of its first vertex. The live blocks move to
// the front, in order, before the storage grows.
int new_block(md_work& w, int e, int len) {
    const int need = len + 3;
    if (w.bound_used + need > static_cast<int>(w.bound.size())) {
        fvec<int> bound(std::span<int>(w.bound)), block(std::span<int>(w.block));
        int q = 0;
        for (int p = 1; p <= w.bound_used;) {
            const int x = bound(p);
            const int size = bound(p + 1) + 3;
            if (block(x) == p) {
                block(x) = q + 1;
                for (int r = 0; r < size; ++r)
                    bound(q + 1 + r) = bound(p + r);
                q += size;
            }
            p += size;
        }
        w.bound_used = q;
        if (2 * (q + need) > static_cast<int>(w.bound.size()))
            w.bound.resize(static_cast<std::size_t>(2 * (q + need)));
    }
    fvec<int> bound(std::span<int>(w.bound)), block(std::span<int>(w.block));
    const int p = w.bound_used + 1;
    bound(p) = e;
    bound(p + 1) = len;
    bound(p + 2) = len;
    block(e) = p;
    w.bound_used += need;
    return p + 3;
}

// Asks early for the first reads of the purges ahead in `vertices`: the
// list data and degree link of the vertex four places on, the list room of
// the one two places on. These reads miss the cache otherwise.
void prefetch_lists(const md_work& w, const int* vertices, int q, int count, std::span<const int> prev_s) {
    constexpr int ahead = 4;
    if (q + ahead < count) {
        const auto v = static_cast<std::size_t>(vertices[q + ahead] - 1);
        __builtin_prefetch(w.list.data() + v);
        __builtin_prefetch(prev_s.data() + v);
    }
    if (q + ahead / 2 < count) {
        const md_list& l = w.list[static_cast<std::size_t>(vertices[q + ahead / 2] - 1)];
        __builtin_prefetch(w.adj.data() + (l.start - 1));
    }
}

} // namespace

void mdi(int n, std::span<const int> ja_s, int s_max, md_work& w, std::span<int> prev_s,
         std::span<int> next_s, int t0, int& error) {
    fvec<md_list> list(std::span<md_list>(w.list));
    fvec<int> adj(std::span<int>(w.adj)), head(std::span<int>(w.head)), mark(std::span<int>(w.mark));
    fvec<const int> ja(ja_s);
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    error = 0;
    int nza = -n;
    bledge(nza, ja_s, {}, {});
    if (n + 2 * nza > s_max) {
        error = 1000 * (n + 1) + 11;
        return;
    }
    // The marks count the degrees + 1 first.
    for (int i = 1; i <= n; ++i) {
        mark(i) = 1;
        head(i) = 0;
    }
    for (int i = 1; i <= n; ++i) {
        for (int e = ja(i); e < ja(i + 1); ++e) {
            ++mark(i);
            ++mark(ja(e));
        }
    }
    // Room for the neighbours and one element more.
    int start = 1;
    for (int i = 1; i <= n; ++i) {
        list(i) = md_list{start, 0};
        start += mark(i);
    }
    // Each edge {i, j} in the order of ja enters j in the list of i and i in
    // the list of j, each at the front (the back of the room).
    for (int i = 1; i <= n; ++i) {
        for (int e = ja(i); e < ja(i + 1); ++e) {
            const int j = ja(e);
            md_list& li = list(i);
            adj(li.start + li.len) = j;
            ++li.len;
            md_list& lj = list(j);
            adj(lj.start + lj.len) = i;
            ++lj.len;
        }
    }
    for (int i = 1; i <= n; ++i) {
        const int d = mark(i);
        nextlinkv(i) = head(d);
        head(d) = i;
        prevlinkv(i) = -d;
        if (nextlinkv(i) > 0) prevlinkv(nextlinkv(i)) = i;
        mark(i) = t0;
    }
}

// The element sizes stand in the blocks and the entries tell vertices from
// elements, so the merge needs neither prevlinkv nor nextlinkv.
void mdm(int vk, int& tail, md_work& w, std::span<int>, std::span<int>) {
    fvec<md_list> list(std::span<md_list>(w.list));
    fvec<const int> adj(std::span<const int>(w.adj));
    fvec<int> mark(std::span<int>(w.mark)), block(std::span<int>(w.block));
    const int t = mark(vk);
    std::vector<int>& merged = w.merged;
    merged.clear();
    {
        fvec<const int> bound(std::span<const int>(w.bound));
        const md_list lk = list(vk);
        for (int p = lk.start + lk.len - 1; p >= lk.start; --p) {
            const int entry = adj(p);
            if (entry > 0) {
                mark(entry) = t;
                merged.push_back(entry);
            } else {
                const int x = -entry;
                const int bx = block(x) + 3;
                const int boundary = bound(bx - 1);
                for (int q = 0; q < boundary; ++q) {
                    const int y = bound(bx + q);
                    int& my = mark(y);
                    if (my < t) {
                        my = t;
                        merged.push_back(y);
                    }
                }
                mark(x) = t;
                block(x) = 0;
            }
        }
    }
    // The list of vk is used up; vk stands for the element from here on.
    list(vk).len = 0;
    const int len = static_cast<int>(merged.size());
    const int first = new_block(w, vk, len);
    fvec<int> bound(std::span<int>(w.bound));
    for (int q = 0; q < len; ++q)
        bound(first + q) = merged[static_cast<std::size_t>(q)];
    tail = first + len - 1;
}

void mdp(int& k, int ek, int tail, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<md_list> list(std::span<md_list>(w.list));
    fvec<int> adj(std::span<int>(w.adj)), head(std::span<int>(w.head)), mark(std::span<int>(w.mark));
    fvec<int> bound(std::span<int>(w.bound)), block(std::span<int>(w.block));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    const int t = mark(ek);
    const int first = block(ek) + 3;
    std::vector<int>& moved = w.merged;
    moved.clear();
    int kept = first;
    const int count = prevlinkv(ek);
    const int* vertices = count > 0 ? &bound(first) : nullptr;
    for (int q = 0; q < count; ++q) {
        const int vi = bound(first + q);
        prefetch_lists(w, vertices, q, count, prev_s);
        // Off its degree list.
        const int pvi = prevlinkv(vi);
        if (pvi != 0) {
            const int nvi = nextlinkv(vi);
            if (pvi > 0)
                nextlinkv(pvi) = nvi;
            else
                head(-pvi) = nvi;
            if (nvi > 0) prevlinkv(nvi) = pvi;
        }
        // Purge what ek now stands for from vi's list, in order.
        md_list& lv = list(vi);
        const int start = lv.start;
        const int stop = start + lv.len;
        int end = start;
        for (int p = start; p < stop; ++p) {
            const int entry = adj(p);
            if (mark(entry > 0 ? entry : -entry) < t) adj(end++) = entry;
        }
        const int left = end - start;
        if (left == 0) {
            // Interior: eliminated with ek at once, off the list of ek.
            lv.len = 0;
            ++k;
            nextlinkv(vi) = -k;
            --prevlinkv(ek);
            continue;
        }
        // Only ek and one other element: vi is a prototype, or a duplicate
        // of the prototype found before.
        bool prototype = false;
        if (left == 1 && adj(start) < 0) {
            const int evi = -adj(start);
            if (mark(evi) < 0) {
                prevlinkv(vi) = 0;
                --mark(evi);
            } else {
                // A prototype goes to the end of the list of ek.
                prevlinkv(vi) = evi;
                mark(evi) = -1;
                moved.push_back(vi);
                prototype = true;
            }
        } else {
            prevlinkv(vi) = -ek;
        }
        if (!prototype) bound(kept++) = vi;
        // ek at the front; the purge freed at least the place of what
        // brought vi into ek.
        adj(end) = -ek;
        lv.len = left + 1;
    }
    // What lay behind the first count vertices stays behind the kept ones,
    // and the prototypes follow.
    for (int q = first + count; q <= tail; ++q)
        bound(kept++) = bound(q);
    for (const int vi : moved)
        bound(kept++) = vi;
    bound(first - 1) = prevlinkv(ek);
}

void mdu(int ek, int& d0, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<const md_list> list(std::span<const md_list>(w.list));
    fvec<const int> adj(std::span<const int>(w.adj)), bound(std::span<const int>(w.bound));
    fvec<int> head(std::span<int>(w.head)), mark(std::span<int>(w.mark)), block(std::span<int>(w.block));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    int t = mark(ek) - prevlinkv(ek);
    const int first = block(ek) + 3;
    const int count = prevlinkv(ek);
    for (int q = 0; q < count; ++q) {
        const int vi = bound(first + q);
        int dvi = 0;
        if (prevlinkv(vi) < 0) {
            ++t;
            dvi = prevlinkv(ek);
            bool outmatched = false;
            // The front of vi's list (its last place) is ek.
            const md_list lv = list(vi);
            for (int p = lv.start + lv.len - 2; p >= lv.start; --p) {
                const int entry = adj(p);
                if (entry > 0) {
                    mark(entry) = t;
                    ++dvi;
                    continue;
                }
                const int x = -entry;
                if (mark(x) < 0) {
                    // vi is outmatched by the prototype of x.
                    outmatched = true;
                    prevlinkv(vi) = 0;
                    --mark(x);
                    for (--p; p >= lv.start; --p) {
                        const int e = adj(p);
                        int& me = mark(e > 0 ? e : -e);
                        if (me < 0) --me;
                    }
                    break;
                } else {
                    const int bx = block(x) + 3;
                    const int boundary = bound(bx - 1);
                    for (int r = 0; r < boundary; ++r) {
                        int& my = mark(bound(bx + r));
                        if (my < t) {
                            my = t;
                            ++dvi;
                        }
                    }
                }
            }
            if (outmatched) continue;
        } else if (prevlinkv(vi) > 0) {
            const int evi = prevlinkv(vi);
            dvi = prevlinkv(ek) + prevlinkv(evi) + mark(evi);
            mark(evi) = 0;
        } else {
            continue;
        }
        nextlinkv(vi) = head(dvi);
        head(dvi) = vi;
        prevlinkv(vi) = -dvi;
        if (nextlinkv(vi) > 0) prevlinkv(nextlinkv(vi)) = vi;
        if (dvi < d0) d0 = dvi;
    }
}

void md(int n, std::span<const int> ja, int s_max, std::span<int> prev_s, std::span<int> next_s, int& error) {
    md_work w;
    const auto un = static_cast<std::size_t>(n > 0 ? n : 0);
    const auto us = static_cast<std::size_t>(s_max > 0 ? s_max : 0);
    w.head.assign(un, 0);
    w.mark.assign(un, 0);
    w.list.assign(un, md_list{});
    w.adj.assign(us, 0);
    w.block.assign(un, 0);
    w.bound.assign(us, 0);
    w.bound_used = 0;
    w.merged.reserve(un);
    int t0 = 0;
    mdi(n, ja, s_max, w, prev_s, next_s, t0, error);
    if (error != 0) return;
    fvec<int> head(std::span<int>(w.head)), mark(std::span<int>(w.mark));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    int k = 0;
    int d0 = 1;
    while (k < n) {
        while (head(d0) <= 0)
            ++d0;
        const int vk = head(d0);
        head(d0) = nextlinkv(vk);
        if (head(d0) > 0) prevlinkv(head(d0)) = -d0;
        ++k;
        nextlinkv(vk) = -k;
        const int ek = vk;
        prevlinkv(ek) = d0 - 1;
        t0 += prevlinkv(ek);
        mark(vk) = t0;
        int tail = 0;
        mdm(vk, tail, w, prev_s, next_s);
        mdp(k, ek, tail, w, prev_s, next_s);
        mdu(ek, d0, w, prev_s, next_s);
    }
    for (int q = 1; q <= n; ++q) {
        nextlinkv(q) = -nextlinkv(q);
        prevlinkv(nextlinkv(q)) = q;
    }
}

} // namespace sq3::mod_md
