/*
 * Gives the strain or distortion tensor of one material grid point, in crystal axes (cxyz) or
 * simulation axes (xyz), under whichever strain model the run uses. The value is read from
 * imported data or the solved table eps_gridm, derived from the displacements um, or computed by
 * closed forms for a layer grown coherently on its substrate. The closed forms take their
 * constants from layer_of, require zero traction on the growth plane and are symmetrised where a
 * strain is wanted. The orientation of each point's material links the two axis systems. No result
 * is kept between calls, so solved or imported data must be in place beforehand.
 */
#include "strain/strain_tensor_access.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/new_strain.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace sq3::strain_access {

namespace {

namespace fc = flow_control;

// The homogeneous strain is evaluated in simulation axes: its own closed form.
bool homogeneous_in_simulation_axes() {
    return control_numeric::homogeneousstrainsimsysteml && fc::homogeneous_strain;
}

// Points count from 1. The test for p < 1 comes first, so the cast to an unsigned type never sees
// a negative number.
int material_of(int p) {
    const auto& m = define_geometry::material_gridv;
    if (p < 1 || static_cast<std::size_t>(p) > m.size()) {
        out::line("Error get_strain_tensor_xyz: material grid point out of range.");
        out::print({"material grid point = ", p});
        stop();
    }
    return at1(m, p);
}

// What the closed forms need of point p: the content-dependent lattice and
// elastic constants (internal units) and the substrate lattice and growth
// axis of its material.
struct layer {
    // Kinds 1 and 2 are cubic with three elastic constants, 3 and 4 use five; layer_of stops on
    // any other value.
    int kind = 0;
    int material = 0;
    // The closed forms use the lengths only in ratios such as (a_sub - a) / a, so the scaling by
    // l0 cancels.
    double a = 0, c = 0;         // lattice constants of the layer
    double a_sub = 0, c_sub = 0; // of its substrate
    std::array<double, 5> C{};   // c11 c12 c44, or c11 c12 c13 c33 c44
    std::array<double, 3> g{};   // growth axis in crystal axes
};

// model_trouble is the first line printed for a kind outside 1 to 4, which lets each closed form
// report under its own name.
layer layer_of(int p, const char* model_trouble) {
    const auto m = material_point::locate_content("get_strain_tensor_cxyz", p);
    if (m.kind < 1 || m.kind > 4) {
        out::line(model_trouble);
        out::print({"Material model number = ", m.kind, " not implemented yet."});
        stop();
    }
    const auto& record = at1(module_type_material_info::material_info, m.material);
    const double l0 = mod_input_scaling::l0, prs0 = mod_input_scaling::prs0;
    layer s;
    s.kind = m.kind;
    s.material = m.material;
    const auto L = lattice_co3(m.material, m.x);
    s.a = L[0] * l0;
    s.c = L[2] * l0;
    s.a_sub = record.substrate_lattice_constants[0] * l0;
    s.c_sub = record.substrate_lattice_constants[2] * l0;
    elastic_constants_at(m.material, m.x, s.C);
    // All five entries are scaled; place_elastic_constants divides by prs0 again before it prints
    // them.
    for (double& v : s.C)
        v *= prs0;
    s.g = record.interface_vector_in_cxyz;
    return s;
}

bool cubic(int kind) {
    return kind == 1 || kind == 2;
}

// After a stop on the elastic constants of the layer at point p: its
// material, the constants and where they stand.
void place_elastic_constants(const layer& s, int p) {
    // This only prints; the callers stop the run themselves afterwards.
    const std::size_t n = cubic(s.kind) ? 3 : 5;
    std::string text = " Material grid point " + std::to_string(p) + " is of material " +
                       std::to_string(s.material) + " '" +
                       std::string(input_parser::rtrim(band_parameters::material_name(s.material))) +
                       "' of elastic constants";
    for (std::size_t i = 0; i < n; ++i)
        text.append(" ").append(out::sformat("(G0.6)", {s.C[i] / mod_input_scaling::prs0}));
    out::line(text + " [GPa]; they stand at:");
    band_parameters::place_record_value(s.material, "elastic-constants", "bow-elastic-constants");
}

// The pseudomorphic distortion of a layer grown coherently on its substrate
// along g in crystal axes: in-plane the substrate lattice, along g free.
// D(i, j) = eps0(i, j) + g_i b_j, with b from the zero traction on the plane
// normal to g.
tensor homogeneous_strain_pseudomorph(int p, bool distortion) {
    // Both branches write the traction as a linear system for b and solve it in closed form. The
    // length of g cancels in the result, because b scales with its inverse, but the hydrostatic
    // test below does need a unit vector.
    layer s = layer_of(p, "ERROR in FUNCTION get_strain_tensor_cxyz(...)");
    const auto& g = s.g;
    const bool hydrostatic = fc::hydrostatic_strain;
    // A normalised axis passes only along a crystal axis; the margin keeps
    // the rounding of a rotated axis from counting.
    if (hydrostatic && std::abs(g[0]) + std::abs(g[1]) + std::abs(g[2]) > 1 + 1e-12) {
        out::line("Error homogeneous_strain_pseudomorph: Hydrostatic strain for other");
        out::print({"growth direction than [001] not allowed yet: ", g[0], g[1], g[2]});
        out::line("For wurtzite, please uncomment this error message.");
        // The growth direction is the orientation of the simulation.
        out::line(
            " strain-calculation = hydrostatic-strain takes a growth direction along a crystal axis; the "
            "model and the orientation stand at:");
        std::string model;
        int line = -1;
        block_entries::count_given("$simulation-flow-control", block_entries::source::input_file,
                                   "strain-calculation", model, line);
        block_entries::place_lines(line, "$simulation-flow-control", "strain-calculation",
                                   block_entries::labels::compact);
        const std::vector<int>* orientation = nullptr;
        block_entries::count_given("$simulation-dimension", block_entries::source::input_file, "orientation",
                                   orientation, line);
        if (line > 0)
            block_entries::place_lines(line, "$simulation-dimension", "orientation",
                                       block_entries::labels::compact);
        stop();
    }
    // Positive when the substrate lattice is the larger one: a = 5.0 on a_sub = 5.05 gives 0.01, a
    // layer under in-plane tension.
    const double eps_a = (s.a_sub - s.a) / s.a;
    tensor D{};
    if (cubic(s.kind)) {
        const double c11 = s.C[0], c44 = s.C[2];
        // With c12 = -c11/2 the factor c11 + 2 c12 in lam vanishes, so b is zero and D is eps_a on
        // the whole diagonal: equal strain in all three directions.
        const double c12 = hydrostatic ? -c11 / 2 : s.C[1];
        const double g1 = g[0] * g[0], g2 = g[1] * g[1], g3 = g[2] * g[2];
        // Zero traction reads A_i b_i + (c12 + c44) g_i (g.b) = -(c11 + 2 c12) eps_a g_i for each
        // axis i. A1 to A3 are the diagonal factors of that system.
        const double k = c11 - c12 - c44;
        const double A1 = k * g1 + c44 * (g2 + g3), A2 = k * g2 + c44 * (g3 + g1),
                     A3 = k * g3 + c44 * (g1 + g2);
        // The determinant of the system, written as a sum of products so that a single A_i may be
        // zero without a division by it.
        const double d = A1 * A2 * A3 + (c12 + c44) * (g1 * A2 * A3 + g2 * A1 * A3 + g3 * A1 * A2);
        if (d == 0) {
            out::line("Error homogeneous_strain_pseudomorph: d=0 -> Division by zero.  Check database.in. "
                      "Possible source of error: elastic constants c_11 = c_12.");
            place_elastic_constants(s, p);
            stop();
        }
        // Example for g = [001], c11 = 120, c12 = 60, c44 = 50, eps_a = 0.01: A1 = A2 = 50, A3 =
        // 10, d = 300000, lam = -8e-6 and b3 = -0.02. D33 is then 0.01 - 0.02 = -0.01, the
        // familiar -2 c12/c11 eps_a.
        const double lam = -(c11 + 2 * c12) * eps_a / d;
        const std::array<double, 3> b = {lam * g[0] * A2 * A3, lam * g[1] * A1 * A3, lam * g[2] * A1 * A2};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                D[i][j] = (i == j ? eps_a : 0.0) + g[i] * b[j];
    } else {
        const double eps_c = (s.c_sub - s.c) / s.c;
        const double c11 = s.C[0], c12 = s.C[1], c33 = s.C[3], c44 = s.C[4];
        // For growth along c this choice gives lc = eps_a - eps_c, so D33 = eps_c + lc = eps_a and
        // the strain is equal in all directions although a and c have different mismatches.
        const double c13 = hydrostatic ? -c33 / 2 : s.C[2];
        // sp and t are the squared parts of g in the basal plane and along c. The stiffness is
        // isotropic in the basal plane, so g[0] and g[1] share the one factor la.
        const double sp = g[0] * g[0] + g[1] * g[1], t = g[2] * g[2];
        // T1 and T3 are the negated stresses of the bare mismatch strain (eps_a, eps_a, eps_c),
        // which the terms in b have to cancel.
        const double T1 = -(c11 + c12) * eps_a - c13 * eps_c, T3 = -2 * c13 * eps_a - c33 * eps_c;
        const double d0 = c11 * sp * sp + c33 * t * t + 2 * (c13 + 2 * c44) * sp * t;
        // Tested before Na, Nc and dh, which all divide by c44.
        if (c44 == 0) {
            out::line("Error homogeneous_strain_pseudomorph: Elastic constant 'c44' equal to zero.");
            out::line("Division by zero. Change relevant entry for 'c44' in input file or database.");
            place_elastic_constants(s, p);
            stop();
        }
        // Zero traction gives two equations: la (c11 sp + c44 t) + lc (c13 + c44) t = T1 in the
        // basal plane and la (c13 + c44) sp + lc (c33 t + c44 sp) = T3 along c. Na, Nc and dh are
        // the determinants of Cramer's rule for this pair, each divided by c44.
        const double Na = sp * T1 - t * T3 + t * (c33 * T1 - c13 * T3) / c44;
        const double Nc = t * T3 - sp * T1 + sp * (c11 * T3 - c13 * T1) / c44;
        const double dh = d0 + sp * t * (c11 * c33 - (c13 + 2 * c44) * (c13 + 2 * c44)) / c44;
        if (dh == 0) {
            out::line("Error homogeneous_strain_pseudomorph: dh equal to zero. Division by zero.");
            out::line("Change relevant entries for elastic constants (c11, c13, c33) in");
            out::line("input file or database.");
            place_elastic_constants(s, p);
            stop();
        }
        const double la = Na / dh, lc = Nc / dh;
        const std::array<double, 3> b = {la * g[0], la * g[1], lc * g[2]};
        const std::array<double, 3> eps0 = {eps_a, eps_a, eps_c};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                D[i][j] = (i == j ? eps0[i] : 0.0) + g[i] * b[j];
    }
    // D is not symmetric for a tilted g; the strain keeps its symmetric part and drops the
    // rotation.
    return distortion ? D : convertdistortion2straintensor(D);
}

// The pseudomorphic distortion in simulation axes: the growth axis is
// calculation axis 1, the in-plane strains follow the substrate, and the
// rotated stiffness gives the strains that leave the plane normal to the
// growth axis free of traction.
tensor homogeneous_distortion_xyz(int p) {
    const layer s = layer_of(p, "ERROR in FUNCTION GetDisplacementTensor_xyz");
    const double eps_a = (s.a_sub - s.a) / s.a;
    const int m = material_of(p);
    // The stiffness of get_elasticity, from the constants already at hand,
    // turned into calculation axes; the traction-free conditions read rows
    // 1, 5 and 6 of it only.
    // Crystal to calculation axes: the simulation-to-calculation permutation
    // times the crystal-to-simulation rotation.
    const matrix3 to_calculation = rotations::rotate_sim2calculation_new();
    // Read from right to left: crystal to simulation axes for this material, then simulation to
    // calculation axes.
    const matrix3 R1 = generalmath::matmul3(to_calculation, rotations::rotate_crystal2sim(m));
    const auto C = mod_transform_elasticity::rotated_rows(
        mod_get_elasticity::elasticity_of_constants(s.kind, s.C, 1.0), R1, {1, 5, 6});
    // A cubic mismatch is eps_a times the unit matrix and looks the same in all axes. With
    // separate a and c mismatches the tensor has to be rotated before its in-plane components can
    // be read.
    double e2 = eps_a, e3 = eps_a;
    if (!cubic(s.kind)) {
        const double eps_c = (s.c_sub - s.c) / s.c;
        const tensor mismatch =
            rotations::rotate_tensor(R1, tensor{{{eps_a, 0, 0}, {0, eps_a, 0}, {0, 0, eps_c}}});
        e2 = mismatch[1][1];
        e3 = mismatch[2][2];
    }
    const auto c = [&C](int a, int b) { return at1(at1(C, a), b); };
    // Rows 1, 5 and 6 of the stress are set to zero, with Voigt 5 = xz and 6 = xy. co is the
    // right-hand side of row 1.
    const double co = -(c(1, 2) * e2 + c(1, 3) * e3);
    // Row 1 is used to eliminate eps_xx from rows 5 and 6, multiplied through by c(1,1). This
    // leaves Y eps_xz + P eps_xy = R5 and Z eps_xz + Q eps_xy = R6.
    const double R5 = c(1, 1) * -(c(5, 2) * e2 + c(5, 3) * e3) - c(5, 1) * co;
    const double R6 = c(1, 1) * -(c(6, 2) * e2 + c(6, 3) * e3) - c(6, 1) * co;
    // The factor 2 turns the tensor shear into the engineering shear that the Voigt stiffness
    // multiplies.
    const double Y = 2 * (c(1, 1) * c(5, 5) - c(1, 5) * c(5, 1));
    const double P = 2 * (c(1, 1) * c(5, 6) - c(5, 1) * c(1, 6));
    const double Z = 2 * (c(1, 1) * c(6, 5) - c(1, 5) * c(6, 1));
    const double Q = 2 * (c(1, 1) * c(6, 6) - c(6, 1) * c(1, 6));
    if (Z * P - Q * Y == 0) {
        out::line("Error GetDisplacementTensor_xyz: dg-ef=0. Division by zero.");
        out::line("Check elastic constants.");
        stop();
    }
    const double eps_xy = (Z * R5 - R6 * Y) / (Z * P - Q * Y);
    // A separate test, since Z P - Q Y can be nonzero with Y = 0, and the back substitution
    // divides by Y.
    if (Y == 0) {
        out::line("Error GetDisplacementTensor_xyz: f=0");
        stop();
    }
    const double eps_xz = (R5 - P * eps_xy) / Y;
    if (c(1, 1) == 0) {
        out::line("Error GetDisplacementTensor_xyz: elastM(1,1)=0");
        stop();
    }
    // Example for a cubic layer with its axes along the calculation axes, c11 = 120, c12 = 60,
    // eps_a = 0.01: both shears are zero, co = -1.2 and eps_xx = -0.01, in agreement with the
    // crystal-axis form.
    const double eps_xx = (co - 2 * c(1, 5) * eps_xz - 2 * c(1, 6) * eps_xy) / c(1, 1);
    tensor D{};
    D[0][0] = eps_xx;
    D[1][1] = e2;
    D[2][2] = e3;
    // The whole shear stands on one side of the diagonal, hence the factor 2: symmetrising gives
    // (2 eps_xy + 0) / 2 = eps_xy again.
    D[1][0] = 2 * eps_xy;
    D[2][0] = 2 * eps_xz;
    // The transpose of a rotation is its inverse, so this leads from calculation back to
    // simulation axes.
    return rotations::rotate_tensor(rotations::transpose(to_calculation), D);
}

// Does not return, which get_strain_tensor_cxyz relies on: otherwise an unknown model would run on
// into the branch for the new strain routine.
[[noreturn]] void no_strain_of_model() {
    out::line("Error get_strain_tensor_cxyz: The strain model gives no strain tensor.");
    out::line("strain-calculation = " + fc::strain_calculation_model);
    out::line("Known to this accessor are: zero-strain-amorphous, homogeneous-strain, hydrostatic-strain,");
    out::line("strain-minimization and raw-strain-in (and imported strain).");
    stop();
}

tensor stored_strain(int p) {
    const auto& eps = strain_data::eps_gridm;
    if (!eps.allocated()) {
        out::line("Error get_strain_tensor_cxyz: eps_gridM holds no strain.");
        stop();
    }
    voigt::voigt_vector v{};
    // The table runs over the Voigt component first and the grid point second; the imported table
    // has the point first.
    for (int a = 1; a <= 6; ++a)
        at1(v, a) = eps(a, p);
    tensor t{};
    voigt::convert_voigt_to_tensor(v, t);
    return t;
}

tensor imported_strain(int p) {
    const auto& d = mod_import_data::strain_datam;
    if (!d.allocated() || p < 1 || p > d.extent(1) || d.extent(2) < 6)
        stop("Error get_strain_tensor_cxyz: imported strain missing at this material grid point.");
    const auto col = [&](int c) { return d(p, c); };
    tensor t{};
    t[0][0] = col(1);
    t[1][1] = col(2);
    t[2][2] = col(3);
    // The imported shear columns are ordered xy, xz, yz, the reverse of Voigt order, and enter the
    // tensor as they stand, without halving. Voigt conversion would therefore misplace them.
    t[0][1] = t[1][0] = col(4);
    t[0][2] = t[2][0] = col(5);
    t[1][2] = t[2][1] = col(6);
    return t;
}

} // namespace

void setsmallvaluestozero(tensor& a) {
    // Clears rounding residue left by rotations, so that components that cancel are exactly zero.
    // A NaN fails the comparison and stays visible.
    for (auto& row : a)
        for (double& v : row)
            if (std::abs(v) < 1e-15) v = 0.0;
}

tensor convertdistortion2straintensor(const tensor& D) {
    tensor e{};
    // Example: D[0][1] = 0.02 with D[1][0] = 0 gives 0.01 in both places.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            e[i][j] = (D[i][j] + D[j][i]) / 2;
    return e;
}

tensor get_strain_tensor_cxyz(int p, bool symmL, bool distortion) {
    if (symmL) {
        out::line("Error get_strain_tensor_cxyz: symmL should be .FALSE.  to give correct results for "
                  "arbitrary [hkl] growth directions.");
        stop();
    }
    // The order of the tests sets the precedence: imported data replace every model, then comes no
    // strain, then the models. Imported and stored strains ignore the distortion flag and return
    // the symmetric strain, as they hold no rotation.
    if (mod_import_data::import_strain_datal) return imported_strain(p);
    if (fc::no_strain_l) return tensor{};
    if (!control_numeric::newstrainroutinel) {
        if (fc::homogeneous_strain || fc::hydrostatic_strain)
            return homogeneous_strain_pseudomorph(p, distortion);
        if (fc::strain_minimization || fc::raw_strain_inl) return stored_strain(p);
        no_strain_of_model();
    }
    if (!strain_data::um.allocated()) {
        out::line("Error get_strain_tensor_cxyz: uM is not associated.");
        // The new routine's displacements come from the strain minimization
        // alone: the two items that meet here.
        out::line(" The displacements uM of 'new-strain-routine = yes' are those of the strain minimization;"
                  " strain-calculation = " +
                  fc::strain_calculation_model + " computes none. The two stand at:");
        for (const auto& [keyword, specifier] :
             {std::pair{"$numeric-control", "new-strain-routine"},
              std::pair{"$simulation-flow-control", "strain-calculation"}}) {
            std::string value;
            int line = -1;
            block_entries::count_given(keyword, block_entries::source::input_file, specifier, value, line);
            block_entries::place_lines(line, keyword, specifier, block_entries::labels::compact);
        }
        stop();
    }
    tensor strain{}, D{};
    // The displacement gradient is requested through the pointer only when the caller wants the
    // distortion; a null pointer asks for the strain alone.
    new_strain::extract_new_strain_for_halvard(p, 1, strain, distortion ? &D : nullptr);
    return distortion ? D : strain;
}

tensor get_displacement_tensor_cxyz(int p) {
    return get_strain_tensor_cxyz(p, false, true);
}

tensor get_strain_tensor_xyz(int p) {
    // The orientation belongs to the material, so the rotation is looked up for each point. This
    // accessor goes through the crystal-axis form in every case; getstraintensor_xyz is the one
    // that can choose the closed form in simulation axes.
    tensor t = rotations::rotate_tensor(rotations::rotate_crystal2sim(material_of(p)),
                                        get_strain_tensor_cxyz(p, false, false));
    setsmallvaluestozero(t);
    return t;
}

tensor get_displacement_tensor_xyz(int p) {
    tensor t = rotations::rotate_tensor(rotations::rotate_crystal2sim(material_of(p)),
                                        get_strain_tensor_cxyz(p, false, true));
    setsmallvaluestozero(t);
    return t;
}

tensor getdisplacementtensor_xyz(int p) {
    // The accessors named without an underscore between get and the quantity select the evaluation
    // by homogeneous_in_simulation_axes; the others do not look at that switch.
    if (fc::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes()) return homogeneous_distortion_xyz(p);
    return get_displacement_tensor_xyz(p);
}

tensor getdisplacementtensor_cxyz(int p) {
    if (fc::no_strain_l) return tensor{};
    // Here the simulation-axis result is primary and is turned back into crystal axes. The call
    // cannot loop, because in this mode the simulation-axis accessor goes straight to its closed
    // form.
    if (homogeneous_in_simulation_axes())
        return rotations::rotate_tensor(rotations::rotate_sim2crystal(material_of(p)),
                                        getdisplacementtensor_xyz(p));
    return get_displacement_tensor_cxyz(p);
}

tensor getstraintensor_xyz(int p) {
    // An imported strain stands in for every strain model, "no strain" included.
    if (mod_import_data::import_strain_datal) return get_strain_tensor_xyz(p);
    if (fc::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes()) {
        // The closed form delivers a distortion, so the strain has to be formed here; the other
        // paths below already return a strain.
        tensor e = convertdistortion2straintensor(getdisplacementtensor_xyz(p));
        for (auto& row : e)
            for (double& v : row)
                if (std::abs(v) < 1e-14) v = 0.0;
        return e;
    }
    return get_strain_tensor_xyz(p);
}

tensor getstraintensor_cxyz(int p) {
    if (mod_import_data::import_strain_datal) return imported_strain(p);
    if (fc::no_strain_l) return tensor{};
    if (homogeneous_in_simulation_axes())
        return rotations::rotate_tensor(rotations::rotate_sim2crystal(material_of(p)),
                                        getstraintensor_xyz(p));
    return get_strain_tensor_cxyz(p, false, false);
}

voigt::voigt_vector getstrain_voigtnotation_cxyz(int p) {
    voigt::voigt_vector v{};
    voigt::convert_tensor_to_voigt(getstraintensor_cxyz(p), v);
    return v;
}

tensor getstrain_on_phys_grid_cxyz(int i, int j, int k) {
    // Tested ahead of the indices, so a run with zero strain returns zero even for indices out of
    // range.
    if (strain_data::straintensorzerol) return tensor{};
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3) {
        out::line("Error GetStrain_on_phys_grid_cxyz: i_phys, jphys o k_phys out of range.");
        stop();
    }
    // A physical grid point touches 2, 4 or 8 octants in one, two or three dimensions; only that
    // many entries of points are filled and read.
    const int n = 1 << module_common_masks::domain_dimension;
    std::array<int, 8> points{};
    structure_functions::getmaterialgridnumofoctants(
        i, j, k, std::span<int>(points.data(), static_cast<std::size_t>(n)));
    // A calculated strain in 2D or 3D is read straight from eps_gridm, which must be allocated and
    // filled by then, as it is not checked here. In 1D, or without a strain calculation, each
    // point goes through the accessor.
    const bool table = strain_info::strain_calcl && module_common_masks::domain_dimension != 1;
    voigt::voigt_vector mean{};
    for (int o = 0; o < n; ++o) {
        const int p = points[static_cast<std::size_t>(o)];
        voigt::voigt_vector v{};
        if (table)
            for (int a = 1; a <= 6; ++a)
                at1(v, a) = strain_data::eps_gridm(a, p);
        else
            v = getstrain_voigtnotation_cxyz(p);
        for (std::size_t a = 0; a < 6; ++a)
            mean[a] += v[a];
    }
    // Each octant has equal weight whatever its size. In 2D, xx strains of 0.01, 0.01, 0 and 0
    // around an interface point give 0.005 there.
    for (double& x : mean)
        x *= 1.0 / n;
    tensor t{};
    voigt::convert_voigt_to_tensor(mean, t);
    return t;
}

} // namespace sq3::strain_access
