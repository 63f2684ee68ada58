/*
 * Builds the reciprocal vectors of a crystal and groups the neighbours of each atom pair into
 * stars, sets of lattice vectors that put the two atoms at equal distance. The model must already
 * hold the primitive vectors, basis, thresholds and star count of each pair. From these,
 * maxstar_lattice derives a search range, which all_stars hands to calculate_star_forpair pair by
 * pair; lattice_output prints the resulting list. The routines change no shared state except
 * comp_prim_rec_lat, which writes into the lattice record, and inconsistent input ends in stop().
 */
#include "electronic_structure/TightBinding/Cinchel/lattice.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sq3::cinchel {

namespace {

double norm(const vec3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// With prim_lattice_cosy set, the position is read as coefficients of the primitive vectors and
// expanded; otherwise it is already Cartesian and passes through unchanged.
vec3 cartesian(const lattice_record& L, const vec3& p) {
    if (!L.prim_lattice_cosy) return p;
    vec3 r{};
    for (std::size_t c = 0; c < 3; ++c)
        r[c] = p[0] * L.prim1[c] + p[1] * L.prim2[c] + p[2] * L.prim3[c];
    return r;
}

struct candidate {
    std::array<int, 3> n;
    // Holds the squared length in maxstar_lattice, where only the order matters, but the true
    // distance in calculate_star_forpair, where it is compared with eps and stored in the star.
    double length;
};

} // namespace

// Needs L.eps and the primitive vectors set beforehand. The threshold scales with the three
// lengths, so the test judges the angles between the vectors and not their size; a zero vector
// gives 0 <= 0 and stops as well.
void comp_prim_rec_lat(lattice_record& L, int debug) {
    const double t = generalmath::tripleproduct(L.prim1, L.prim2, L.prim3);
    // A triple product that vanishes against the product of the lengths
    // leaves the reciprocal vectors undefined.
    if (std::abs(t) <= 64.0 * L.eps * norm(L.prim1) * norm(L.prim2) * norm(L.prim3)) {
        out::text("ERROR comp_prim_rec_lat, primitive lattice vectors are linearly dependent");
        out::print({"triple product prim1 . (prim2 x prim3) = ", t});
        stop();
    }
    L.volume = std::abs(t);
    // The sign of t is kept here, while the volume takes the absolute value: b_i . prim_j = 2 pi
    // delta_ij then holds for left-handed vectors too. For a cube of edge 2, t = 8 and c23 = (4,
    // 0, 0), so b1 = (pi, 0, 0).
    const double f = 2.0 * std::numbers::pi / t;
    const vec3 c23 = generalmath::crossproduct(L.prim2, L.prim3);
    const vec3 c31 = generalmath::crossproduct(L.prim3, L.prim1);
    const vec3 c12 = generalmath::crossproduct(L.prim1, L.prim2);
    for (std::size_t c = 0; c < 3; ++c) {
        L.b1[c] = f * c23[c];
        L.b2[c] = f * c31[c];
        L.b3[c] = f * c12[c];
    }
    if (debug >= 2) {
        out::text("primitive reciprocal lattice vectors in AA^-1..");
        int k = 0;
        for (const vec3* b : {&L.b1, &L.b2, &L.b3})
            out::write("(3x,i2,' ... ( ',3f8.4,' )'/)", {++k, (*b)[0], (*b)[1], (*b)[2]});
    }
}

vec3 lattice_vector(const lattice_record& L, const std::array<int, 3>& n) {
    vec3 r{};
    for (std::size_t c = 0; c < 3; ++c)
        r[c] = n[0] * L.prim1[c] + n[1] * L.prim2[c] + n[2] * L.prim3[c];
    return r;
}

// Position of atom p minus that of atom q, so the order of the arguments sets the sign.
vec3 compute_deltabasis(const lattice_record& L, int p, int q) {
    const vec3 a = cartesian(L, at1(L.basis, p)), b = cartesian(L, at1(L.basis, q));
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Absolute test first, then, if fuzzyequal is set, a relative one with accuracy in percent. With
// accuracy 1, lengths 2.00 and 2.01 match, since 0.01 / 2.00 = 0.005 is below 0.01. Requiring
// smaller >= eps keeps the division away from zero.
bool equiv(const cinchel_model& m, double a, double b) {
    const double eps = m.lattice.eps;
    if (std::abs(a - b) < eps) return true;
    if (!m.lattice.fuzzyequal) return false;
    const double smaller = std::min(std::abs(a), std::abs(b));
    return smaller >= eps && std::abs(a - b) / smaller < m.accuracy / 100.0;
}

search_range maxstar_lattice(const cinchel_model& m) {
    const int npairs = pair_index(m.nbasis, m.nbasis);
    if (npairs > maxpairs_D) {
        out::text("ERROR in maxstar_lattice, npairs > maxpairs_D");
        stop();
    }
    search_range r;
    for (int p = 1; p <= npairs; ++p)
        r.maxstar = std::max(r.maxstar, at1(m.stars, p));
    if (r.maxstar > maxstar_D) {
        out::text("ERROR in maxstar_lattice, maxstar  >  maxstar_D");
        stop();
    }
    // The lattice's own shells in a box -4..4 tell how far the pair
    // searches must reach.
    std::vector<candidate> box;
    // 9 * 9 * 9 index triples.
    box.reserve(729);
    for (int a = -4; a <= 4; ++a)
        for (int b = -4; b <= 4; ++b)
            for (int c = -4; c <= 4; ++c) {
                const vec3 R = lattice_vector(m.lattice, {a, b, c});
                box.push_back({{a, b, c}, R[0] * R[0] + R[1] * R[1] + R[2] * R[2]});
            }
    std::stable_sort(box.begin(), box.end(),
                     [](const candidate& x, const candidate& y) { return x.length < y.length; });
    // After sorting, box[0] is the zero vector, so box[1] is the shortest real lattice vector; a
    // vanishing length there means that different index triples coincide.
    if (box[1].length <= m.lattice.eps) {
        out::text("ERROR maxstar_lattice - dstar should be nonzero");
        stop();
    }
    int shells = 1;
    double shell = box[1].length;
    for (std::size_t k = 1;; ++k) {
        if (k >= box.size()) {
            out::text("ERROR in maxstar_lattice,lattord  >  nr_loop");
            stop();
        }
        if (box[k].length > shell) {
            // Leaves before the first vector beyond the last wanted shell can widen the extents.
            // In a simple cubic lattice of edge 1 with maxstar 2, the squared lengths 1 and 2 are
            // taken, the first 3 ends the loop, and each extent found is 1.
            if (shells == r.maxstar) break;
            ++shells;
            shell = box[k].length;
        }
        r.n1max = std::max(r.n1max, std::abs(box[k].n[0]));
        r.n2max = std::max(r.n2max, std::abs(box[k].n[1]));
        r.n3max = std::max(r.n3max, std::abs(box[k].n[2]));
    }
    if (std::max({r.n1max, r.n2max, r.n3max}) > lattmax) {
        out::text("ERROR in maxstar_lattice...");
        out::print({"increase parameter lattmax beyond max of", r.n1max, r.n2max, r.n3max});
        stop();
    }
    return r;
}

// Sorts the distances from atom i in the home cell to the images of atom j and cuts the list into
// the requested number of stars. Call it with i >= j, since pair_index(1, 3) would give 3, the
// number of pair (2, 2).
pair_stars calculate_star_forpair(const cinchel_model& m, int i, int j, const search_range& range) {
    if (m.nbasis * (m.nbasis + 1) > 2 * maxpairs_D + 1) {
        out::text("ERROR in calculate_star_forpair,npairs > maxpairs_D");
        stop();
    }
    pair_stars result;
    const int nstar = at1(m.stars, pair_index(i, j));
    if (nstar > range.maxstar) {
        out::text("ERROR in calculate_star_forpair,nstar > maxstar");
        stop();
    }
    // The box holds (2L + 1)^3 vectors, L = largest extent + 2 (at most 5).
    const int L = std::max({range.n1max, range.n2max, range.n3max}) + 2;
    const vec3 delta = compute_deltabasis(m.lattice, j, i);
    std::vector<candidate> box;
    box.reserve(static_cast<std::size_t>((2 * L + 1) * (2 * L + 1) * (2 * L + 1)));
    for (int a = -L; a <= L; ++a)
        for (int b = -L; b <= L; ++b)
            for (int c = -L; c <= L; ++c) {
                const vec3 R = lattice_vector(m.lattice, {a, b, c});
                box.push_back({{a, b, c}, norm({R[0] + delta[0], R[1] + delta[1], R[2] + delta[2]})});
            }
    std::stable_sort(box.begin(), box.end(),
                     [](const candidate& x, const candidate& y) { return x.length < y.length; });
    const double eps = m.lattice.eps;
    std::size_t k = 0;
    // A zero distance, as for i equal to j with n = (0, 0, 0), is the atom itself and not a
    // neighbour, so the search starts one further. A second zero would mean two coinciding images.
    if (box[0].length <= eps) {
        k = 1;
        if (box[1].length <= eps) {
            out::text("ERROR calculate_star_forpair - dstar should be nonzero");
            stop();
        }
    }
    if (nstar == 0) return result;
    int s = 1;
    at1(result.s, 1).length = box[k].length;
    for (;; ++k) {
        star& cur = at1(result.s, s);
        if (cur.members >= max_elmts_D) {
            out::text("ERROR calculate_star_forpair,irun_el_star  >=  max_elmts_D");
            out::print({"pair of atoms", i, j, "star", s, "distance", cur.length});
            stop();
        }
        cur.n[static_cast<std::size_t>(cur.members++)] = box[k].n;
        if (k + 1 >= box.size()) {
            out::text("ERROR calculate_star_forpair - lattord  >=  nr_latt");
            stop();
        }
        // Each distance is compared with the first member's length, not with its predecessor's, so
        // small differences cannot add up and chain separate stars together. Looking one entry
        // ahead also proves that the last star is complete before the loop ends.
        if (!equiv(m, box[k + 1].length, cur.length)) {
            if (s == nstar) break;
            ++s;
            at1(result.s, s).length = box[k + 1].length;
        }
    }
    result.count = nstar;
    for (int t = 1; t <= nstar; ++t) {
        const star& st = at1(result.s, t);
        for (int e = 1; e <= st.members; ++e)
            for (int c : at1(st.n, e))
                if (std::abs(c) >= L) {
                    out::text(
                        "soft error in calculate_star_forpair latt_add_max too small, need more latt vect");
                    stop();
                }
    }
    return result;
}

// The loops append in the order of pair_index, (1,1), (2,1), (2,2) as 1, 2, 3, which lets
// lattice_output look pairs up by that number.
std::vector<pair_stars> all_stars(const cinchel_model& m, const search_range& range) {
    std::vector<pair_stars> stars;
    stars.reserve(static_cast<std::size_t>(pair_index(m.nbasis, m.nbasis)));
    for (int i = 1; i <= m.nbasis; ++i)
        for (int j = 1; j <= i; ++j)
            stars.push_back(calculate_star_forpair(m, i, j, range));
    return stars;
}

// Level 1 prints one row per star, level 2 and above every member; below 1 only the closing blank
// line appears.
void lattice_output(const cinchel_model& m, const std::vector<pair_stars>& stars, int debug) {
    if (debug == 1) {
        out::line("");
        out::write("(3x,'Short version of lattice structure...'/8x,"
                   "'basis atom pair/star/distance for 1. element in star in AA')",
                   {});
    } else if (debug >= 2) {
        out::line("");
        out::write("(3x,'Lattice structure...'/8x,'basis atom pairs/basis vectors in AA/stars with elmts,',"
                   "' distance in AA')",
                   {});
    }
    for (int i = 1; i <= m.nbasis; ++i)
        for (int j = 1; j <= i; ++j) {
            if (debug >= 2) {
                out::line("");
                out::write("(21x,i3,1x,a5,12x,'<->',4x,i3,1x,a5)",
                           {i, at1(m.basis_names, i), j, at1(m.basis_names, j)});
            }
            const pair_stars& ps = at1(stars, pair_index(i, j));
            const vec3 pi = cartesian(m.lattice, at1(m.lattice.basis, i));
            const vec3 pj = cartesian(m.lattice, at1(m.lattice.basis, j));
            if (debug >= 2)
                out::write("(8x,'(',3f10.4,') (',3f10.4,')')", {pi[0], pi[1], pi[2], pj[0], pj[1], pj[2]});
            const vec3 delta = compute_deltabasis(m.lattice, j, i);
            for (int s = 1; s <= ps.count; ++s) {
                const star& st = at1(ps.s, s);
                for (int e = 1; e <= st.members; ++e) {
                    const auto& n = at1(st.n, e);
                    const vec3 R = lattice_vector(m.lattice, n);
                    // Recomputed for each member, because the star stores just its first member's
                    // length and the others may differ within the tolerance of equiv.
                    const double d = norm({R[0] + delta[0], R[1] + delta[1], R[2] + delta[2]});
                    if (debug >= 2)
                        out::write(e == 1 ? "(8x,'(',3i4,')',1x,f12.4)" : "(12x,'(',3i3,')',1x,f12.4)",
                                   {n[0], n[1], n[2], d});
                    else if (e == 1)
                        out::write("(1x,i3,1x,a5,3x,i3,1x,a5,3x,i4,1x,f10.5)",
                                   {i, at1(m.basis_names, i), j, at1(m.basis_names, j), s, d});
                }
            }
        }
    out::line("");
}

} // namespace sq3::cinchel
