// Minimum-degree ordering of a symmetric pattern in the package format (strict
// upper triangle `ja`), on the element model: an eliminated vertex becomes an
// element standing for the clique of its uneliminated neighbours, with mass
// elimination, indistinguishable vertices (prototype and duplicates) and
// degree update by inclusion and exclusion.
//
// Each vertex keeps the list of its elements and uneliminated neighbours in
// a room of consecutive places (s_max places for all, the neighbours and one
// element more each), each element the list of its uneliminated vertices in
// a block of consecutive places; the lists keep the order a linked list
// with insertion at the front would have. A vertex of d uneliminated
// neighbours sits in degree list d + 1; a vertex enters its list at the
// front and the front is taken, so of equal degrees the vertex inserted
// last goes first.
#pragma once

#include <span>
#include <vector>

namespace sq3::mod_md {

// The ordering: prevlinkv(k) = the vertex placed k-th (new to old),
// nextlinkv(i) = the position of vertex i (old to new). error: 0, or
// 1000 (n + 1) + 11 when s_max < n + 2 nza (no ordering).
void md(int n, std::span<const int> ja, int s_max, std::span<int> prevlinkv, std::span<int> nextlinkv,
        int& error);

// The list of a vertex: its room starts at `start` of md_work::adj, and
// its len entries stand back to front there (the front of the list in the
// last place); an entry is a vertex i as i, an element e as -e.
struct md_list {
    int start = 0;
    int len = 0;
};

// The working state of one ordering: the vertex lists, the degree lists and
// the element blocks. The block of element e at position p = block(e) of
// `bound` holds e, the room r of the block, the number c of the vertices of
// e and r places, of which the first c are the vertices of e in order;
// block(e) = 0 for none. The blocks of absorbed elements are dropped when
// the room runs out. `merged` is scratch room for one element.
struct md_work {
    std::vector<md_list> list;
    std::vector<int> adj, head, mark;
    std::vector<int> bound, block, merged;
    int bound_used = 0;
};

// The steps: mdi sets up the lists and the degree lists; mdm merges the
// neighbours and elements of vk into the block of the new element (tail: the
// place of its last vertex); mdp takes the vertices of ek off their degree
// lists, purges their lists, numbers the interior ones and sorts out the
// indistinguishable ones; mdu puts them back with their new degrees.
void mdi(int n, std::span<const int> ja, int s_max, md_work& w, std::span<int> prevlinkv,
         std::span<int> nextlinkv, int t0, int& error);
void mdm(int vk, int& tail, md_work& w, std::span<int> prevlinkv, std::span<int> nextlinkv);
void mdp(int& k, int ek, int tail, md_work& w, std::span<int> prevlinkv, std::span<int> nextlinkv);
void mdu(int ek, int& d0, md_work& w, std::span<int> prevlinkv, std::span<int> nextlinkv);

// count < 0: count = nza = ja(n+1) - ja(1) with n = -count; count = n > 0:
// rows(e), columns(e) of the e-th upper entry in the order of ja.
void bledge(int& count, std::span<const int> ja, std::span<int> rows, std::span<int> columns);

} // namespace sq3::mod_md
