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

void mdi(int n, std::span<const int> ja, int s_max, md_work& w, std::span<int> prev_s, std::span<int> next_s,
         int t0, int& error) {
    fvec<int> v(std::span<int>(w.v)), l(std::span<int>(w.l)), head(std::span<int>(w.head)),
        mark(std::span<int>(w.mark));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    error = 0;
    for (int s = 1; s <= s_max; ++s)
        l(s) = 0;
    for (int i = 1; i <= n; ++i) {
        mark(i) = 1;
        head(i) = 0;
    }
    int nza = -n;
    bledge(nza, ja, {}, {});
    if (n + 2 * nza > s_max) {
        error = 1000 * (n + 1) + 11;
        return;
    }
    // The edges go to the end of the storage, then each end is entered in the
    // other's list; the writes never reach an edge not yet read.
    const int base = n + nza;
    int count = n;
    bledge(count, ja, std::span<int>(w.l).subspan(static_cast<std::size_t>(base)),
           std::span<int>(w.v).subspan(static_cast<std::size_t>(base)));
    int s = n + 1;
    for (int e = 1; e <= nza; ++e) {
        const int i = l(base + e);
        const int j = v(base + e);
        ++mark(i);
        v(s) = j;
        l(s) = l(i);
        l(i) = s;
        ++s;
        ++mark(j);
        v(s) = i;
        l(s) = l(j);
        l(j) = s;
        ++s;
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

void mdm(int vk, int& tail, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<int> v(std::span<int>(w.v)), l(std::span<int>(w.l)), mark(std::span<int>(w.mark));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    const int t = mark(vk);
    tail = vk;
    int ls = l(vk);
    while (ls != 0) {
        const int s = ls;
        ls = l(s);
        const int x = v(s);
        if (nextlinkv(x) >= 0) {
            mark(x) = t;
            l(tail) = s;
            tail = s;
        } else {
            int lb = l(x);
            const int boundary = prevlinkv(x);
            for (int q = 1; q <= boundary; ++q) {
                const int b = lb;
                lb = l(b);
                const int y = v(b);
                if (mark(y) < t) {
                    mark(y) = t;
                    l(tail) = b;
                    tail = b;
                }
            }
            mark(x) = t;
        }
    }
    l(tail) = 0;
}

void mdp(int& k, int ek, int tail, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<int> v(std::span<int>(w.v)), l(std::span<int>(w.l)), head(std::span<int>(w.head)),
        mark(std::span<int>(w.mark));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    const int t = mark(ek);
    int li = ek;
    int f = 0;
    const int count = prevlinkv(ek);
    for (int q = 1; q <= count; ++q) {
        const int i = li;
        li = l(i);
        const int vi = v(li);
        // Off its degree list.
        if (prevlinkv(vi) != 0) {
            if (prevlinkv(vi) > 0)
                nextlinkv(prevlinkv(vi)) = nextlinkv(vi);
            else
                head(-prevlinkv(vi)) = nextlinkv(vi);
            if (nextlinkv(vi) > 0) prevlinkv(nextlinkv(vi)) = prevlinkv(vi);
        }
        // Purge what ek now stands for from vi's list.
        int s = vi;
        for (;;) {
            const int lsn = l(s);
            if (lsn == 0) break;
            if (mark(v(lsn)) >= t) {
                f = lsn;
                l(s) = l(lsn);
            } else {
                s = lsn;
            }
        }
        const int lvi = l(vi);
        if (lvi == 0) {
            // Interior: eliminated with ek at once.
            l(i) = l(li);
            li = i;
            ++k;
            nextlinkv(vi) = -k;
            --prevlinkv(ek);
            continue;
        }
        bool classified = false;
        if (l(lvi) == 0) {
            const int evi = v(lvi);
            if (nextlinkv(evi) < 0) {
                classified = true;
                if (mark(evi) < 0) {
                    prevlinkv(vi) = 0;
                    --mark(evi);
                } else {
                    prevlinkv(vi) = evi;
                    mark(evi) = -1;
                    l(tail) = li;
                    tail = li;
                    l(i) = l(li);
                    li = i;
                }
            }
        }
        if (!classified) prevlinkv(vi) = -ek;
        v(f) = ek;
        l(f) = l(vi);
        l(vi) = f;
    }
    l(tail) = 0;
}

void mdu(int ek, int& d0, md_work& w, std::span<int> prev_s, std::span<int> next_s) {
    fvec<int> v(std::span<int>(w.v)), l(std::span<int>(w.l)), head(std::span<int>(w.head)),
        mark(std::span<int>(w.mark));
    fvec<int> prevlinkv(prev_s), nextlinkv(next_s);
    int t = mark(ek) - prevlinkv(ek);
    int i = ek;
    const int count = prevlinkv(ek);
    for (int q = 1; q <= count; ++q) {
        i = l(i);
        const int vi = v(i);
        int dvi = 0;
        if (prevlinkv(vi) < 0) {
            ++t;
            dvi = prevlinkv(ek);
            bool outmatched = false;
            int s = l(vi);
            for (;;) {
                s = l(s);
                if (s == 0) break;
                const int x = v(s);
                if (nextlinkv(x) >= 0) {
                    mark(x) = t;
                    ++dvi;
                } else if (mark(x) < 0) {
                    // vi is outmatched by the prototype of x.
                    outmatched = true;
                    prevlinkv(vi) = 0;
                    --mark(x);
                    for (;;) {
                        s = l(s);
                        if (s == 0) break;
                        const int es = v(s);
                        if (mark(es) < 0) --mark(es);
                    }
                    break;
                } else {
                    int b = x;
                    const int boundary = prevlinkv(x);
                    for (int r = 1; r <= boundary; ++r) {
                        b = l(b);
                        const int y = v(b);
                        if (mark(y) < t) {
                            mark(y) = t;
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
    w.v.assign(us, 0);
    w.l.assign(us, 0);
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
