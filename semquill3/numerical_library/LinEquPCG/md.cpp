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

// Room for a block of `len` vertices for element e; returns the position of
// its first vertex. The live blocks move to the front, in order, before the
// storage grows.
int new_block(md_work& w, int e, int len) {
    const int need = len + 2;
    if (w.bound_used + need > static_cast<int>(w.bound.size())) {
        fvec<int> bound(std::span<int>(w.bound)), block(std::span<int>(w.block));
        int q = 0;
        for (int p = 1; p <= w.bound_used;) {
            const int x = bound(p);
            const int size = bound(p + 1) + 2;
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
    block(e) = p;
    w.bound_used += need;
    return p + 2;
}

} // namespace

void mdi(int n, std::span<const int> ja_s, int s_max, md_work& w, std::span<int> prev_s,
         std::span<int> next_s, int t0, int& error) {
    fvec<md_node> node(std::span<md_node>(w.node));
    fvec<int> head(std::span<int>(w.head));
    fvec<const int> ja(ja_s);
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    error = 0;
    int nza = -n;
    bledge(nza, ja_s, {}, {});
    if (n + 2 * nza > s_max) {
        error = 1000 * (n + 1) + 11;
        return;
    }
    for (int s = 1; s <= s_max; ++s)
        node(s) = md_node{};
    // The marks count the degrees + 1 first.
    for (int i = 1; i <= n; ++i) {
        node(i).v = 1;
        head(i) = 0;
    }
    // Each edge {i, j} in the order of ja enters j in the list of i and i in
    // the list of j, each at the front.
    int s = n + 1;
    for (int i = 1; i <= n; ++i) {
        for (int e = ja(i); e < ja(i + 1); ++e) {
            const int j = ja(e);
            ++node(i).v;
            node(s).v = j;
            node(s).l = node(i).l;
            node(i).l = s;
            ++s;
            ++node(j).v;
            node(s).v = i;
            node(s).l = node(j).l;
            node(j).l = s;
            ++s;
        }
    }
    for (int i = 1; i <= n; ++i) {
        const int d = node(i).v;
        nextlinkv(i) = head(d);
        head(d) = i;
        prevlinkv(i) = -d;
        if (nextlinkv(i) > 0) prevlinkv(nextlinkv(i)) = i;
        node(i).v = t0;
    }
}

void mdm(int vk, int& tail, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<md_node> node(std::span<md_node>(w.node));
    fvec<int> block(std::span<int>(w.block));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    const int t = node(vk).v;
    std::vector<int>& merged = w.merged;
    merged.clear();
    int ls = node(vk).l;
    while (ls != 0) {
        const md_node ns = node(ls);
        ls = ns.l;
        const int x = ns.v;
        if (nextlinkv(x) >= 0) {
            node(x).v = t;
            merged.push_back(x);
        } else {
            fvec<const int> bound(std::span<const int>(w.bound));
            const int bx = block(x) + 2;
            const int boundary = prevlinkv(x);
            for (int q = 0; q < boundary; ++q) {
                const int y = bound(bx + q);
                int& my = node(y).v;
                if (my < t) {
                    my = t;
                    merged.push_back(y);
                }
            }
            node(x).v = t;
            block(x) = 0;
        }
    }
    // The list of vk is used up; vk stands for the element from here on.
    node(vk).l = 0;
    const int len = static_cast<int>(merged.size());
    const int first = new_block(w, vk, len);
    fvec<int> bound(std::span<int>(w.bound));
    for (int q = 0; q < len; ++q)
        bound(first + q) = merged[static_cast<std::size_t>(q)];
    tail = first + len - 1;
}

void mdp(int& k, int ek, int tail, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<md_node> node(std::span<md_node>(w.node));
    fvec<int> head(std::span<int>(w.head)), bound(std::span<int>(w.bound)), block(std::span<int>(w.block));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    const int t = node(ek).v;
    const int first = block(ek) + 2;
    std::vector<int>& moved = w.merged;
    moved.clear();
    int kept = first;
    int f = 0;
    const int count = prevlinkv(ek);
    for (int q = 0; q < count; ++q) {
        const int vi = bound(first + q);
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
        // Purge what ek now stands for from vi's list.
        int s = vi;
        int lsn = node(s).l;
        while (lsn != 0) {
            const md_node nl = node(lsn);
            if (node(nl.v).v >= t) {
                f = lsn;
                node(s).l = nl.l;
            } else {
                s = lsn;
            }
            lsn = nl.l;
        }
        const int lvi = node(vi).l;
        if (lvi == 0) {
            // Interior: eliminated with ek at once, off the list of ek.
            ++k;
            nextlinkv(vi) = -k;
            --prevlinkv(ek);
            continue;
        }
        bool classified = false;
        bool prototype = false;
        const md_node nlvi = node(lvi);
        if (nlvi.l == 0) {
            const int evi = nlvi.v;
            if (nextlinkv(evi) < 0) {
                classified = true;
                if (node(evi).v < 0) {
                    prevlinkv(vi) = 0;
                    --node(evi).v;
                } else {
                    // A prototype goes to the end of the list of ek.
                    prevlinkv(vi) = evi;
                    node(evi).v = -1;
                    moved.push_back(vi);
                    prototype = true;
                }
            }
        }
        if (!classified) prevlinkv(vi) = -ek;
        if (!prototype) bound(kept++) = vi;
        node(f).v = ek;
        node(f).l = lvi;
        node(vi).l = f;
    }
    // What lay behind the first count vertices stays behind the kept ones,
    // and the prototypes follow.
    for (int q = first + count; q <= tail; ++q)
        bound(kept++) = bound(q);
    for (const int vi : moved)
        bound(kept++) = vi;
}

void mdu(int ek, int& d0, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<md_node> node(std::span<md_node>(w.node));
    fvec<int> head(std::span<int>(w.head));
    fvec<const int> bound(std::span<const int>(w.bound));
    fvec<int> block(std::span<int>(w.block));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    int t = node(ek).v - prevlinkv(ek);
    const int first = block(ek) + 2;
    const int count = prevlinkv(ek);
    for (int q = 0; q < count; ++q) {
        const int vi = bound(first + q);
        int dvi = 0;
        if (prevlinkv(vi) < 0) {
            ++t;
            dvi = prevlinkv(ek);
            bool outmatched = false;
            // The first element of vi is ek.
            int s = node(node(vi).l).l;
            while (s != 0) {
                const md_node ns = node(s);
                const int x = ns.v;
                if (nextlinkv(x) >= 0) {
                    node(x).v = t;
                    ++dvi;
                } else if (node(x).v < 0) {
                    // vi is outmatched by the prototype of x.
                    outmatched = true;
                    prevlinkv(vi) = 0;
                    --node(x).v;
                    for (s = ns.l; s != 0;) {
                        const md_node ne = node(s);
                        if (node(ne.v).v < 0) --node(ne.v).v;
                        s = ne.l;
                    }
                    break;
                } else {
                    const int bx = block(x) + 2;
                    const int boundary = prevlinkv(x);
                    for (int r = 0; r < boundary; ++r) {
                        md_node& my = node(bound(bx + r));
                        if (my.v < t) {
                            my.v = t;
                            ++dvi;
                        }
                    }
                }
                s = ns.l;
            }
            if (outmatched) continue;
        } else if (prevlinkv(vi) > 0) {
            const int evi = prevlinkv(vi);
            dvi = prevlinkv(ek) + prevlinkv(evi) + node(evi).v;
            node(evi).v = 0;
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
    w.node.assign(us, md_node{});
    w.block.assign(un, 0);
    w.bound.assign(us, 0);
    w.bound_used = 0;
    w.merged.reserve(un);
    int t0 = 0;
    mdi(n, ja, s_max, w, prev_s, next_s, t0, error);
    if (error != 0) return;
    fvec<int> head(std::span<int>(w.head));
    fvec<md_node> node(std::span<md_node>(w.node));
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
        node(vk).v = t0;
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
