// Neighbour search by distance shells inside a window of atomic planes.
#include "electronic_structure/TightBinding/lacewright/neighbors.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "electronic_structure/TightBinding/lacewright/errors.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/lists.hpp"
#include "electronic_structure/TightBinding/lacewright/vectors.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sq3::lacewright {

namespace {

// Builds the neighbour lists in two passes of one search: a search around atom 1 yields the radius
// of shell max_near, the shared window is reset from that radius, and every atom is then searched
// with it. A search takes candidates from the plane index, forms one entry per candidate and
// lattice translation, and groups the entries into distance shells. The index must be built from
// the current basis before a search. The resulting nodes are linked from parameter.start_near, and
// parameter.current_near is the cursor through which is_dg_bond sees its node, so loops must
// advance it in step with the atom number.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Half-width in planes per direction, shared by the indexed search and the atom-by-atom test. It
// stays zero until neighbours_list sets it, and is zeroed again through run_state so that one
// run's window does not carry over.
std::array<int, 3> window{};

void reset() {
    window = {};
}
const run_state::registrar registered{reset};

// Whether atoms a and b lie within the window along direction d, across the
// periodic wrap included.
bool nearest_test(int d, int a, int b) {
    const int pa = at1(at1(parameter.basis.planes, a), d);
    const int pb = at1(at1(parameter.basis.planes, b), d);
    const int distance = std::abs(pb - pa);
    // The second test measures the way round through the periodic boundary: with 10 planes and a
    // window of 2, planes 1 and 9 are 8 apart directly but 10 - 8 = 2 across the wrap, so they
    // pass.
    return distance <= at1(window, d) || at1(parameter.max_planes, d) - distance <= at1(window, d);
}

// The atoms by their atomic planes: bucket (p1, p2, p3) holds its atoms in
// increasing order, so a search visits only the atoms of the planes inside
// the window.
struct plane_index {
    std::array<int, 3> planes{};
    std::vector<int> start; // bucket b holds atoms(start(b) .. start(b + 1) - 1)
    std::vector<int> atoms;

    // Numbers the buckets from 1 with p1 running fastest. For 4 x 3 x 2 planes, (2, 3, 1) gives (0
    // * 3 + 2) * 4 + 2 = 10.
    int bucket(int p1, int p2, int p3) const {
        return ((p3 - 1) * at1(planes, 2) + (p2 - 1)) * at1(planes, 1) + p1;
    }
    int bucket_of(int atom) const {
        const auto& p = at1(parameter.basis.planes, atom);
        return bucket(at1(p, 1), at1(p, 2), at1(p, 3));
    }

    // A counting sort of the atoms by bucket. It has to be repeated when the basis or its planes
    // change, but not when the window changes.
    void build() {
        for (int d = 1; d <= 3; ++d)
            at1(planes, d) = std::max(at1(parameter.max_planes, d), 1);
        const int n = parameter.n_basis;
        const int buckets = at1(planes, 1) * at1(planes, 2) * at1(planes, 3);
        start.assign(u(buckets + 1), 0);
        // Each atom is counted one slot past its bucket, so the running sums leave the start of
        // bucket b in start(b). Bucket sizes 2, 0, 3 give the starts 1, 3, 3, 6; the extra last
        // element closes the final bucket.
        for (int i = 1; i <= n; ++i)
            ++at1(start, bucket_of(i) + 1);
        // Running sums turn counts into the first slot of each bucket.
        at1(start, 1) = 1;
        for (int b = 2; b <= buckets + 1; ++b)
            at1(start, b) += at1(start, b - 1);
        // A separate copy is advanced while filling, since `start` must keep the bucket limits for
        // later searches.
        std::vector<int> fill(start.begin(), start.end() - 1);
        atoms.assign(u(n), 0);
        for (int i = 1; i <= n; ++i) {
            int& slot = at1(fill, bucket_of(i));
            at1(atoms, slot) = i;
            ++slot;
        }
    }
};

// Reused between atoms, so the search allocates nothing per atom but the node.
struct search_work {
    plane_index index;
    std::vector<int> planes1;
    std::vector<int> planes2;
    std::vector<int> planes3;
    std::vector<int> candidates;
    // The arrays dist, vec, ind and placed run in parallel: the same entry number e means the same
    // candidate and translation in each.
    std::vector<double> dist;
    std::vector<vec3<int>> vec;
    std::vector<int> ind;
    std::vector<char> placed;
    std::vector<int> shell_order; // work entries in shell order
    std::vector<int> shell;       // shell of each entry of shell_order
    // Holds positions within shell_order, not entry numbers, so reaching an entry takes two steps:
    // by_atom, then shell_order.
    std::vector<int> by_atom;
};

// The planes along d within the window around plane p, in increasing order.
void window_planes(int d, int p, std::vector<int>& planes) {
    planes.clear();
    const int count = at1(parameter.max_planes, d);
    // Looping over planes instead of offsets yields each plane at most once, even when it
    // qualifies both directly and across the wrap; otherwise a wide window would list atoms twice.
    for (int q = 1; q <= count; ++q) {
        const int distance = std::abs(q - p);
        if (distance <= at1(window, d) || count - distance <= at1(window, d)) planes.push_back(q);
    }
}

// The atoms j that pass the window test with atom i in all three
// directions, in increasing j.
void select_neighbours(int i, search_work& w) {
    w.candidates.clear();
    const auto& p = at1(parameter.basis.planes, i);
    window_planes(1, at1(p, 1), w.planes1);
    window_planes(2, at1(p, 2), w.planes2);
    window_planes(3, at1(p, 3), w.planes3);
    for (const int p3 : w.planes3)
        for (const int p2 : w.planes2)
            for (const int p1 : w.planes1) {
                const int b = w.index.bucket(p1, p2, p3);
                for (int s = at1(w.index.start, b); s < at1(w.index.start, b + 1); ++s)
                    w.candidates.push_back(at1(w.index.atoms, s));
            }
    // Buckets are visited in plane order, so the atom numbers arrive mixed; later steps rely on
    // them being increasing.
    std::sort(w.candidates.begin(), w.candidates.end());
}

double image_distance(int i, int k, const vec3<int>& t) {
    const vec3<double>& ci = at1(parameter.basis.coord, i);
    const vec3<double>& ck = at1(parameter.basis.coord, k);
    vec3<double> r{};
    for (int d = 1; d <= 3; ++d) {
        // Coordinates are fractional, so the translation is added before the cell vectors are
        // applied: from 0.9 to 0.1 with translation 1 the difference is 0.2, not -0.8.
        const double delta = at1(ck, d) - at1(ci, d) + at1(t, d);
        const vec3<double>& a = at1(parameter.prim, d);
        for (int c = 1; c <= 3; ++c)
            at1(r, c) += delta * at1(a, c);
    }
    return norm(r);
}

// Groups the work entries into shells 0 .. max_near by repeated smallest
// distance; fills shell_order and shell. Returns the largest shell found.
int sort_near_by_dist(search_work& w) {
    // The smallest unplaced distance opens a shell and all unplaced entries equal to it join; they
    // are compared with that one value, not with each other. In absolute mode with max_near = 1,
    // the distances 0, 2.35, 2.3505 and 3.84 give shell 0 with the first, shell 1 with the next
    // two, and the last is left out. No entries at all give -1.
    const int n = static_cast<int>(w.dist.size());
    w.placed.assign(u(n), 0);
    w.shell_order.clear();
    w.shell.clear();
    int shell = -1;
    int placed = 0;
    while (placed < n && shell < parameter.max_near) {
        double dmin = 0.0;
        bool first = true;
        for (int e = 1; e <= n; ++e)
            if (!at1(w.placed, e) && (first || at1(w.dist, e) < dmin)) {
                dmin = at1(w.dist, e);
                first = false;
            }
        ++shell;
        for (int e = 1; e <= n; ++e) {
            if (at1(w.placed, e) || !equiv_val(parameter.accur, at1(w.dist, e), dmin)) continue;
            at1(w.placed, e) = 1;
            w.shell_order.push_back(e);
            w.shell.push_back(shell);
            ++placed;
        }
    }
    return shell;
}

// The node of atom i: its entries in shell order (or, with by_atom, sorted
// by neighbour atom, stably).
std::unique_ptr<nearest_neighbour> nearest_neighbours(int i, search_work& w, bool by_atom) {
    select_neighbours(i, w);
    const int m = static_cast<int>(w.candidates.size());
    // Each candidate takes n_latt_vector = 27 consecutive entries, so candidate 2 starts at entry
    // 28. All entries are rewritten below, so values left from the previous atom do no harm.
    w.dist.resize(u(n_latt_vector * m));
    w.vec.resize(u(n_latt_vector * m));
    w.ind.resize(u(n_latt_vector * m));
    for (int c = 1; c <= m; ++c) {
        const int k = at1(w.candidates, c);
        for (int s = 1; s <= n_latt_vector; ++s) {
            const int e = n_latt_vector * (c - 1) + s;
            at1(w.ind, e) = k;
            at1(w.vec, e) = at1(parameter.latt_vector, s);
            at1(w.dist, e) = image_distance(i, k, at1(parameter.latt_vector, s));
        }
    }
    // A smaller shell number means the candidates and their translations ran out before order
    // max_near was reached.
    if (sort_near_by_dist(w) < parameter.max_near) lattice_errors("exceed limit", "latt_max", 1);
    const int kept = static_cast<int>(w.shell_order.size());
    w.by_atom.resize(u(kept));
    std::iota(w.by_atom.begin(), w.by_atom.end(), 1);
    // Stability keeps the shell order within each atom, and the translation order within each
    // shell. The count of coupled atoms in neighbours_list needs the entries of one atom side by
    // side.
    if (by_atom)
        std::stable_sort(w.by_atom.begin(), w.by_atom.end(), [&w](int a, int b) {
            return at1(w.ind, at1(w.shell_order, a)) < at1(w.ind, at1(w.shell_order, b));
        });
    auto node = std::make_unique<nearest_neighbour>();
    node->ind.emplace(u(kept));
    node->order.emplace(u(kept));
    node->dist.emplace(u(kept));
    node->vec.emplace(u(kept));
    for (int q = 1; q <= kept; ++q) {
        const int s = at1(w.by_atom, q);
        const int e = at1(w.shell_order, s);
        at1(*node->ind, q) = at1(w.ind, e);
        at1(*node->order, q) = at1(w.shell, s);
        at1(*node->dist, q) = at1(w.dist, e);
        at1(*node->vec, q) = at1(w.vec, e);
    }
    node->n_coupled = 0;
    return node;
}

// Needs a node in shell order, because it jumps from one shell to the next by the number of
// entries already counted: shells of 1, 4 and 12 entries are entered at 1, 2 and 6. Row w of
// nn_dist describes order w - 1, and neighbours_list takes its search radius from the last row.
void print_shells(const nearest_neighbour& first) {
    const int rows = parameter.max_near + 1;
    const std::vector<double>& dist = *first.dist;
    const int entries = static_cast<int>(dist.size());
    parameter.nn_dist.assign(u(rows), {0.0, 0.0});
    double counted = 0.0;
    for (int w = 1; w <= rows; ++w) {
        const int f = static_cast<int>(counted) + 1;
        if (f > entries) break;
        const double d = at1(dist, f);
        int count = 0;
        for (const double x : dist)
            count += equiv_element(parameter.accur, x, d) ? 1 : 0;
        at1(parameter.nn_dist, w) = {d, static_cast<double>(count)};
        counted += count;
    }
    out::line("");
    out::write("(A," + int_format(parameter.n_basis) + ")",
               {" Number of atoms in the supercell = ", parameter.n_basis});
    out::line("");
    out::line(" Nearest neighbours distances and number :");
    out::line("");
    for (int o = 1; o <= parameter.max_near; ++o) {
        const auto& row = at1(parameter.nn_dist, o + 1);
        out::write("(10X,A,I2,A,F10.6,A,F3.0)", {"order ", o, " : ", at1(row, 1), " -> ", at1(row, 2)});
    }
}

} // namespace

const std::array<int, 3>& n_planes_max() {
    return window;
}

// Builds a fresh index on each call, which passes over the whole basis; the result depends on the
// window left by the last search.
std::vector<int> select_neighbours(int i) {
    search_work w;
    w.index.build();
    select_neighbours(i, w);
    return w.candidates;
}

std::vector<int> select_neighbours_by_test(int i) {
    std::vector<int> candidates;
    for (int j = 1; j <= parameter.n_basis; ++j)
        if (nearest_test(1, i, j) && nearest_test(2, i, j) && nearest_test(3, i, j)) candidates.push_back(j);
    return candidates;
}

bool is_dg_bond(int j) {
    const nearest_neighbour& node = *parameter.current_near;
    if (at1(*node.order, j) != 1) return false;
    const vec3<int>& t = at1(*node.vec, j);
    const std::string_view bc = parameter.periodic_bc.trimmed();
    // The periodic directions of each setting; a translation along any other is dangling.
    struct periodic_setting {
        std::string_view name;
        std::array<bool, 3> periodic;
    };
    static constexpr std::array<periodic_setting, 8> settings{{
        {"no", {false, false, false}},
        {"x", {true, false, false}},
        {"y", {false, true, false}},
        {"z", {false, false, true}},
        {"xy", {true, true, false}},
        {"xz", {true, false, true}},
        {"yz", {false, true, true}},
        {"xyz", {true, true, true}},
    }};
    for (const periodic_setting& s : settings) {
        if (s.name != bc) continue;
        for (int d = 1; d <= 3; ++d)
            if (!at1(s.periodic, d) && at1(t, d) != 0) return true;
        return false;
    }
    out::line("");
    out::write("(3A)", {"DATA ERROR in file '", "data_driver", "' :"});
    out::write("(3A)", {"wrong type in list '", "periodic boundary conditions", "'."});
    out::line("");
    return false;
}

void neighbours_list() {
    const int n = parameter.n_basis;
    search_work w;
    w.index.build();
    // The first window is the cell vector's length in plane spacings, rounded down: length 10 and
    // spacing 3 give 3. The spacings must therefore be set and nonzero beforehand.
    for (int d = 1; d <= 3; ++d)
        at1(window, d) = static_cast<int>(norm(at1(parameter.prim, d)) / at1(parameter.plane_dist, d));
    {
        const std::unique_ptr<nearest_neighbour> first = nearest_neighbours(1, w, false);
        print_shells(*first);
    }
    // Atom 1's distance for order max_near serves as the radius for all atoms. It has to be read
    // before nn_dist is cleared below.
    const double r_max = at1(at1(parameter.nn_dist, parameter.max_near + 1), 1);
    // Rounding up keeps the plane that the radius only partly reaches: 3.84 over 1.36 is 2.82 and
    // gives 3. The lower limit of 1 keeps adjacent planes in the search.
    for (int d = 1; d <= 3; ++d)
        at1(window, d) = std::max(1, static_cast<int>(std::ceil(r_max / at1(parameter.plane_dist, d))));
    parameter.nn_dist.clear();
    // Releasing the old list leaves the cursor pointing at freed nodes, so it is cleared before
    // the new list is started.
    parameter.start_near.reset();
    parameter.current_near = nullptr;
    for (int i = 1; i <= n; ++i) {
        if (i % 1000 == 0) out::print({"atom a = ", i});
        std::unique_ptr<nearest_neighbour> node = nearest_neighbours(i, w, true);
        if (i == 1)
            create_list(std::move(node), parameter.start_near, parameter.current_near);
        else
            add_list(std::move(node), parameter.current_near);
    }
    parameter.n_dg.assign(u(n), 0);
    parameter.n_dg_bond = 0;
    parameter.current_near = parameter.start_near.get();
    for (int i = 1; i <= n && parameter.current_near != nullptr; ++i) {
        nearest_neighbour& node = *parameter.current_near;
        node.n_coupled = 0;
        // Atom numbers start at 1, so 0 matches no entry and the first bond that is not dangling
        // is counted. Entries 1, 1, 4, 4, 7 without dangling bonds give n_coupled = 3, the atom
        // itself included.
        int previous = 0;
        const int entries = static_cast<int>(node.ind->size());
        for (int j = 1; j <= entries; ++j) {
            if (is_dg_bond(j)) {
                ++at1(parameter.n_dg, i);
            } else if (at1(*node.ind, j) != previous) {
                ++node.n_coupled;
                previous = at1(*node.ind, j);
            }
        }
        parameter.current_near = node.next.get();
    }
    for (const int k : parameter.n_dg)
        parameter.n_dg_bond += k;
    out::line("");
    out::write("(A," + int_format(parameter.n_dg_bond) + ")",
               {" Number of dangling bonds -> ", parameter.n_dg_bond});
    out::line("");
    out::line("***");
    out::line("");
}

void neighbours_dist() {
    // Only the distances are replaced; neighbours, translations and shell numbers stay as the
    // search found them, even if the new distances would group differently. The cursor ends as
    // null, so it must be set again before is_dg_bond is called.
    parameter.current_near = parameter.start_near.get();
    for (int i = 1; i <= parameter.n_basis && parameter.current_near != nullptr; ++i) {
        nearest_neighbour& node = *parameter.current_near;
        const int entries = static_cast<int>(node.ind->size());
        for (int j = 1; j <= entries; ++j)
            at1(*node.dist, j) = image_distance(i, at1(*node.ind, j), at1(*node.vec, j));
        parameter.current_near = node.next.get();
    }
    parameter.current_near = nullptr;
}

} // namespace sq3::lacewright
