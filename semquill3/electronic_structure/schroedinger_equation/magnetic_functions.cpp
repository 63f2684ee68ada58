/*
 * Supplies the magnetic field to the Hamiltonian as a vector potential and as phase factors
 * between grid points, and counts the states of a Landau level. get_vectorpot_for_kp samples the
 * potential through vectorpot_on_physgrid and vectorpotential, averages it over links and cells,
 * and turns each average into a phase. Separately, outputdegeneracylandaulevel writes one row per
 * step from calcdegeneracylandaulevel. Strength and direction come from control_magnetic; the only
 * state kept here is the set of warnings already given.
 */
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/sweeps.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <string>

namespace sq3::magnetic_functions {

namespace {

// Without a leading "yes" in the switch the strength is zero, so the vector potential vanishes and
// the phases become 1.
double field_strength() {
    return control_magnetic::magnetic_field_onc.substr(0, 3) == "yes"
               ? control_magnetic::magnetic_field_strength
               : 0.0;
}

// Gives exp(-i argument), of modulus 1. Opposite arguments give conjugate values, so the two
// directions of one link, which share its spacing and mean potential, get conjugate phases, as a
// Hermitian matrix needs.
std::complex<double> phase(double argument) {
    return std::polar(1.0, -argument);
}

// The paths whose warning the run has given.
std::set<std::string, std::less<>>& warned_paths() {
    static std::set<std::string, std::less<>> paths;
    return paths;
}

// The registered action empties the set, after which a path can warn again.
const run_state::registrar registered{[] { warned_paths().clear(); }};

} // namespace

void warn_field_not_entered(std::string_view routine, std::string_view states) {
    if (!magnetic_field::magneticl || control_magnetic::magnetic_field_strength == 0.0) return;
    // The key is the text of the states, not the routine: two routines that pass the same states
    // produce one warning between them.
    if (!warned_paths().emplace(states).second) return;
    const int line = control_magnetic::magnetic_field_strength_line;
    const std::string place = line > 0 ? out::sformat("(A,I0,A,A)", {"$magnetic-field, line ", line, " of ",
                                                                     block_entries::input_file()})
                                       : std::string("$magnetic-field");
    out::write("(1X,A,A,A,A,A,A,A)",
               {"Warning ", routine, ": the magnetic field ('magnetic-field-strength', ", place,
                ") does not enter ", states, ": they are the states without the field."});
}

std::array<double, 3> calculatebxbybz(double strength, const std::array<int, 3>& d) {
    // Tested before the norm, so a direction of (0,0,0) is accepted as long as there is no field.
    // Otherwise the integers set the direction only: strength 10 along (3,4,0) has norm 5 and
    // gives (6,8,0).
    if (strength == 0) return {0, 0, 0};
    const double norm = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
    if (norm == 0) {
        out::write("(A,3I2)", {" magnetic-field-direction = ", d[0], d[1], d[2]});
        out::line(" Error CalculateBxByBz: norm is zero.");
        // The direction of the input, named where it stands.
        if (d == control_magnetic::magnetic_field_directionv &&
            control_magnetic::magnetic_field_direction_line > 0)
            block_entries::place_lines(control_magnetic::magnetic_field_direction_line, "$magnetic-field",
                                       "magnetic-field-direction", block_entries::labels::compact);
        stop();
    }
    return {strength * d[0] / norm, strength * d[1] / norm, strength * d[2] / norm};
}

// Symmetric gauge, A = (B x r) / 2, whose curl is the uniform field B. In 2D the field is taken
// along z and the input direction is not read: B = 2 at x = 1, y = 3 gives (-3, 1, 0).
std::array<double, 3> vectorpotential(double x, double y, double z) {
    const double B = field_strength();
    switch (module_common_masks::domain_dimension) {
    case 1:
        stop("Error vectorpotential: 1D not possible.");
    case 2:
        return {-y * B / 2, x * B / 2, 0};
    case 3: {
        const auto b = calculatebxbybz(B, control_magnetic::magnetic_field_directionv);
        return {(z * b[1] - y * b[2]) / 2, (x * b[2] - z * b[0]) / 2, (y * b[0] - x * b[1]) / 2};
    }
    default:
        stop("Error vectorpotential: domain_dimension ill-defined.");
    }
}

std::array<double, 3> vectorpot_on_physgrid(int i, int j, int k) {
    namespace g = gitter;
    // Grid indices count from 1, and k is checked in 2D as well, which is why get_vectorpot_for_kp
    // sets it to 1 there.
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3)
        stop("Error vectorpot_on_physgrid: indices out of range.");
    return vectorpotential(g::xgridv(i), g::ygridv(j), g::zgridv(k));
}

peierls_phases get_vectorpot_for_kp(int i, int j, int k) {
    namespace g = gitter;
    const int dim = module_common_masks::domain_dimension;
    const double ce =
        std::abs(mod_physical_constants::electron_charge) / mod_physical_constants::reduced_planck_constant;
    if (dim < 3) k = 1;
    // Neighbours are clamped to the grid. At i = 1, il is 1 too: the lower link then averages the
    // point with itself and takes the spacing h_1v(1), so its phase is still defined. At i = n_1
    // the upper link likewise falls back on the last spacing, h_1v(n_1 - 1).
    const int il = std::max(i - 1, 1), iu = std::min(i + 1, g::n_1);
    const int jl = std::max(j - 1, 1), ju = std::min(j + 1, g::n_2);
    const int kl = dim == 3 ? std::max(k - 1, 1) : 1, ku = dim == 3 ? std::min(k + 1, g::n_3) : 1;
    const auto A = [](int a, int b, int c) { return vectorpot_on_physgrid(a, b, c); };
    const auto mean2 = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    };
    const auto mean4 = [](const std::array<double, 3>& a, const std::array<double, 3>& b,
                          const std::array<double, 3>& c, const std::array<double, 3>& d) {
        std::array<double, 3> r{};
        for (std::size_t n = 0; n < 3; ++n)
            r[n] = (a[n] + b[n] + c[n] + d[n]) / 4;
        return r;
    };
    peierls_phases r;
    const auto a0 = A(i, j, k);
    const auto axm = A(il, j, k), axp = A(iu, j, k), aym = A(i, jl, k), ayp = A(i, ju, k);
    const double hx1 = g::h_1v(il), hx2 = g::h_1v(std::min(i, g::n_1 - 1));
    const double hy1 = g::h_2v(jl), hy2 = g::h_2v(std::min(j, g::n_2 - 1));
    // Link slots run 0 to 5 as -z, -y, -x, +x, +y, +z. Each phase uses the potential's component
    // along its link, with a negative step towards the lower neighbour. Slots 0 and 5 are filled
    // in 3D only.
    r.link_potential[2] = mean2(a0, axm);
    r.link_potential[3] = mean2(a0, axp);
    r.link_potential[1] = mean2(a0, aym);
    r.link_potential[4] = mean2(a0, ayp);
    r.link_phase[2] = phase(-hx1 * r.link_potential[2][0] * ce);
    r.link_phase[3] = phase(hx2 * r.link_potential[3][0] * ce);
    r.link_phase[1] = phase(-hy1 * r.link_potential[1][1] * ce);
    r.link_phase[4] = phase(hy2 * r.link_potential[4][1] * ce);
    // Cells of the x-y plane around the point, in diagonal order.
    const std::array<std::array<int, 2>, 4> xy{{{il, jl}, {iu, jl}, {il, ju}, {iu, ju}}};
    // Comparing with il and jl tells the lower side from the upper, which needs more than one
    // point along each axis. The mean of the four corners stands for the potential along the
    // diagonal, so the argument is ce (dx Ax + dy Ay).
    for (const auto& c : xy) {
        const auto& ax = c[0] == il ? axm : axp;
        const auto& ay = c[1] == jl ? aym : ayp;
        const auto cell = mean4(a0, ax, ay, A(c[0], c[1], k));
        const double dx = c[0] == il ? -hx1 : hx2, dy = c[1] == jl ? -hy1 : hy2;
        r.cell_potential.push_back(cell);
        r.diagonal_phase.push_back(phase(ce * (dx * cell[0] + dy * cell[1])));
    }
    if (dim == 3) {
        const auto azm = A(i, j, kl), azp = A(i, j, ku);
        const double hz1 = g::h_3v(kl), hz2 = g::h_3v(std::min(k, g::n_3 - 1));
        r.link_potential[0] = mean2(a0, azm);
        r.link_potential[5] = mean2(a0, azp);
        r.link_phase[0] = phase(-hz1 * r.link_potential[0][2] * ce);
        r.link_phase[5] = phase(hz2 * r.link_potential[5][2] * ce);
        // The entries are appended after the four of the x-y plane, in the same order with the
        // first axis fastest: x-z takes positions 4 to 7, y-z 8 to 11. A reader finds a diagonal
        // by position alone, so the loop order must stay.
        for (int plane = 0; plane < 2; ++plane) // x-z, then y-z
            for (int zs = 0; zs < 2; ++zs)
                for (int s = 0; s < 2; ++s) {
                    const int kk = zs == 0 ? kl : ku;
                    const auto& az = zs == 0 ? azm : azp;
                    const double dz = zs == 0 ? -hz1 : hz2;
                    std::array<double, 3> cell{};
                    double arg = 0;
                    if (plane == 0) {
                        const int ii = s == 0 ? il : iu;
                        cell = mean4(a0, s == 0 ? axm : axp, az, A(ii, j, kk));
                        arg = (s == 0 ? -hx1 : hx2) * cell[0] + dz * cell[2];
                    } else {
                        const int jj = s == 0 ? jl : ju;
                        cell = mean4(a0, s == 0 ? aym : ayp, az, A(i, jj, kk));
                        arg = (s == 0 ? -hy1 : hy2) * cell[1] + dz * cell[2];
                    }
                    r.cell_potential.push_back(cell);
                    r.diagonal_phase.push_back(phase(ce * arg));
                }
    }
    return r;
}

int calcdegeneracylandaulevel() {
    const double flux =
        mod_physical_constants::planck_constant / std::abs(mod_physical_constants::electron_charge);
    const auto& d = control_magnetic::magnetic_field_directionv;
    const double l0 = mod_input_scaling::l0;
    int degeneracy = 0;
    for (int q = 1; q <= gitter::num_qr_regions; ++q) {
        const auto box = quantumregionsetup::getquregionboundaries(q);
        const double L[3] = {box[1] - box[0], box[3] - box[2], box[5] - box[4]};
        out::write("(A,F20.6,A)", {" Length of quantum cluster along x direction = ", L[0] / l0, " [nm]"});
        out::write("(A,F20.6,A)", {" Length of quantum cluster along y direction = ", L[1] / l0, " [nm]"});
        out::write("(A,F20.6,A)", {" Length of quantum cluster along z direction = ", L[2] / l0, " [nm]"});
        out::line(" CHECK if this is correct!");
        const double face[3] = {L[1] * L[2], L[0] * L[2], L[0] * L[1]}; // normal to x, y, z
        const int nonzero = (d[0] != 0) + (d[1] != 0) + (d[2] != 0);
        double area = 0;
        if (nonzero == 1) {
            // With one nonzero component the field is normal to one face, whatever its sign or
            // size.
            area = face[d[0] != 0 ? 0 : d[1] != 0 ? 1 : 2];
        } else {
            out::print({"Warning CalcDegeneracyLandauLevel: Subroutine has to be "});
            out::print({"generalized for arbitrary magnetic field orientation"});
            out::print({"to produce meaningful result!"});
            // The area the cluster's box shows in the plane normal to the field.
            const double norm = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
            // A 10 nm cube with direction (1,1,0) shows (100 + 100) / sqrt(2), about 141 nm^2. A
            // zero direction leaves the area, and so the count, at zero.
            if (norm > 0)
                area = (face[0] * std::abs(double(d[0])) + face[1] * std::abs(double(d[1])) +
                        face[2] * std::abs(double(d[2]))) /
                       norm;
        }
        // The count is the flux through the cluster in flux quanta, 2.4 per nm^2
        // at 1e4 T. It and twice it, the count with spin, are integers: a field
        // whose count with spin does not fit one stops, naming the field's line
        // (from about 4e10 T on a face of 10 nm x 10 nm).
        const double count = std::abs(area * control_magnetic::magnetic_field_strength / flux);
        // Written as a negated comparison so that a NaN stops here too. Passing it makes the cast
        // below and the doubling in outputdegeneracylandaulevel fit an int.
        if (!(2 * count < 2147483647.0)) {
            out::print({"Error CalcDegeneracyLandauLevel: each Landau level of quantum cluster", q, "holds",
                        count, "states, twice that with spin, more than an integer counts."});
            out::print({"The count is the flux of magnetic-field-strength =",
                        control_magnetic::magnetic_field_strength,
                        "[T] through the cluster in flux quanta h/|e|."});
            control_magnetic::place_field_lines(true);
            stop();
        }
        // The fraction is cut off: 10 T through 100 nm x 100 nm is about 24.2 flux quanta, so 24
        // states, 48 with spin. Each cluster overwrites the value, so the last one's is returned,
        // or 0 when there are no clusters.
        degeneracy = static_cast<int>(count);
        if (q < gitter::num_qr_regions)
            out::print({"Warning CalcDegeneracyLandauLevel: If num_qc > 0, code needs to be checked."});
    }
    return degeneracy;
}

void outputdegeneracylandaulevel(int step) {
    const bool sweep = sweeps::anysweepactivel();
    // During a sweep a zero field still gets its row, so the table has no gap at that step.
    if (!sweep && control_magnetic::magnetic_field_strength == 0) return;
    const std::string dir(fortran_text::trim(control_output::sg_directory_out));
    const std::string file = dir + "LandauLevels" + dimension::dimensionc + ".dat";
    double value = control_magnetic::magnetic_field_strength;
    if (sweep) {
        std::string kind;
        int steps = 0;
        bool any = false;
        // In a sweep the first column holds the value set here in place of the field strength.
        sweeps::getsweepinfo(kind, value, steps, any);
    }
    // Step 0 empties the file and writes the header, later steps append; step 0 must therefore
    // come first or it wipes the rows before it.
    result_stream f(file, step == 0 ? std::ios::trunc : std::ios::app);
    if (!f) stop("Error OutputDegeneracyLandauLevel: Unable to open the file: " + file);
    if (step == 0) f << "SweepVariable  DegeneracyOfLandauLevel  DegeneracyOfLandauLevelInclSpin\n";
    const int g = calcdegeneracylandaulevel();
    out::print({"Degeneracy of each Landau level = ", g, " (without   spin)"});
    out::print({"Degeneracy of each Landau level = ", 2 * g, " (including spin)"});
    f << fortran_format::free_format({value, g, 2 * g}) << '\n';
}

} // namespace sq3::magnetic_functions
