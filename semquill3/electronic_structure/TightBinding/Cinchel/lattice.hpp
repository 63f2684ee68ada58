// Reciprocal lattice, search range and neighbour stars of the cinchel
// crystal. A star of the pair (i, j), i >= j, is a shell of lattice vectors
// R = n1 prim1 + n2 prim2 + n3 prim3 whose neighbour vectors R + basis(j) -
// basis(i) have equal length, shells counted by increasing length with the
// zero vector skipped. Stars do not depend on k: they are found once per
// pair and run and kept in a star table.
#pragma once

#include "electronic_structure/TightBinding/Cinchel/inputparser.hpp"

#include <array>
#include <vector>

namespace sq3::cinchel {

inline constexpr int max_elmts_D = 4; // members per star
inline constexpr int lattmax = 3;     // largest coefficient of the search range

struct star {
    double length = 0.0; // of the first member, Angstrom
    int members = 0;
    std::array<std::array<int, 3>, max_elmts_D> n{}; // coefficients of each member
};

struct pair_stars {
    int count = 0;
    std::array<star, maxstar_D> s{};
};

struct search_range {
    int maxstar = 1;
    int n1max = 0, n2max = 0, n3max = 0;
};

// Cell volume and reciprocal vectors (with 2 pi) from the primitive
// vectors; linearly dependent vectors stop the run.
void comp_prim_rec_lat(lattice_record& lattice, int debug);

// The largest number of stars of any pair and the search range.
search_range maxstar_lattice(const cinchel_model& m);

// The stars of pair (i, j), i >= j, as many as the pair's number of stars.
pair_stars calculate_star_forpair(const cinchel_model& m, int i, int j, const search_range& range);

// The stars of every pair, in pair order.
std::vector<pair_stars> all_stars(const cinchel_model& m, const search_range& range);

// Prints the lattice structure (pairs, stars, distances) at the debug level.
void lattice_output(const cinchel_model& m, const std::vector<pair_stars>& stars, int debug);

// basis(p) - basis(q) in Cartesian Angstrom.
vec3 compute_deltabasis(const lattice_record& lattice, int p, int q);

// The Cartesian lattice vector of coefficients n.
vec3 lattice_vector(const lattice_record& lattice, const std::array<int, 3>& n);

// Whether two lengths count as equal (within eps, or with the fuzzy
// distance model within `accuracy` percent).
bool equiv(const cinchel_model& m, double a, double b);

// Row (and column) of state `state` of atom `atom` with spin `spin` in H.
inline int soind(int state, int atom, int spin, int nstates, int nbasis) {
    return nstates * ((atom - 1) + nbasis * (spin - 1)) + state;
}

} // namespace sq3::cinchel
