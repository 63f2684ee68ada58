// Oriented conventional cell, supercell, strain and the basis output files.
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"

#include "common/directoryfileexist.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/errors.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/interpolate_coordinates.hpp"
#include "electronic_structure/TightBinding/lacewright/matrix_functions.hpp"
#include "electronic_structure/TightBinding/lacewright/neighbors.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace sq3::lacewright {

namespace {

// Counts are int in this code while the containers take std::size_t. The argument must not be
// negative: -1 would turn into the largest size_t.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Values this close to 0 (by equiv_element) are taken as exactly 0.
constexpr double zero_tolerance = 1e-5;

// Rotations and inverses leave tiny residues where the exact value is 0. Snapping them keeps an
// atom on a cell face from landing at random on either side of it.
double snap(double v) {
    return equiv_element(zero_tolerance, v, 0.0) ? 0.0 : v;
}

// The matrix whose column j is vector j.
real_matrix columns_matrix(const cell_vectors& columns) {
    // Multiplying this matrix by coefficients gives the Cartesian vector, so its inverse turns a
    // Cartesian vector into coefficients of the three cell vectors.
    real_matrix m(3, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            m(i, j) = at1(at1(columns, j), i);
    return m;
}

// The matrix O(i, j) = at1(at1(o, i), j).
real_matrix rows_matrix(const orientation& o) {
    // Here the first index picks the row, the transpose of what columns_matrix does. Multiplying
    // by the result takes crystal coordinates into the oriented frame.
    real_matrix m(3, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            m(i, j) = at1(at1(o, i), j);
    return m;
}

vec3<double> times(const real_matrix& m, const vec3<double>& v) {
    vec3<double> r{};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            at1(r, i) += m(i, j) * at1(v, j);
    return r;
}

// The sum of the three cell vectors weighted by the components of v, which turns fractional
// coordinates into Cartesian ones without building a matrix.
vec3<double> times(const cell_vectors& columns, const vec3<double>& v) {
    vec3<double> r{};
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
            at1(r, i) += at1(at1(columns, j), i) * at1(v, j);
    return r;
}

// The message takes whatever parameter.file_name holds at the time of the call. Being noreturn, it
// lets primitive_lattice end without a return value.
[[noreturn]] void bad_type() {
    read_errors("bad type", parameter.file_name.trimmed(), "lattice type");
}

void print_vectors(std::string_view letter, const cell_vectors& v) {
    for (int i = 1; i <= 3; ++i) {
        const vec3<double>& c = at1(v, i);
        out::write("(3X,A,I1,A,3F9.4,A)", {letter, i, " = ( ", at1(c, 1), at1(c, 2), at1(c, 3), " )"});
    }
}

void print_norms(std::string_view letter, const cell_vectors& v) {
    for (int i = 1; i <= 3; ++i)
        out::write("(3X,A,I1,A,F9.4)",
                   {std::string("| ") + std::string(letter), i, " | = ", norm(at1(v, i))});
}

// Every atom starts with object 1 and planes 0; sort_basis fills in the planes later. Only the
// supercell basis asks for interf, and the conventional one leaves it empty.
ion_basis sized_basis(int n, bool with_interf) {
    ion_basis b;
    b.coord.assign(u(n), vec3<double>{});
    b.name.assign(u(n), element_name{});
    b.planes.assign(u(n), std::array<int, 3>{});
    b.object.assign(u(n), 1);
    if (with_interf) b.interf.assign(u(n), std::array<int, 2>{});
    return b;
}

[[noreturn]] void cell_error(const std::string& text) {
    out::line("");
    out::write("(2A)", {"ERROR in routine 'super_cell' : ", text});
    out::line("");
    stop();
}

// What a run holds an atom of the supercell: its basis entries, neighbour
// list, Hamiltonian rows and solver vectors. Measured on the sp3s* GaAs
// supercells of 4096 and 32768 atoms (2.9 kB an atom between them), rounded
// up.
constexpr double bytes_per_atom = 3072;

// A supercell of more atoms than the run counts (an int) or can hold stops
// before its arrays are made, naming the lattice constants that give its
// cells and, through the caller's place, where they come from.
void check_atom_count(const vec3<double>& cell_counts, int n_conv, const vec3<double>& constants) {
    // Multiplied as doubles because the int product could overflow before any test sees it: 2000 x
    // 2000 x 2000 cells of 8 atoms are 6.4e10 atoms, far above 2147483647.
    const double atoms = at1(cell_counts, 1) * at1(cell_counts, 2) * at1(cell_counts, 3) * n_conv;
    const double bytes = atoms * bytes_per_atom;
    const bool countable = atoms <= static_cast<double>(std::numeric_limits<int>::max());
    // Both limits must hold to return. As a scale, 32768 atoms at 3072 bytes come to about 101 MB.
    if (countable && memorymanagement::can_hold(bytes)) return;
    out::line("");
    // Printed as integers up to 9e18 (what a long long holds).
    const auto count = [&](int d) { return static_cast<long long>(std::min(at1(cell_counts, d), 9e18)); };
    // The atom total is printed in ES form because it may exceed every integer type, while the
    // cell counts are capped before their cast.
    out::write("(A,3(I0,A),I0,A,ES10.3,A)",
               {"ERROR in routine 'super_cell' : the supercell of ", count(1), " x ", count(2), " x ",
                count(3), " cells of ", n_conv, " atoms holds ", atoms, " atoms;"});
    // The memory message casts the atom total to long long, which is in range there because that
    // branch is reached only with a countable total.
    if (!countable)
        out::write("(A,I0,A)", {" more than the ", std::numeric_limits<int>::max(), " atoms a run counts."});
    else
        memorymanagement::too_large_lines(
            "the number of atoms of the supercell", static_cast<long long>(atoms),
            "the basis, neighbour lists, Hamiltonian and solver vectors, "
            "3 kB an atom",
            bytes, memorymanagement::largest_held(static_cast<long long>(atoms), [](long long n) {
                // The same cost per atom as in the test above, so that the size reported as
                // possible agrees with the test that refused this one.
                return static_cast<double>(n) * bytes_per_atom;
            }));
    // The constants are held in Angstrom and divided by 10 for the nm of the message: 5.65 prints
    // as 0.565000.
    out::write("(A,3F12.6,A)", {" The cells are those of the lattice constants ", at1(constants, 1) / 10.0,
                                at1(constants, 2) / 10.0, at1(constants, 3) / 10.0,
                                " [nm] over the supercell of $tight-binding:"});
    print_stop_place();
    out::line("");
    stop();
}

} // namespace

// Fills parameter.latt_vector with the integer triples whose components run from -latt_max to
// latt_max, in the order sort_by_norm gives. n_latt_vector must not exceed (2 latt_max + 1)^3, the
// number of triples built here (27 for latt_max = 1), or the copy would read past the sorted list.
void lattice_vectors() {
    std::vector<vec3<int>> v;
    v.reserve(n_latt_vector);
    for (int i = -latt_max; i <= latt_max; ++i)
        for (int j = -latt_max; j <= latt_max; ++j)
            for (int k = -latt_max; k <= latt_max; ++k)
                v.push_back({i, j, k});
    const std::vector<vec3<int>> sorted = sort_by_norm(std::span<const vec3<int>>(v));
    for (int s = 1; s <= n_latt_vector; ++s)
        at1(parameter.latt_vector, s) = at1(sorted, s);
}

// Returns the three primitive vectors in the units of l. For "cub" they are the face-centred ones:
// with all constants a, their sum is (a, a, a) and they span a quarter of the cube. Each vector is
// scaled by its own constant, so vector 1 uses only l(1). Blanks around the type are ignored; a
// type other than "cub" or "hex" stops.
cell_vectors primitive_lattice(std::string_view lattice_type, const vec3<double>& l) {
    const std::string_view type = fortran_text::trim(lattice_type);
    if (type == "cub")
        return {{{0.5 * at1(l, 1), 0.5 * at1(l, 1), 0.0},
                 {0.0, 0.5 * at1(l, 2), 0.5 * at1(l, 2)},
                 {0.5 * at1(l, 3), 0.0, 0.5 * at1(l, 3)}}};
    if (type == "hex") {
        // The first two vectors lie 60 degrees below and above the x axis, hence 120 degrees
        // apart, and the third is along z. With l(1) = 4 the first is (2, -3.4641, 0).
        const double c60 = std::cos(std::acos(-1.0) / 3.0);
        const double s60 = std::sin(std::acos(-1.0) / 3.0);
        return {{{at1(l, 1) * c60, -at1(l, 1) * s60, 0.0},
                 {at1(l, 2) * c60, at1(l, 2) * s60, 0.0},
                 {0.0, 0.0, at1(l, 3)}}};
    }
    bad_type();
}

// Sets p to the primitive vectors and c to the conventional cell, whose vector i points along axis
// i of the orientation o. Each axis is expressed in primitive vectors and scaled so that its
// smallest non-zero coefficient becomes 1 in size; coefficients that are whole multiples of it
// then become integers, and the result is a lattice vector. The orientation must be invertible.
void make_conv_cell(cell_vectors& p, cell_vectors& c, const vec3<double>& constants,
                    std::string_view lattice_type, const orientation& o) {
    p = primitive_lattice(lattice_type, constants);
    if (fortran_text::trim(lattice_type) == "hex") {
        // Turns the hexagonal c axis onto the cubic [111] direction.
        const cell_vectors rot{{{0.7886751345948131, -0.2113248654051872, -0.5773502691896258},
                                {-0.2113248654051872, 0.7886751345948131, -0.5773502691896258},
                                {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}}};
        // times reads the inner lists of rot as columns, so (0, 0, c) becomes c * 0.57735 in each
        // component. The turned vectors stay in p, which the caller passes on to make_conv_basis,
        // so both use the same frame.
        for (vec3<double>& v : p)
            v = times(rot, v);
    }
    // Column i of the inverse is the crystal direction that O takes to unit vector i. For a pure
    // rotation it equals row i of O.
    const real_matrix unit_vec = inverse(rows_matrix(o));
    // Taken after the hexagonal turn, since the coefficients must refer to the final primitive
    // vectors.
    const real_matrix p_inverse = inverse(columns_matrix(p));
    for (int i = 1; i <= 3; ++i) {
        vec3<double> axis{};
        for (int k = 1; k <= 3; ++k)
            at1(axis, k) = snap(unit_vec(k, i));
        const vec3<double> x = times(p_inverse, axis);
        double largest = 0.0;
        for (const double xk : x)
            largest = std::max(largest, std::fabs(xk));
        // Starts above the largest coefficient so that any non-zero one replaces it. Coefficients
        // that count as 0 are passed over, as they would make m vanish and the division below blow
        // up.
        double m = largest + 1.0;
        for (const double xk : x)
            if (!equiv_element(zero_tolerance, xk, 0.0)) m = std::min(m, std::fabs(xk));
        // For "cub" with constants a and an unrotated cell, axis 1 has the coefficients (1, -1, 1)
        // / a. Then m is 1 / a, scaled is (1, -1, 1), and the vector comes out as (a, 0, 0).
        vec3<double> scaled{};
        for (int k = 1; k <= 3; ++k)
            at1(scaled, k) = at1(x, k) / m;
        at1(c, i) = times(p, scaled);
    }
    out::line("");
    out::line("ORIENTED UNIT CELL DATA");
    out::line("");
    out::line(" Oriented lattice vectors in Angstrom units :");
    out::line("");
    print_vectors("a", c);
    out::line("");
    out::line(" Norm of lattice vectors in Angstrom units : ");
    out::line("");
    print_norms("a", c);
}

// Gives names and coordinates of the atoms of one primitive cell, as fractions of the primitive
// vectors, and sets n_prim to their number. The planes, object and interf entries stay empty, so
// the result is only a template for make_conv_basis. The type is tested first because the ion
// check below treats whatever is not "hex" as cubic.
ion_basis primitive_basis(std::string_view lattice_type, int& n_prim) {
    const std::string_view type = fortran_text::trim(lattice_type);
    if (type != "cub" && type != "hex") bad_type();
    const std::vector<ion_orbit>& ions = at1(parameter.ion_data, 1).ion;
    const int n_ions = static_cast<int>(ions.size());
    // The basis names its atoms after the matrix's first two ions (diamond
    // with one; an alloy lists its parent's two ions first and then the
    // species of the other parent): zincblende needs one, wurtzite two.
    const int needed = type == "hex" ? 2 : 1;
    if (n_ions < needed) {
        out::line("");
        out::write("(3A,I0,A)", {"ERROR in routine 'primitive_basis' : the lattice type '", type,
                                 "' needs at least ", needed, needed == 1 ? " ion record" : " ion records"});
        out::write("(A,I0,A)", {"in the material data of the matrix, which has ", n_ions, "."});
        out::line("");
        stop();
    }
    const element_name x1 = at1(ions, 1).name;
    // With a single ion record the index falls back to 1, and both sites carry the same name.
    const element_name x2 = at1(ions, std::min(n_ions, 2)).name;
    const double u_par = at1(parameter.u_par, 1);
    ion_basis b;
    if (type == "cub") {
        n_prim = 2;
        b.name = {x1, x2};
        // In terms of the primitive vectors, a quarter of each adds up to a quarter of the cube's
        // diagonal, (a, a, a) / 4.
        b.coord = {{0.0, 0.0, 0.0}, {0.25, 0.25, 0.25}};
    } else {
        n_prim = 4;
        b.name = {x1, x2, x1, x2};
        // u_par is the height of the second atom as a fraction of the c axis. With 0.375 the
        // fourth atom lies at 0.875, since the second pair repeats the first half a cell higher.
        b.coord = {{0.0, 0.0, 0.0},
                   {0.0, 0.0, u_par},
                   {2.0 / 3.0, 1.0 / 3.0, 0.5},
                   {2.0 / 3.0, 1.0 / 3.0, u_par + 0.5}};
    }
    return b;
}

// Collects the atoms of the conventional cell by trying the primitive cells around the origin and
// keeping the atoms that fall inside the box. The test compares each rotated component with one
// length, so the cell vectors must be orthogonal in the oriented frame. Coordinates are returned
// as fractions of those lengths, and n_conv is set to the number kept.
ion_basis make_conv_basis(const cell_vectors& p, const cell_vectors& c, int& n_conv,
                          std::string_view lattice_type, const orientation& o) {
    int n_prim = 0;
    const ion_basis prim_basis = primitive_basis(lattice_type, n_prim);
    const real_matrix om = rows_matrix(o);
    const vec3<double> lengths{norm(at1(c, 1)), norm(at1(c, 2)), norm(at1(c, 3))};
    const double diagonal = norm(lengths);
    // The search reaches as many primitive vectors as fit into the box diagonal, cut to a whole
    // number. For an unrotated cube of side a that is 1.732 a / 0.7071 a = 2.45, so 2: each index
    // runs from -2 to 2, and 8 atoms are kept out of 250 candidates.
    vec3<int> range{};
    for (int k = 1; k <= 3; ++k)
        at1(range, k) = static_cast<int>(diagonal / norm(at1(p, k)));
    std::vector<vec3<double>> accepted;
    std::vector<element_name> accepted_names;
    for (int j1 = -at1(range, 1); j1 <= at1(range, 1); ++j1)
        for (int j2 = -at1(range, 2); j2 <= at1(range, 2); ++j2)
            for (int j3 = -at1(range, 3); j3 <= at1(range, 3); ++j3)
                for (int i = 1; i <= n_prim; ++i) {
                    const vec3<double>& f = at1(prim_basis.coord, i);
                    const vec3<double> x{j1 + at1(f, 1), j2 + at1(f, 2), j3 + at1(f, 3)};
                    // The atom goes to Cartesian coordinates first and into the oriented frame
                    // second. Only there do the cell vectors lie along the axes, so that the test
                    // by components holds.
                    vec3<double> z = times(om, times(p, x));
                    bool inside = true;
                    for (int d = 1; d <= 3; ++d) {
                        at1(z, d) = snap(at1(z, d));
                        // The box is half open: an atom at 0 is kept and one on the far face is
                        // dropped, because it is the periodic image of the first. Keeping both
                        // would double atoms where cells of the supercell meet.
                        inside = inside && at1(z, d) > -zero_tolerance &&
                                 at1(lengths, d) - at1(z, d) >= zero_tolerance;
                    }
                    if (!inside) continue;
                    accepted.push_back({at1(z, 1) / at1(lengths, 1), at1(z, 2) / at1(lengths, 2),
                                        at1(z, 3) / at1(lengths, 3)});
                    accepted_names.push_back(at1(prim_basis.name, i));
                }
    // The count is read before accepted is moved from. sized_basis supplies the object and plane
    // entries; its blank coordinates and names are then replaced.
    n_conv = static_cast<int>(accepted.size());
    ion_basis conv = sized_basis(n_conv, false);
    conv.coord = std::move(accepted);
    conv.name = std::move(accepted_names);
    return conv;
}

// Reorders the atoms by planes of rising coordinate along one axis, numbers those planes from 1
// and stores their count in parameter.max_planes. Atoms of one plane keep their earlier order, so
// calls for axes 1, 2, 3 in turn leave axis 3 as the main key. Coordinates 0, 0.5, 0, 0.25 give
// planes 1, 3, 1, 2 and the order 1, 3, 4, 2. The interf entries are not moved, so they must not
// yet differ between atoms.
void sort_basis(ion_basis& atoms, int axis) {
    const int n = static_cast<int>(atoms.coord.size());
    // The pass reads from this copy while it overwrites atoms, so no atom is lost before it has
    // been placed.
    ion_basis aux;
    aux.coord = atoms.coord;
    aux.name = atoms.name;
    aux.object = atoms.object;
    aux.planes = atoms.planes;
    // The largest original coordinate; placed atoms are moved beyond it so that they cannot be the
    // minimum again while others wait.
    double cmax = 0.0;
    for (int j = 1; j <= n; ++j)
        cmax = j == 1 ? at1(at1(aux.coord, j), axis) : std::max(cmax, at1(at1(aux.coord, j), axis));
    std::vector<char> mask(u(n), 0);
    int plane = 1;
    int k = 0;
    while (k < n) {
        // The minimum is fixed before the inner loop, which changes coordinates of the copy as it
        // places atoms.
        double cmin = at1(at1(aux.coord, 1), axis);
        for (int j = 2; j <= n; ++j)
            cmin = std::min(cmin, at1(at1(aux.coord, j), axis));
        for (int j = 1; j <= n; ++j) {
            double& cj = at1(at1(aux.coord, j), axis);
            at1(mask, j) = equiv_element(zero_tolerance, cj, cmin) ? 1 : 0;
            if (!at1(mask, j)) continue;
            // Written before the planes are copied out, so the atom carries its new number along
            // with those of the axes sorted earlier.
            at1(at1(aux.planes, j), axis) = plane;
            ++k;
            at1(atoms.name, k) = at1(aux.name, j);
            at1(atoms.object, k) = at1(aux.object, j);
            at1(atoms.planes, k) = at1(aux.planes, j);
            at1(atoms.coord, k) = at1(aux.coord, j);
            // A placed atom leaves the search.
            cj = cmax + 1.0;
        }
        ++plane;
    }
    // plane has already advanced past the last one filled, hence the 1 taken off.
    at1(parameter.max_planes, axis) = plane - 1;
}

// Moves the atoms by displacements in Angstrom, one for each of the parameter.n_basis atoms, while
// the supercell vectors stay as they are. Component i is applied along supercell vector i. The
// start is added and taken off again, so c changes by displacement / length: 0.1 over a length of
// 56.5 turns 0.5 into 0.50177. Coordinates may leave the range 0 to 1.
void strain_cell(std::span<const vec3<double>> displacement) {
    for (int i = 1; i <= 3; ++i) {
        const double length = norm(at1(parameter.prim, i));
        for (int j = 1; j <= parameter.n_basis; ++j) {
            double& c = at1(at1(parameter.basis.coord, j), i);
            const double t = at1(parameter.matrix_start, i) + length * c + at1(at1(displacement, j), i);
            c = (t - at1(parameter.matrix_start, i)) / length;
        }
    }
}

// Builds the whole supercell in parameter: vectors, sorted atoms, neighbours and strain. The
// constants are in Angstrom, the grid in nm and the displacements in metres, with one column per
// grid point, or no columns when there is no strain. Atoms are referred to by index from the
// neighbour list on, so no sorting may follow it.
void super_cell(const vec3<double>& constants, std::string_view lattice_type, const orientation& o,
                matrix_view<const double> displacement, std::span<const double> grid) {
    cell_vectors p{};
    cell_vectors c{};
    make_conv_cell(p, c, constants, lattice_type, o);
    int n_conv = 0;
    ion_basis conv_basis = make_conv_basis(p, c, n_conv, lattice_type, o);
    // Sorting the conventional cell serves its plane counts, which are needed below before the
    // sort of the supercell overwrites them.
    for (int axis = 1; axis <= 3; ++axis)
        sort_basis(conv_basis, axis);
    out::line("");
    out::line(" Number of atomic planes along each direction : ");
    out::line("");
    for (int d = 1; d <= 3; ++d)
        out::write("(3X,A,I1,A," + int_format(at1(parameter.max_planes, d)) + ")",
                   {"a", d, " --> ", at1(parameter.max_planes, d)});
    // The cells along each axis and the atoms are counted in floating point
    // first: a lattice constant far below the supercell's extent gives more
    // cells than an int holds.
    vec3<double> cell_counts{};
    for (int d = 1; d <= 3; ++d) {
        const double length = norm(at1(c, d));
        // Uses the plane count of one conventional cell: a length of 5.65 with 4 planes gives a
        // spacing of 1.4125 Angstrom.
        at1(parameter.plane_dist, d) = length / at1(parameter.max_planes, d);
        const double extent = at1(parameter.matrix_end, d) - at1(parameter.matrix_start, d);
        if (extent < 0.0)
            cell_error(
                "the supercell ends below its start along axis " + std::to_string(d) +
                out::sformat("(A,F12.4,A,F12.4,A)", {" ( start", at1(parameter.matrix_start, d), ", end",
                                                     at1(parameter.matrix_end, d), " Angstrom );"}) +
                " check supercell-start and supercell-end of $tight-binding.");
        // Only whole cells are placed: an extent of 60 with a length of 5.65 gives 10 cells
        // covering 56.5 Angstrom, and the remaining 3.5 hold no atoms.
        at1(cell_counts, d) = std::floor(extent / length);
        // Written as a negation so that a count that is not a number also stops here; a plain test
        // for less than 1 would let it pass.
        if (!(at1(cell_counts, d) >= 1))
            cell_error("the supercell holds no atom: its extent along axis " + std::to_string(d) +
                       out::sformat("(A,F12.4,A,F12.4,A)",
                                    {" (", extent, " Angstrom) is below one cell (", length, " Angstrom);"}) +
                       " check supercell-start and supercell-end of $tight-binding.");
    }
    check_atom_count(cell_counts, n_conv, constants);
    // The casts to int come after the check, which has bounded the product of the counts and
    // therefore this atom total too.
    vec3<int> cells{};
    for (int d = 1; d <= 3; ++d)
        at1(cells, d) = static_cast<int>(at1(cell_counts, d));
    parameter.n_basis = at1(cells, 1) * at1(cells, 2) * at1(cells, 3) * n_conv;
    // make_super_cell: the supercell vectors.
    for (int d = 1; d <= 3; ++d)
        for (int k = 1; k <= 3; ++k)
            at1(at1(parameter.prim, d), k) = at1(cells, d) * at1(at1(c, d), k);
    out::line("");
    out::line("");
    out::line("SUPER-CELL DATA");
    out::line("");
    out::line(" Supercell lattice vectors in Angstrom units :");
    out::line("");
    print_vectors("A", parameter.prim);
    out::line("");
    out::line(" Norm of supercell vectors in Angstrom units : ");
    out::line("");
    print_norms("A", parameter.prim);
    // make_super_basis: the atoms of the cells, the conventional atoms innermost.
    parameter.basis = sized_basis(parameter.n_basis, true);
    int atom = 0;
    for (int i = 0; i < at1(cells, 1); ++i)
        for (int j = 0; j < at1(cells, 2); ++j)
            for (int k = 0; k < at1(cells, 3); ++k)
                for (int l = 1; l <= n_conv; ++l) {
                    ++atom;
                    const vec3<double>& f = at1(conv_basis.coord, l);
                    // Rescales from fractions of a conventional cell to fractions of the
                    // supercell: cell 3 of 10 with f = 0.25 gives 0.325.
                    at1(parameter.basis.coord, atom) = {(i + at1(f, 1)) / at1(cells, 1),
                                                        (j + at1(f, 2)) / at1(cells, 2),
                                                        (k + at1(f, 3)) / at1(cells, 3)};
                    at1(parameter.basis.name, atom) = at1(conv_basis.name, l);
                }
    conv_basis = ion_basis{};
    // Replaces the plane counts of the conventional cell by those of the supercell; 10 cells of 4
    // planes make 40.
    for (int axis = 1; axis <= 3; ++axis)
        sort_basis(parameter.basis, axis);
    // Runs on the ideal positions, before strain_cell moves the atoms, so the strain has no say in
    // which atoms are listed as neighbours.
    neighbours_list();

    const int n = parameter.n_basis;
    const double a3 = norm(at1(parameter.prim, 3));
    // Heights of the atoms in Angstrom, in the frame of the grid. As axis 3 was sorted last, they
    // rise plane by plane.
    std::vector<double> z_basis(u(n));
    for (int i = 1; i <= n; ++i)
        at1(z_basis, i) = at1(parameter.matrix_start, 3) + a3 * at1(at1(parameter.basis.coord, i), 3);
    // The simulator's field in metres and grid in nm, converted to Angstrom
    // in private copies.
    const int points = static_cast<int>(grid.size());
    const bool no_field = displacement.cols() == 0;
    // A field may have more columns than the grid has points; the surplus is not read. Fewer would
    // make the loop below read outside it.
    if (!no_field && (displacement.rows() < 3 || displacement.cols() < points)) {
        out::line("");
        out::write("(A,I0,A,I0,A,I0,A)",
                   {"ERROR in routine 'super_cell' : the displacement field has ", displacement.rows(),
                    " components at ", displacement.cols(), " points for a grid of ", points, " points."});
        out::line("");
        stop();
    }
    std::vector<double> grid_a(u(points));
    std::vector<vec3<double>> field(u(points), vec3<double>{});
    for (int k = 1; k <= points; ++k) {
        // Both inputs become Angstrom here: a grid value of 2 nm becomes 20, a displacement of
        // 2e-11 m becomes 0.2. Without a field the zeros go through the same interpolation and
        // leave the atoms in place.
        at1(grid_a, k) = at1(grid, k) * 10.0;
        if (!no_field)
            for (int d = 1; d <= 3; ++d)
                at1(at1(field, k), d) = displacement(d, k) * 1e10;
        const vec3<double>& f = at1(field, k);
        out::write("(A,I8,4EN14.6)",
                   {"i, nm , displacements = ", k, at1(grid_a, k), at1(f, 1), at1(f, 2), at1(f, 3)});
    }
    std::vector<vec3<double>> basis_disp(u(n), vec3<double>{});
    out::line(" Interpolate atomic displacements on the atomic grid...");
    linear_interp_1d(grid_a, field, z_basis, basis_disp);
    out::line(" strain_cell...");
    strain_cell(basis_disp);
    out::line(" neighbours_dist...");
    // Called after the strain so that it works from the displaced coordinates.
    neighbours_dist();
    // Flag 2 writes the bare positions and ends the run, whereas flag 1 writes the named atoms
    // with their hydrogens and lets it go on.
    if (parameter.basis_flag == 2) {
        out::line(" basis_coord_output...");
        basis_coord_output();
        stop_normal();
    }
    if (parameter.basis_flag == 1) {
        out::line(" basis_output...");
        basis_output();
    }
}

// Writes an XYZ file: the count, a blank comment line, then a name and Cartesian position per
// line, first the atoms and then the hydrogens. It overwrites parameter.file_name and file_num,
// and leaves parameter.current_near null after walking the neighbour list.
void basis_output() {
    parameter.file_name = std::string(fortran_text::trim(directoryfileexist::getglobaldirectoryname(""))) +
                          std::string(parameter.basis_file.trimmed());
    parameter.file_num = open_file(parameter.file_name.str(), "write", true);
    std::fstream& f = unit_stream(parameter.file_num);
    const int n = parameter.n_basis;
    std::string count_format = "(";
    // The count is written before the hydrogens are known line by line, so n_dg_bond must equal
    // the number of entries that is_dg_bond accepts below.
    count_format += int_format(n + parameter.n_dg_bond);
    count_format += ")";
    f << out::sformat(count_format, {n + parameter.n_dg_bond}) << '\n';
    f << '\n';
    for (int j = 1; j <= n; ++j) {
        // Positions are relative to the supercell's own origin; matrix_start is not added, unlike
        // in basis_coord_output.
        const vec3<double> r = times(parameter.prim, at1(parameter.basis.coord, j));
        f << out::sformat("(A,1X,3(F15.5,1X))",
                          {at1(parameter.basis.name, j).str(), at1(r, 1), at1(r, 2), at1(r, 3)})
          << '\n';
    }
    const bool show = parameter.ioutput_flag > 1 && parameter.n_dg_bond != 0;
    if (show) {
        out::line("");
        out::line("H atoms position (in supercell vectors units)");
        out::line("");
    }
    const real_matrix prim_inverse = show ? inverse(columns_matrix(parameter.prim)) : real_matrix{};
    parameter.current_near = parameter.start_near.get();
    // List node m belongs to atom m, so the list must be in the order of the basis. The walk moves
    // the shared cursor in parameter, since is_dg_bond is handed only the entry number and not the
    // node.
    for (int m = 1; parameter.current_near != nullptr; ++m) {
        const nearest_neighbour& node = *parameter.current_near;
        // A node without an index array counts as having no neighbours.
        const int entries = node.ind ? static_cast<int>(node.ind->size()) : 0;
        const vec3<double>& cm = at1(parameter.basis.coord, m);
        for (int q = 1; q <= entries; ++q) {
            if (!is_dg_bond(q)) continue;
            const vec3<double>& cq = at1(parameter.basis.coord, at1(*node.ind, q));
            const vec3<int>& t = at1(*node.vec, q);
            // The bond from atom m to its neighbour, with t moving the neighbour into the right
            // periodic image: from 0.975 to an atom at 0 with t = 1 the difference is 0.025, not
            // -0.975.
            const vec3<double> b = times(parameter.prim, {at1(cq, 1) - at1(cm, 1) + at1(t, 1),
                                                          at1(cq, 2) - at1(cm, 2) + at1(t, 2),
                                                          at1(cq, 3) - at1(cm, 3) + at1(t, 3)});
            const vec3<double> a = times(parameter.prim, cm);
            vec3<double> h{};
            // d_h is a fraction of the bond, not a length: 0.5 would put the hydrogen halfway to
            // the neighbour it replaces.
            for (int k = 1; k <= 3; ++k)
                at1(h, k) = at1(a, k) + parameter.d_h * at1(b, k);
            f << out::sformat("(A2,3(F15.6,1X))", {"H", at1(h, 1), at1(h, 2), at1(h, 3)}) << '\n';
            if (show) {
                const vec3<double> fr = times(prim_inverse, h);
                out::write("(A,3(F15.6,1X),A)", {"( ", at1(fr, 1), at1(fr, 2), at1(fr, 3), ")"});
            }
        }
        parameter.current_near = parameter.current_near->next.get();
    }
    close_file(parameter.file_num);
}

// Writes one bare position per line, without count, names or hydrogens, and repeats each on the
// output. Fractions are scaled by the vector lengths and shifted by matrix_start, the same frame
// strain_cell uses, so they can be compared with the simulator's grid once units are converted.
void basis_coord_output() {
    parameter.file_name =
        std::string(parameter.strain_path.trimmed()) + std::string(parameter.basis_coord_file.trimmed());
    parameter.file_num = open_file(parameter.file_name.str(), "write", true);
    std::fstream& f = unit_stream(parameter.file_num);
    for (int i = 1; i <= parameter.n_basis; ++i) {
        vec3<double> pos{};
        for (int d = 1; d <= 3; ++d)
            at1(pos, d) = at1(parameter.matrix_start, d) +
                          norm(at1(parameter.prim, d)) * at1(at1(parameter.basis.coord, i), d);
        f << out::sformat("(3(F15.6,3X))", {at1(pos, 1), at1(pos, 2), at1(pos, 3)}) << '\n';
        out::print({at1(pos, 1), at1(pos, 2), at1(pos, 3)});
    }
    close_file(parameter.file_num);
}

} // namespace sq3::lacewright
