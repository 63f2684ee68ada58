/*
 * Assembles the sparse matrix and right-hand side of one carrier on a 2D or 3D grid. Both entry
 * points wrap their destination arrays in a target and hand it to assemble, which allocates the
 * per-address arrays, sets up the caches and walks the nodes. For a node, assembly finds which
 * octants take part, has the current functions add face terms to numbered slots, sums these into a
 * star of couplings and appends the row to growing lists. Row starts are running element counts,
 * so rows must be completed one after another, and finish comes last because it creates the
 * element arrays.
 */
#include "current_block/setup_current/current_setup2d3d.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/setup_current/current_functions2d3d.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/farray.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace sq3::current_setup2d3d {

namespace {

namespace g = gitter;
namespace c = current;

// Couplings of two stored lower and upper neighbours differ by at most this.
constexpr double accuracy = 1e-10;

[[noreturn]] void larger_bound() {
    out::line("Error CreateMatrix: Please use a larger value for");
    out::line("  $numeric-control");
    out::line("   current-allocate-auxiliary-matrix");
    out::line(" (for number of off-diagonal matrix elements (upper limit))");
    stop();
}

// The store an assembly fills: the current-block store of module current or
// one block of the coupled Jacobian.
struct target {
    // The arrays are references, so a copied target still writes to the caller's store. The two
    // element arrays are filled by finish, the per-address arrays row by row during the walk.
    int& nummaelemente;
    array2<int>& matrixindicesm;
    array1<double>& matrixwertev;
    array1<double>& diagv;
    array1<double>& bv;
    array1<int>& matrixposv;
    const char* routine; // the name in the allocation messages
};

// The working state of one assembly. Mode "matrix" stores the upper
// neighbours' couplings (one element per symmetric pair); mode "diffEF",
// whose couplings are not symmetric, stores all neighbours of a row, the
// lower ones first.
class assembly {
  public:
    assembly(std::string_view chargec, std::string_view modec, int bound, const target& t)
        : chargec_(chargec), modec_(modec), dim_(module_common_masks::domain_dimension), bound_(bound),
          t_(t) {
        try {
            // The bound caps the lists; room is taken for what the grid can
            // need (one element per upper neighbour, the interface ties), so
            // a generous bound costs nothing per assembly.
            const std::int64_t need =
                static_cast<std::int64_t>(dim_) * g::lengvecv + 8LL * g::num_mult_points;
            // The room is an estimate and no limit: the lists can grow past it, and
            // addmatrixelement enforces the bound. For dim 2, 1000 addresses and 10 multiple
            // points it is 2 * 1000 + 8 * 10 = 2080, or the bound where that is smaller. A
            // negative bound gives 0 instead of wrapping to a huge unsigned size.
            const auto room =
                static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(bound, need)));
            rows_.reserve(room);
            columns_.reserve(room);
            values_.reserve(room);
        } catch (const std::bad_alloc&) {
            memorymanagement::printrequiredmemory(bound, "REAL", "Allocate array matrixindices_tempM:");
            out::line("ERROR currentmatrix: Allocation of matrixindices_tempM and");
            out::line("matrixValues_tempV failed. Try to use a smaller number.");
            out::line("  $numeric-control");
            out::line("   current-allocate-auxiliary-matrix");
            out::line(" (for number of off-diagonal matrix elements (upper limit))");
            stop();
        }
        // The pair check needs mode "matrix" and no acting magnetic field; with magneticl set but
        // a strength of 0.0 it still runs.
        symmetric_ = modec_ == "matrix" &&
                     !(magnetic_field::magneticl && control_magnetic::magnetic_field_strength != 0.0);
    }

    // Follows what irregular_boundary reports: "ot" gets identity rows at once, "on" keeps the
    // octants whose flag is 1, and for any other answer the flags are ignored and just the grid's
    // edge can drop an octant.
    void node(int i, int j, int k) {
        std::string which;
        const int noct = 1 << dim_;
        poisson_functions::irregular_boundary("Current", i, j, k, which,
                                              std::span<int>(flags_.data(), static_cast<std::size_t>(noct)),
                                              boundary_);
        if (which == "ot") {
            outer_point(i, j, k);
            return;
        }
        // Entries beyond noct stay false. In 2D the corner node i = 1, j = 1 can keep octant 4
        // alone, the one reaching up along both axes.
        std::array<bool, 8> present{};
        for (int o = 1; o <= noct; ++o)
            at1(present, o) = inside(i, j, k, o) && (which != "on" || at1(flags_, o) == 1);
        calculatecoefficient(i, j, k, present);
    }

    // Moves the lists into the module store at their exact size.
    void finish() {
        t_.nummaelemente = counter_;
        memorymanagement::printrequiredmemory(counter_, "REAL", "Allocate current matrix:");
        try {
            t_.matrixwertev.allocate({counter_}, 0.0);
        } catch (const std::bad_alloc&) {
            out::print({std::string("Error ") + t_.routine + ": Allocation of matrixwerteV failed."});
            stop();
        }
        try {
            t_.matrixindicesm.allocate({counter_, 2}, 0);
        } catch (const std::bad_alloc&) {
            out::print({std::string("Error ") + t_.routine + ": Allocation of matrixindicesM failed."});
            stop();
        }
        // Element e keeps its number in the copy, so the row starts counted into matrixposv during
        // the walk stay valid.
        for (int e = 1; e <= counter_; ++e) {
            t_.matrixwertev(e) = at1(values_, e);
            t_.matrixindicesm(e, 1) = at1(rows_, e);
            t_.matrixindicesm(e, 2) = at1(columns_, e);
        }
    }

  private:
    static int nodes_along(int d) { return d == 1 ? g::n_1 : d == 2 ? g::n_2 : g::n_3; }

    // The cell of octant o lies inside the grid.
    bool inside(int i, int j, int k, int o) const {
        const std::array<int, 3> node{i, j, k};
        for (int d = 1; d <= dim_; ++d) {
            // Bit d - 1 of o - 1 gives the side along axis d: octant 3 has o - 1 = 2, binary 10,
            // so it lies below the node on axis 1 and above it on axis 2. The upper side needs a
            // node after this one, the lower side a node before it.
            const bool up = (((o - 1) >> (d - 1)) & 1) != 0;
            if (up ? at1(node, d) >= nodes_along(d) : at1(node, d) <= 1) return false;
        }
        return true;
    }

    // Stores one element; a full list stops before anything is stored
    // beyond the bound.
    void addmatrixelement(int row, int column, double value) {
        if (counter_ >= bound_) larger_bound();
        ++counter_;
        rows_.push_back(row);
        columns_.push_back(column);
        values_.push_back(value);
    }

    // The number of addresses of node (i, j, k).
    int copies(int m) const {
        // Zero marks an ordinary node with one address. Kind 'a' has one copy per octant, 4 in 2D
        // and 8 in 3D. The loops over copies rely on their addresses being consecutive from
        // addressm on.
        if (m == 0) return 1;
        switch (g::punktartcv(m)) {
        case '-':
        case '/':
        case '|':
            return 2;
        case 'a':
            return 1 << dim_;
        default:
            out::print({"Error outer_point: Multiple point not defined."});
            stop();
        }
    }

    // All cells of the node in contacts: identity rows for every copy.
    void outer_point(int i, int j, int k) {
        // No list element is added, so these rows are empty and share one start position. A later
        // node checked against such a row finds no partner and must itself expect a coupling of
        // exactly 0.
        const int a = g::addressm(i, j, k);
        const int n = copies(g::pointinfom(i, j, k));
        for (int b = a; b < a + n; ++b) {
            t_.matrixposv(b) = counter_ + 1;
            t_.diagv(b) = 1.0;
            t_.bv(b) = 0.0;
        }
    }

    // Builds the row of the node's first copy from the present octants, then ties the further
    // copies to it. Slots of absent octants keep 0.0 and so add nothing to the sums.
    void calculatecoefficient(int i, int j, int k, const std::array<bool, 8>& present) {
        std::array<double, 40> total{};
        std::array<double, 8> star{};
        const int noct = 1 << dim_;
        for (int o = 1; o <= noct; ++o) {
            if (!at1(present, o)) continue;
            // Each slot belongs to one octant: the totals are its values.
            if (dim_ == 2)
                current_functions2d::add_cur_differential2d(i, j, k, o, chargec_, modec_, total);
            else
                current_functions3d::add_cur_differential3d(i, j, k, o, chargec_, modec_, total);
        }
        const auto sum = [&total](std::initializer_list<int> slots) {
            double v = 0.0;
            for (int s : slots)
                v += at1(total, s);
            return v;
        };
        // Star positions 1 to 3 are the lower neighbours along k, j and i, 4 is the diagonal, 5 to
        // 7 are the upper neighbours along i, j and k, and 8 is the right-hand side. creatematrix
        // reads them by these numbers; in 2D the k entries 1 and 7 are 0.0.
        if (dim_ == 2) {
            star = {0.0,          sum({3, 4}),  sum({1, 7}), sum({2, 5, 8, 11}),
                    sum({6, 12}), sum({9, 10}), 0.0,         sum({13, 14, 15, 16})};
        } else {
            star = {sum({1, 5, 9, 13}),    sum({2, 6, 18, 22}),
                    sum({3, 11, 19, 27}),  sum({4, 8, 12, 16, 20, 24, 28, 32}),
                    sum({7, 15, 23, 31}),  sum({10, 14, 26, 30}),
                    sum({17, 21, 25, 29}), sum({33, 34, 35, 36, 37, 38, 39, 40})};
        }
        creatematrix(i, j, k, star);
        const int m = g::pointinfom(i, j, k);
        if (m == 0) return;
        // Ties of the further copies to the first one.
        const int a = g::addressm(i, j, k);
        const int n = copies(m);
        // Needs the diagonal that creatematrix has just stored. With a diagonal of 200 the tie is
        // 2: the first copy's diagonal becomes 202, the element to the second copy is -2 and the
        // second copy's diagonal is 2, so the tie terms cancel when both levels agree.
        const double tie = 0.01 * t_.diagv(a);
        t_.diagv(a) += tie;
        // This element belongs to row a and has to be added before matrixposv(a + 1) closes that
        // row.
        addmatrixelement(a, a + 1, -tie);
        t_.matrixposv(a + 1) = counter_ + 1;
        t_.diagv(a + 1) = tie;
        t_.bv(a + 1) = 0.0;
        if (n == 2) return;
        // The second copy is the hub for the other n - 1. With n = 4 and a tie of 2 its diagonal
        // is 6, against -2 towards the first copy, held in row a, and -2 each towards a + 2 and a
        // + 3, held in its own row.
        t_.diagv(a + 1) = (n - 1) * tie;
        for (int b = 2; b <= n - 1; ++b)
            addmatrixelement(a + 1, a + b, -tie);
        // These rows stay empty because their one coupling is already stored in the hub's row.
        for (int b = a + 2; b <= a + n - 1; ++b) {
            t_.matrixposv(b) = counter_ + 1;
            t_.diagv(b) = tie;
            t_.bv(b) = 0.0;
        }
    }

    void creatematrix(int i, int j, int k, const std::array<double, 8>& star) {
        const int a = g::addressm(i, j, k);
        t_.diagv(a) = at1(star, 4);
        t_.matrixposv(a) = counter_ + 1;
        // Stops before a row is begun unless three more elements still fit. With a bound of 10 a
        // row starts at 7 stored elements and is refused at 8; longer rows and ties are still
        // caught in addmatrixelement.
        if (!(counter_ + 2 < bound_)) larger_bound();
        if (derivative_) {
            if (i > 1) addmatrixelement(a, g::addressm(i - 1, j, k), at1(star, 3));
            if (j > 1) addmatrixelement(a, g::addressm(i, j - 1, k), at1(star, 2));
            if (dim_ == 3 && k > 1) addmatrixelement(a, g::addressm(i, j, k - 1), at1(star, 1));
        }
        if (i < g::n_1) addmatrixelement(a, g::addressm(i + 1, j, k), at1(star, 5));
        if (j < g::n_2) addmatrixelement(a, g::addressm(i, j + 1, k), at1(star, 6));
        if (dim_ == 3 && k < g::n_3) addmatrixelement(a, g::addressm(i, j, k + 1), at1(star, 7));
        t_.bv(a) = electrons_ ? -at1(star, 8) : at1(star, 8);
        if (!symmetric_) return;
        // The lower neighbours' rows hold the couplings to this node.
        const struct {
            bool exists;
            int di, dj, dk;
        } lower[] = {{dim_ == 3 && k > 1, 0, 0, -1}, {j > 1, 0, -1, 0}, {i > 1, -1, 0, 0}};
        // The table runs k, j, i so that its entry n matches star position n. The partner of star
        // position n is the element in row nb with column a.
        for (int n = 1; n <= 3; ++n) {
            const auto& l = lower[n - 1];
            if (!l.exists) continue;
            const int nb = g::addressm(i + l.di, j + l.dj, k + l.dk);
            const double expected = at1(star, n);
            bool found = false;
            // Row nb ends where the next address begins. For the neighbour at i - 1 that can be
            // address a itself, so matrixposv(a) must be set before this check.
            for (int e = t_.matrixposv(nb); e < t_.matrixposv(nb + 1); ++e) {
                if (at1(columns_, e) != a) continue;
                if (found) {
                    out::print({"Error CheckForSymmetry: Matrix element multiple defined."});
                    stop();
                }
                found = true;
                // The difference is absolute and not scaled by the size of the couplings.
                if (std::abs(at1(values_, e) - expected) > accuracy) {
                    report(i, j, k, found, expected);
                    out::print({"matrix element = ", at1(values_, e)});
                    out::print({"row, column (stored)   = ", at1(rows_, e), at1(columns_, e)});
                    out::print({"row, column (expected) = ", nb, a});
                    const std::string tail =
                        " CheckForSymmetry: currentmatrix not symmetric (" + std::to_string(2 * n - 1) + ").";
                    out::print({(n == 1 ? "error" : "Error") + tail});
                    stop();
                }
            }
            // A missing partner is accepted only for a coupling of exactly 0.0. The number in the
            // message tells the cases apart: for the neighbour at i - 1, n = 3, it is 5 for
            // unequal values and 6 for a missing element.
            if (!found && expected != 0.0) {
                report(i, j, k, found, expected);
                out::print(
                    {"Error CheckForSymmetry: currentmatrix not symmetric (" + std::to_string(2 * n) + ")."});
                stop();
            }
        }
    }

    static void report(int i, int j, int k, bool found, double expected) {
        out::print({"(i,j,k)    = ", i, j, k});
        out::print({"presentL   = ", found ? "T" : "F"});
        out::print({"koeffsum_V = ", expected});
        out::print({"accuracy   = ", accuracy});
    }

    std::string_view chargec_;
    std::string_view modec_;
    // Both flags are initialized from the views above and must stay declared after them. Any
    // carrier name but "el" counts as holes here.
    bool electrons_ = chargec_ == "el";
    bool derivative_ = modec_ == "diffEF";
    int dim_;
    int bound_;
    bool symmetric_ = true;
    target t_;
    int counter_ = 0;
    std::vector<int> rows_, columns_;
    std::vector<double> values_;
    std::array<int, 8> flags_{};
    array2<double> boundary_{
        {1 << module_common_masks::domain_dimension, module_common_masks::domain_dimension}, 0.0};
};

// Each address's density (mode "matrix") or density derivative (mode
// "diffEF") enters the faces of up to 2^dim octants of its node and of its
// neighbours; while the matrix is assembled at a fixed potential it is
// evaluated once per address and read from the cache of its kind, unless
// the caller keeps that cache filled already. The net recombination of each
// address is cached alike.
class density_cache {
  public:
    density_cache(std::string_view chargec, std::string_view modec)
        : derivative_(modec == "diffEF"),
          owned_(!(derivative_ ? shortcut_current::use_deriv_densityl : shortcut_current::use_densityl)) {
        const bool el = chargec == "el";
        if (owned_)
            shortcut_current::define_shortcut(derivative_ ? (el ? "deriv_d_n" : "deriv_d_p")
                                                          : (el ? "density_n" : "density_p"));
    }
    ~density_cache() {
        // Releases only a cache that this object filled; one kept by the caller outlives the
        // assembly.
        if (owned_) shortcut_current::deallocate_shortcut(derivative_ ? "deriv_d" : "density");
    }
    // A copy would release the same cache a second time.
    density_cache(const density_cache&) = delete;
    density_cache& operator=(const density_cache&) = delete;

  private:
    bool derivative_;
    bool owned_;
};

// Refuses a store with any of its five arrays still allocated, before work is spent on the walk.
// The element arrays are not allocated here since their size is known only in finish.
void allocate_rows(const target& t) {
    if (t.matrixindicesm.allocated() || t.matrixwertev.allocated() || t.diagv.allocated() ||
        t.bv.allocated() || t.matrixposv.allocated()) {
        out::print({std::string("Error ") + t.routine +
                    ": The current matrix is still allocated. It must be released "
                    "(deallocate_current) before it is assembled again."});
        stop();
    }
    try {
        t.bv.allocate({g::lengvecv}, 0.0);
        t.diagv.allocate({g::lengvecv}, 0.0);
        t.matrixposv.allocate({g::lengvecv}, 0);
    } catch (const std::bad_alloc&) {
        out::print({std::string("ERROR ") + t.routine + ": Allocation of bV,diagV,matrixposV failed."});
        stop();
    }
}

void assemble(std::string_view chargec, std::string_view modec, const target& t) {
    const int dim = module_common_masks::domain_dimension;
    const int bound =
        dim == 2 ? control_numeric::currentallocateauxiliary2d : control_numeric::currentallocateauxiliary3d;
    allocate_rows(t);
    // The bound stands here only until finish puts the true count in its place.
    t.nummaelemente = bound;
    assembly work(chargec, modec, bound, t);
    const density_cache cache(chargec, modec);
    const current_faces::assembly_cache faces(chargec);
    // With i fastest, then j, then k, the lower neighbours on every axis have finished rows when a
    // node is checked against them.
    for (int k = 1; k <= (dim == 3 ? g::n_3 : 1); ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                work.node(i, j, k);
    work.finish();
}

} // namespace

void currentmatrix2d3d(std::string_view chargec) {
    // The assembly would take a misspelt carrier for holes, so the name has to be checked here.
    if (chargec != "el" && chargec != "hl") {
        out::print({"Error currentmatrix: chargeC ill-defined."});
        stop();
    }
    assemble(chargec, "matrix",
             {c::nummaelemente, c::matrixindicesm, c::matrixwertev, c::diagv, c::bv, c::matrixposv,
              "currentmatrix"});
}

void currentmatrix_for_coupled2d3d(int whichmatrix, std::string_view chargec, std::string_view modec) {
    c::check_coupled_block(whichmatrix, chargec, modec);
    // The target refers straight into this block, so the assembly fills it in place.
    c::currentmatrixv& m = c::block(whichmatrix);
    assemble(chargec, modec,
             {m.nummaelemente, m.matrixindicesm, m.matrixwertev, m.diagv, m.bv, m.matrixposv,
              "currentmatrix_for_coupled"});
}

} // namespace sq3::current_setup2d3d
