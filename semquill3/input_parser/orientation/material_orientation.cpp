/*
 * Computes for each material the matrix from crystal to simulation coordinates and its growth axis
 * seen from the crystal. Two directions per crystal class come from the input or, failing that,
 * from the database; they are collected in a `crystal_class`, and `cosines` combines them with the
 * substrate lattice constants of each material. material_orientation drives the steps, and their
 * order matters: the axis pair must be known before the wurtzite vectors are shortened, and all
 * materials are checked before any is written. The results go into the shared material_info, while
 * the directions given in the input stay in the module's vectors until `reset`.
 */
#include "input_parser/orientation/material_orientation.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/orientation/crystal_metric.hpp"
#include "input_parser/orientation/crystal_restrictions.hpp"
#include "input_parser/orientation/interface_vectors.hpp"
#include "input_parser/orientation/orientation_text.hpp"
#include "input_parser/orientation/read_crystal_xyz_axes.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/strain_and_substrate/substrate_lattices.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <string>

namespace sq3::mod_material_orientation {

// Empty unless the input gave the direction: database defaults go into the working vectors only.
// The wurtzite ones keep their four indices, since the three-index form is not written back.
std::optional<std::vector<int>> miller1zbv, miller2zbv, miller3zbv;
std::optional<std::vector<int>> miller1wzv, miller2wzv, miller3wzv;

// Needed before the input is read again: read_input takes a filled vector for a direction given
// twice and would end the run.
void reset() {
    miller1zbv.reset();
    miller2zbv.reset();
    miller3zbv.reset();
    miller1wzv.reset();
    miller2wzv.reset();
    miller3wzv.reset();
}

namespace {

// Hands `reset` to run_state when the program's static objects are built, before any call from
// here.
const run_state::registrar registered{reset};

namespace cr = crystal_restrictions;
namespace gm = generalmath;
using block_entries::entries;
using block_entries::source;

constexpr std::string_view head = "ERROR detected in FUNCTION dflt_material_orientation().";
constexpr cr::voice voice{head, "Miller"};
constexpr std::string_view domain_keyword = "$domain-coordinates";

using working = std::array<std::optional<std::vector<double>>, 3>;

// What a message tells about its cause.
struct context {
    std::string keyword;
    std::string specifier;
    int line = 0;
    int model = 0;
    int material = 0;
    std::array<double, 3> lattice{};
};

[[noreturn]] void two_directions(std::string_view which) {
    out::line(head);
    out::line("To change default coordinate directions you have to specify");
    out::line(">exactly two< coordinate directions.");
    out::line("The third is calculated internally.");
    out::line("By the way, I`m talking about the " + std::string(which) + " entries.");
    stop();
}

[[noreturn]] void other_class(bool zincblende) {
    out::line(head);
    out::line("The material type of the substrate differs from the type of the");
    out::line("material which is virtually grown pseudomorphic on it.");
    out::line(zincblende ? "This means that zincblende can be grown pseudomorphic"
                         : "This means that wurtzite can be grown pseudomorphic");
    out::line(zincblende ? "only on zincblende type material." : "only on wurtzite type material.");
    out::line("Remember: The `substrate` can be specified for each material");
    out::line("differently. That`s a bit dangerous but it's more flexible.");
    out::line("Especially, you can build zincblende/wurtzite/... stacks in");
    out::line("that way. Whether you use this opportunity in a meaningful way");
    out::line("or not is your responsibility.");
    stop();
}

// Number 20 words the message for the cubic rule, any other number for the hexagonal one; the
// caller passes 21.
[[noreturn]] void unequal_constants(int number, const context& c) {
    orientation_text::line("ERROR", {number}, " in FUNCTION dflt_material_orientation().");
    orientation_text::line("Material number = ", {c.material});
    out::line("The substrate lattice constants you specified for this material");
    if (number == 20) {
        out::line("do not fit to the zincblende type. In cubic crystals all");
        out::line("three lattice constants are expected to be equal.");
    } else {
        out::line("do not fit to the wurtzite type. In hexagonal crystals the");
        out::line("1st and 2nd lattice constant are expected to be equal.");
    }
    orientation_text::line("Substrate lattice constants found = ", c.lattice);
    stop();
}

// The message of `number`; all but the notices 6 and 11 end the run.
void error(int number, const context& c = {}) {
    // Cases without a break or return end in a function that does not return, so control cannot
    // run on into the next case. Keep that in mind when changing one of them. An unlisted number
    // stops without a message.
    switch (number) {
    case 4:
        cr::located(voice, "Same direction specified twice.", c.keyword, c.specifier, c.line);
    case 5:
        two_directions("hkl-?-direction-zb");
    case 6:
        out::line("MESSAGE from FUNCTION dflt_material_orientation().");
        out::line("New default ZB Miller indices and WZ Miller indices to specify");
        out::line("coordinate directions will be used.");
        return;
    case 7:
        two_directions("hkil-?-direction");
    case 11:
        out::line(" MESSAGE from FUNCTION dflt_material_orientation().");
        out::line(" Found no orientation information of coordinate system relative to lattice axes.");
        out::line(" Default orientation will be used.");
        return;
    case 15:
        out::line(head);
        orientation_text::line("Invalid material type number = ", {c.model});
        out::line("Not implemented yet.");
        stop();
    case 16:
        out::line(head);
        out::line("Array index of material_info(index)%... does not correspond to");
        out::line("material number as originally implemented. This will cause");
        out::line("inconsistencies in many parts of the program. However, if this");
        out::line("sceme is changed consisytly, this error call can be removed.");
        stop();
    case 17:
    case 18:
        other_class(number == 17);
    case 19:
        orientation_text::line("ERROR", {19}, " in FUNCTION dflt_material_orientation().");
        orientation_text::line("Invalid material type number = ", {c.model});
        out::line("Not implemented yet.");
        stop();
    case 20:
    case 21:
        unequal_constants(number, c);
    default:
        stop();
    }
}

// One crystal class: its directions, its metric and its axis pair.
struct crystal_class {
    bool wurtzite = false;
    int indices = 0;  // "miller-size"
    // An empty slot is the axis left to be calculated. Once input or defaults are in, two slots
    // are filled; those of wurtzite hold four numbers until to_three_index makes them three.
    working miller{}; // working vectors of x, y, z
    matrix3 g{};      // metric
    // Stays 0 until axis_pair has found two filled slots.
    int mcase = 0;    // 12, 13 or 23
    bool from_input = false;
};

constexpr std::string_view zb_specifiers[3] = {"hkl-x-direction-zb", "hkl-y-direction-zb",
                                               "hkl-z-direction-zb"};
constexpr std::string_view wz_specifiers[3] = {"hkil-x-direction", "hkil-y-direction", "hkil-z-direction"};

// Returns a reference, so an assignment to the result changes the module's own vector. The axis
// must be 1 to 3.
std::optional<std::vector<int>>& module_vector(bool wurtzite, int axis) {
    std::optional<std::vector<int>>* zb[3] = {&miller1zbv, &miller2zbv, &miller3zbv};
    std::optional<std::vector<int>>* wz[3] = {&miller1wzv, &miller2wzv, &miller3wzv};
    return *(wurtzite ? wz : zb)[axis - 1];
}

// The input directions of the class, from "$domain-coordinates".
void read_input(crystal_class& k) {
    int count = 0;
    for (int axis = 1; axis <= 3; ++axis) {
        context c;
        c.keyword = domain_keyword;
        c.specifier = (k.wurtzite ? wz_specifiers : zb_specifiers)[axis - 1];
        for (entries e(domain_keyword); e.next();) {
            const std::vector<int>* v = nullptr;
            if (!e.get(c.specifier, v)) break;
            c.line = e.line();
            if (static_cast<int>(v->size()) != k.indices)
                cr::wrong_size(voice, static_cast<int>(v->size()), c.keyword, c.specifier);
            // Already filled means that an earlier entry gave the same axis; c.line then names the
            // second one.
            auto& stored = module_vector(k.wurtzite, axis);
            if (stored) error(4, c);
            // Checked before the four indices are stored, because the three-index form relies on i
            // = -(h+k).
            if (k.wurtzite && cr::breaks_hkil(*v)) cr::hkil_rule(voice, c.keyword, c.specifier, c.line);
            stored = *v;
            // Kept as doubles beside the integer original, since these copies are later changed
            // and scaled.
            at1(k.miller, axis) = std::vector<double>(v->begin(), v->end());
            if (cr::all_zero(*v)) cr::all_zero(voice, c.keyword, c.specifier, c.line);
            ++count;
            k.from_input = true;
        }
    }
    // Repeats have ended the run above, so count is the number of different axes. x and z give 2
    // and pass; x alone gives 1 and ends the run. No direction at all is allowed and leads to the
    // defaults.
    if (k.from_input && count != 2) error(k.wurtzite ? 7 : 5);
}

// The database default of the x or y axis of the class.
std::vector<double> default_direction(const crystal_class& k, int axis) {
    const std::string keyword(k.wurtzite ? cr::wz_keyword : cr::zb_keyword);
    const std::string specifier =
        axis == 1 ? "miller-default-direction-of-x" : "miller-default-direction-of-y";
    entries e(keyword, source::database);
    e.next();
    const std::vector<int>* v = nullptr;
    if (!e.get(specifier, v)) cr::missing(voice, keyword, specifier);
    // Line and vector are both taken before e.next() below, which moves on to look for a second
    // entry.
    const int line = e.line();
    if (static_cast<int>(v->size()) != k.indices)
        cr::wrong_size(voice, static_cast<int>(v->size()), keyword, specifier);
    const std::vector<int> d = *v;
    if (e.next()) error(4, {keyword, specifier, line});
    if (cr::all_zero(d)) cr::all_zero(voice, keyword, specifier, line);
    // Both defaults of the wurtzite class must keep i = -(h+k).
    if (k.wurtzite && cr::breaks_hkil(d)) cr::hkil_rule(voice, keyword, specifier, line);
    return {d.begin(), d.end()};
}

// The two digits of mcase are the given axes, lower first: y and z give 23. With fewer than two
// slots filled it keeps its old value, which to_three_index rejects for wurtzite.
void axis_pair(crystal_class& k) {
    const auto& m = k.miller;
    if (m[0] && m[1])
        k.mcase = 12;
    else if (m[0] && m[2])
        k.mcase = 13;
    else if (m[1] && m[2])
        k.mcase = 23;
}

// The two axes of the pair, lower first.
std::pair<int, int> pair_axes(int mcase) {
    // Splits the decimal digits: 13 gives (1, 3).
    return {mcase / 10, mcase % 10};
}

// The wurtzite working vectors of the pair in three-index form.
void to_three_index(crystal_class& k) {
    if (k.mcase != 12 && k.mcase != 13 && k.mcase != 23) {
        out::line(orientation_text::joined("Error material_orientation: mcase_wz ill-defined. mcase_wz = ",
                                           {k.mcase}));
        stop();
    }
    const auto [p, q] = pair_axes(k.mcase);
    // Four numbers are expected, so a second conversion of the same class would be caught here.
    // The lower axis of a pair is 1 or 2, which is why two messages are enough.
    if (static_cast<int>(at1(k.miller, p)->size()) != k.indices) {
        out::line(
            p == 1 ? "Error material_orientation: Internal error.   SIZE(miller1_wzV) /= expected_size_wz"
                   : "Error material_orientation: Internal error.   SIZE(miller2_wzV) /= expected_size_wz");
        stop();
    }
    for (int a : {p, q}) {
        // The result is built completely before the slot it was read from is overwritten.
        const auto d = cr::three_index(*at1(k.miller, a));
        at1(k.miller, a) = std::vector<double>(d.begin(), d.end());
    }
}

matrix_view<const double> view(const matrix3& m) {
    // Refers to the elements of m without copying them, so m must live as long as the view is
    // used.
    return {&m[0][0], 3, 3, 3, 1};
}

// The crystal-to-simulation cosines of a material of the class on its
// substrate lattice a.
matrix3 cosines(const crystal_class& k, const std::array<double, 3>& a) {
    // The rows of the pair are filled and the third stays zero, to be supplied by
    // crystal_metric::miller, which also ends the run when the pair is not orthogonal in the
    // metric.
    const auto [p, q] = pair_axes(k.mcase);
    matrix3 m{};
    for (int axis : {p, q}) {
        const auto& v = *at1(k.miller, axis);
        // Indices count in lattice constants, so each is multiplied by its own constant to give a
        // true length. With constants (3, 3, 5), [1 0 1] becomes (3, 0, 5), which points elsewhere
        // than (1, 0, 1).
        for (int c = 1; c <= 3; ++c)
            at1(at1(m, axis), c) = at1(v, c) * at1(a, c);
    }
    // The product with g turns lattice components into dot products with the unit lattice vectors,
    // that is, into cosines. In a hexagonal metric the unit row (1, 0, 0) becomes (1, -0.5, 0),
    // its cosines with a1, a2 and a3. For a cubic lattice g is the identity and changes nothing.
    return gm::matmul3(crystal_metric::miller(k.g, m, p, q), k.g);
}

} // namespace

void printrotationangleandaxis(const matrix3& m, std::string_view name) {
    constexpr std::string_view rows[3] = {" )   (hkl-x-direction)", " )   (hkl-y-direction)",
                                          " )   (hkl-z-direction)"};
    for (std::size_t i = 0; i < 3; ++i)
        out::write("(A,3(1X,F12.9),A)", {" (", m[i][0], m[i][1], m[i][2], rows[i]});
    out::line(" (transformation matrix for a vector from crystal coordinate system to simulation coordinate "
              "system: " +
              std::string(name) + ")");
    // The identity turns nothing and so has no definite axis; it must be left out before the axis
    // is asked for.
    if (gm::is_identitymatrix(view(m))) return;
    const double phi = gm::getangleofrotationmatrix(view(m));
    vector3 axis{};
    gm::getaxisofrotationmatrix(axis, view(m));
    out::write("(A32,F16.9,A,F16.9,A,F16.9)",
               {" ==>    rotation angle =  ", gm::getdegreefromradiant(phi),
                " \xC2\xB0 = " /* UTF-8 degree sign */, gm::getradiant_in_pi(phi), " [pi] = ", phi});
    out::write("(A32,3F16.9,A)", {" ==>    rotation axis  = [", axis[0], axis[1], axis[2], " ]"});
}

// Prints the figures for the reader to judge and neither compares them nor ends the run. Three
// decimals are shown, so smaller deviations vanish in the rounding.
void checkrotationmatrixproperties(const matrix3& m, std::string_view name) {
    out::line(" Check rotation matrix properties: " + std::string(name));
    out::line(" Test orthogonality: R.R^T = identity matrix: ");
    for (std::size_t i = 0; i < 3; ++i) {
        double row[3] = {};
        // row[j] is the dot product of rows i and j, which for an orthonormal matrix is 1 at j = i
        // and 0 elsewhere.
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t c = 0; c < 3; ++c)
                row[j] += m[i][c] * m[j][c];
        out::write("(3(1X,F9.3))", {row[0], row[1], row[2]});
    }
    out::write("(A,F9.3)", {" Test right handed system: det(R) = 1: ", gm::getdeterminant(m)});
}

void material_orientation() {
    auto& info = module_type_material_info::material_info;
    const int n = static_cast<int>(info.size());

    crystal_class zb, wz;
    wz.wurtzite = true;
    zb.indices = cr::miller_size(voice, cr::zb_keyword, cr::zb_indices);
    wz.indices = cr::miller_size(voice, cr::wz_keyword, cr::wz_indices);
    read_input(zb);
    read_input(wz);
    // This notice and the next return, so the run goes on. They need both classes read first.
    if (!zb.from_input && !wz.from_input) error(11);
    if (zb.from_input && wz.from_input) error(6);
    // Each class is treated alone: directions given for zincblende leave wurtzite on its defaults.
    // The defaults fill x and y, so such a class ends up with the pair 12.
    for (crystal_class* k : {&zb, &wz}) {
        if (k->from_input) continue;
        k->miller[0] = default_direction(*k, 1);
        k->miller[1] = default_direction(*k, 2);
    }
    axis_pair(zb);
    axis_pair(wz);
    zb.g = cr::metric(cr::direction_cosines(voice, cr::zb_keyword));
    wz.g = cr::metric(cr::direction_cosines(voice, cr::wz_keyword));
    // Has to follow axis_pair, whose result it uses, and precede the first call of `cosines`,
    // which reads three components per direction.
    to_three_index(wz);

    std::vector<std::array<double, 3>> lattices(static_cast<std::size_t>(n));
    std::vector<int> mons(static_cast<std::size_t>(n), 0);
    mod_substrate_lattices::substrate_lattices(lattices, mons);

    // A pass of checks only: nothing is written to material_info until every material has passed.
    for (int i = 1; i <= n; ++i) {
        const auto& r = at1(info, i);
        const int k = r.material_number;
        // Material i must stand at place i, because the code below uses the place and the material
        // number interchangeably, for instance for the rows of int_vecs.
        if (k != i) error(16);
        context c;
        c.material = k;
        c.model = r.material_model_number;
        c.lattice = at1(lattices, k);
        const int substrate = at1(mons, k);
        const auto& a = c.lattice;
        switch (r.material_model_number) {
        case 1:
        case 2:
            // Models 1 and 2 are the zincblende class, 3 and 4 the wurtzite class. A material and
            // its substrate must share the class but not the model number.
            if (substrate != 1 && substrate != 2) error(17, c);
            // Compared without tolerance: 5.65 and 5.6501 count as different. For wurtzite below,
            // the third constant is left free.
            if (a[1] != a[0] || a[2] != a[0]) error(20, c);
            break;
        case 3:
        case 4:
            if (substrate != 3 && substrate != 4) error(18, c);
            if (a[1] != a[0]) error(21, c);
            break;
        default:
            error(19, c);
        }
    }

    matrix3 zb_axes{}, wz_axes{};
    for (int i = 1; i <= n; ++i) {
        auto& r = at1(info, i);
        r.substrate_lattice_constants = at1(lattices, r.material_number);
        const int model = r.material_model_number;
        // The pass above has already ended the run for such a model; the test guards the choice
        // below, which would take any number above 2 for wurtzite.
        if (model < 1 || model > 4) {
            context c;
            c.model = model;
            error(15, c);
        }
        r.transform_to_xyz = cosines(model <= 2 ? zb : wz, r.substrate_lattice_constants);
    }
    // Must come before the products below: until this call both matrices are zero.
    mod_read_crystal_xyz_axes::read_crystal_xyz_axes(zb_axes, wz_axes);
    // Applied to a column vector, the matrix on the right acts first: the one of the crystal axes,
    // then transform_to_xyz.
    for (auto& r : info)
        r.transform_cxyz_to_xyz =
            gm::matmul3(r.transform_to_xyz, r.material_model_number <= 2 ? zb_axes : wz_axes);

    const std::string dashes(70, '-');
    const std::string name = "material_info(1)%transform_cxyz_to_xyz";
    out::line("");
    out::line(dashes);
    out::line("Rotation matrix for material number = 1:");
    // Only the first material is reported here; the matrices of the others are computed without
    // being printed.
    printrotationangleandaxis(at1(info, 1).transform_cxyz_to_xyz, name);
    out::line(dashes);
    out::line("");
    if (system_specific_module::debuglevel > 10)
        checkrotationmatrixproperties(at1(info, 1).transform_cxyz_to_xyz, name);

    std::vector<std::array<int, 3>> int_vecs(static_cast<std::size_t>(n));
    mod_interface_vectors::interface_vectors(n, int_vecs);
    for (int l = 1; l <= n; ++l) {
        auto& r = at1(info, l);
        const auto& t = r.transform_cxyz_to_xyz;
        const auto& g = at1(int_vecs, l);
        // Multiplies by the transpose of t, which for a rotation is its inverse, and so goes from
        // simulation back to crystal axes. Growth axis (0, 0, 1) picks out the third row of t. The
        // length is kept, not scaled to 1: (1, 1, 0) gives a vector of length 1.414.
        for (std::size_t c = 0; c < 3; ++c)
            r.interface_vector_in_cxyz[c] = t[0][c] * g[0] + t[1][c] * g[1] + t[2][c] * g[2];
        orientation_text::line("material_orientation:                   l = ", {l});
        const auto& v = r.interface_vector_in_cxyz;
        out::write("(A,3(1X,F15.9),A)",
                   {" material_info(l)%interface_vector_in_cxyz = [", v[0], v[1], v[2], "   ]"});
    }
}

} // namespace sq3::mod_material_orientation
