/*
 * Computes the transverse modes of a lead, the lowest eigenpairs of a Schroedinger equation on its
 * contact points, and writes them to files. For a contact along a grid line, setpotentialforlead
 * first cuts the potential out of the device grid. calc_lead_modes then reads the lead's
 * potential, picks a solver by dimension and by the calculate-lead-modes option, and hands the
 * result to writeleadmodes. Modes are kept as (mode, point), the transpose of what the
 * eigensolvers return. Sizes or options that do not fit end the run through stop.
 */
#include "CBR/lead_modes.hpp"

#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/grid_conversion.hpp"
#include "CBR/lead_dispersion.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/getcontrols.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/sg_state_output.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::mod_lead_modes {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace ff = fortran_format;
namespace zp = zero_padded_integer;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The lowest m pairs of the eigen-decomposition z (n x n, column k the
// vector of eigenvalue k, ascending) into the caller's arrays.
void lowest(int n, int m, const std::vector<double>& w, const std::vector<double>& z,
            std::span<double> energies, array2<double>& modes) {
    // z has one vector per column while modes has the mode first, so the copy transposes: with n =
    // 3, mode 2 at point 1 is z[3]. The sign of each vector stays as the solver left it.
    for (int k = 1; k <= m; ++k) {
        at1(energies, k) = w[u(k - 1)];
        for (int i = 1; i <= n; ++i)
            modes(k, i) = z[u((k - 1) * n + (i - 1))];
    }
}

void check_room(std::string_view routine, int n, int m, std::span<const double> energies,
                const array2<double>& modes) {
    // Larger arrays are accepted, and what lies beyond m modes and n points keeps its old content.
    // The test has to precede the copy of the results, which checks no sizes itself.
    if (static_cast<int>(energies.size()) < m || modes.extent(1) < m || modes.extent(2) < n)
        stop("Error " + std::string(routine) + ": The arrays for the lead modes hold fewer than " +
             std::to_string(m) + " modes of " + std::to_string(n) + " contact points.");
}

// The (" ", Ew.d) layout of the files: a blank, then the number.
std::string blank_then(const std::string& number) {
    std::string s(1, ' ');
    s += number;
    return s;
}

std::string three(int i) {
    return zp::int_to_char999(i);
}

} // namespace

// Pads a copy with blanks to exactly 30 characters and cuts a longer value there; the stored
// option is unchanged.
std::string option30() {
    std::string v = cc::cbr_leadmodesc;
    v.resize(30, ' ');
    return v;
}

// Gives the two point counts across the propagation direction, the faster running index first:
// points (20, 10, 5) with direction 2 give (20, 5). The 2D solver and the file writer both rely on
// this order, and the product has to equal the lead's number of contact points.
std::pair<int, int> cross_section_sides(const cm::cbr_lead& l) {
    const auto& p = l.lead_points_xyzv;
    switch (l.propagation_direction) {
    case 1:
        return {p[1], p[2]};
    case 2:
        return {p[0], p[2]};
    default:
        return {p[0], p[1]};
    }
}

// Builds the three-point finite-difference Hamiltonian, V + 2t on the diagonal and -t between
// neighbours. The end points keep the full 2t although one neighbour is absent, which means a wave
// function that vanishes one spacing outside the lead. For n = 2 and V = 0 the levels are t and
// 3t. Only the first spacing and the first mass are read, so both count as uniform along the lead.
void setuphamiltonian(int n, int m, std::span<const double> dxv, std::span<const double> potentialenergyv,
                      std::span<const double> massv, std::span<double> energies, array2<double>& modes) {
    if (dxv.empty() || massv.empty())
        stop("Error SetupHamiltonian: No grid spacing or effective mass given for the lead.");
    if (n < m) {
        out::print({"Error SetupHamiltonian: N < num_ev"});
        out::print({"N = ", n});
        out::print({"num_ev = ", m});
        stop();
    }
    check_room("SetupHamiltonian", n, m, energies, modes);
    const double t = mod_leaddispersion::get_t0(massv[0], dxv[0]);
    // A single point has no off-diagonal element; the minimum length of 1 still gives LAPACK a
    // valid pointer.
    std::vector<double> d(u(n)), e(u(std::max(n - 1, 1)), -t), z(u(n) * u(n));
    for (int i = 1; i <= n; ++i)
        d[u(i - 1)] = at1(potentialenergyv, i) + 2.0 * t;
    // dstev overwrites d with the ascending eigenvalues and destroys e, which is why d is handed
    // to lowest as the energies. Each vector comes out with a sum of squares of 1, with no grid
    // spacing in the norm.
    const lapack_int info = LAPACKE_dstev(LAPACK_COL_MAJOR, 'V', n, d.data(), e.data(), z.data(), n);
    if (info != 0) {
        out::print({"Error SetupHamiltonian: INFO /= 0, INFO = ", static_cast<int>(info)});
        stop();
    }
    lowest(n, m, d, z, energies, modes);
}

// Five-point counterpart of setuphamiltonian for n_i x n_j points, with the wave function
// vanishing one spacing outside all four sides. The band solver computes all n vectors, so z takes
// n * n doubles, 50 MB for 50 x 50 points, however small m is.
void setuphamiltonian2d(int n_i, int n_j, int max_contact_size, int m,
                        std::span<const double> potentialenergyv, double t, std::span<double> energies,
                        array2<double>& modes) {
    const int n = n_i * n_j;
    if (n != max_contact_size) {
        out::print({"Error SetupHamiltonian2D: N /= max_contact_size"});
        out::print({"N_i = ", n_i, ", N_j = ", n_j});
        out::print({"N = N_i * N_j = ", n});
        out::print({"max_contact_size = ", max_contact_size});
        stop();
    }
    if (n < m) {
        out::print({"Error SetupHamiltonian2D: N < num_ev"});
        out::print({"N_i = ", n_i, ", N_j = ", n_j});
        out::print({"N = N_i * N_j = ", n});
        out::print({"num_ev = ", m});
        stop();
    }
    check_room("SetupHamiltonian2D", n, m, energies, modes);
    // Upper band storage: element (r, c), r <= c <= r + KD, sits at row
    // KD + 1 + r - c of column c.
    const int kd = n_i, ld = kd + 1;
    std::vector<double> ab(u(ld) * u(n), 0.0), w(u(n)), z(u(n) * u(n));
    // Valid for r <= c <= r + kd only. With n_i = 3, ld is 4 and the elements (2,2), (2,3) and
    // (2,5) of row 2 land in ab[7], ab[10] and ab[16].
    const auto at = [&](int r, int c) -> double& { return ab[u((c - 1) * ld + (kd + r - c))]; };
    for (int j = 1; j <= n_j; ++j)
        for (int i = 1; i <= n_i; ++i) {
            int k = 0;
            grid_conversion::xy_to_i(i, j, n_i, k);
            at(k, k) = 4.0 * t + at1(potentialenergyv, k);
            // The edge test matters because the last point of one row and the first of the next
            // are consecutive in k, 3 and 4 for n_i = 3, yet are not neighbours in space. The
            // mirrored elements are left out since dsbev is told to read the upper triangle.
            if (i < n_i) at(k, k + 1) = -t;
            if (j < n_j) at(k, k + n_i) = -t;
        }
    const lapack_int info =
        LAPACKE_dsbev(LAPACK_COL_MAJOR, 'V', 'U', n, kd, ab.data(), ld, w.data(), z.data(), n);
    if (info != 0) {
        out::print({"Error SetupHamiltonian2D: INFO /= 0, INFO = ", static_cast<int>(info)});
        stop();
    }
    lowest(n, m, w, z, energies, modes);
}

// The length of v decides how many points are copied, so it must not exceed the length of the
// lead's potential column.
void getpotentialforlead(int lead, int s, std::span<double> v) {
    const auto& p = cm::lead(lead).lead_potentialm;
    for (int i = 1; i <= static_cast<int>(v.size()); ++i)
        at1(v, i) = p(i, s);
}

void setpotentialforlead(int lead, const array2<double>& pot) {
    auto& l = cm::lead(lead);
    const auto& edge = leads_cbr::low_contact_edge;
    int i = edge(lead, 2), j = edge(lead, 3);
    const int c = edge(lead, 1);
    if (c != 0 && c != 1)
        stop("Error SetPotentialForLead: Wrong number in low_contact_edge(lead,1): Must be either 0 or 1.");
    // Steps one grid index per contact point, along x for 0 and along y for 1. From (1, 5) with
    // edge value 1 and three points it reads pot(1,5), pot(1,6) and pot(1,7). Only column 1 of
    // lead_potentialm is written.
    for (int m = 1; m <= l.num_contact_points; ++m) {
        l.lead_potentialm(m, 1) = pot(i, j);
        if (c == 0)
            ++i;
        else
            ++j;
    }
}

// Contact points, spacing, mass and the potential column s of the lead must be set beforehand,
// since all of them are read here. The results go to energies and modes and, as the last step, to
// the output files.
void calc_lead_modes(int dim, int lead, int s, int m, std::span<double> energies, array2<double>& modes) {
    if (dim != 1 && dim != 2) {
        out::print({"Error Calc_lead_modes: dim = ", dim, " (must be 1 or 2)"});
        stop();
    }
    out::line(dim == 1 ? "Calculating lead modes (1D Schroedinger equation)..."
                       : "Calculating lead modes (2D Schroedinger equation)...");
    magnetic_functions::warn_field_not_entered(
        "Calc_lead_modes",
        "the lead modes of the contact block reduction, whose lead Hamiltonian takes no Peierls phases");
    // Takes effect in the CBR-quantum-cluster branch; the simple Hamiltonians call fixed LAPACK
    // routines.
    const std::string solver = getcontrols::get1bandeigenvaluesolver(dim);
    const auto& l = cm::lead(lead);
    const int n = l.num_contact_points;
    // One spacing and one mass per interval; a cross-section of a single
    // point has no interval and takes the lead's own values, so that its one
    // mode lies at V + 2t.
    const int intervals = std::max(n - 1, 1);
    std::vector<double> potentialenergyv(u(n)), dxv(u(intervals), l.contact_spacing * 1e10),
        massv(u(intervals), l.effective_massv(s));
    getpotentialforlead(lead, s, potentialenergyv);

    out::write("(A,I1,A,A)", {" CBR: Setup ", dim, "D lead Hamiltonian. calculate-lead-modes = ",
                              fortran_text::trim(cc::cbr_leadmodesc)});
    out::write("(A,A)", {"      A simple lead Hamiltonian is used assuming a constant effective mass and",
                         " a constant grid spacing."});
    out::write("(A,A)", {"      A grid point dependent potential energy at the contact grid points",
                         " is taken into account."});
    if (dim == 1) {
        if (cc::cbr_leadmodesc == "CBR-lead-Hamiltonian") {
            setuphamiltonian(n, m, dxv, potentialenergyv, massv, energies, modes);
        } else if (cc::cbr_leadmodesc == "CBR-quantum-cluster") {
            // The simple solvers check the room themselves; in this branch the results are copied
            // right here, so the check is needed here too.
            check_room("Calc_lead_modes", n, m, energies, modes);
            // sg_1d receives the magnitudes of the masses, whereas setuphamiltonian takes them
            // signed, so that a negative mass there makes t negative.
            std::vector<double> absmass(massv.size()), eigenvalues(u(std::max(m, 1)));
            std::transform(massv.begin(), massv.end(), absmass.begin(), [](double x) { return std::abs(x); });
            farray<std::complex<double>, 2> lead_modes_complexm({n, std::max(m, 1)});
            const bool complexl = fortran_text::trim(solver) == "LAPACK-ZHEEVX";
            mod_sg_1d::sg_1d(1, n, dxv, potentialenergyv, absmass, m, "dir", cc::cbr_chargec, 0.0, complexl,
                             solver, system_specific_module::debuglevel > 1, eigenvalues,
                             lead_modes_complexm);
            // The solver's array is (point, mode) and complex; the indices are swapped and the
            // real part is kept because modes is real.
            for (int k = 1; k <= m; ++k) {
                at1(energies, k) = at1(eigenvalues, k);
                for (int c = 1; c <= n; ++c)
                    modes(k, c) = lead_modes_complexm(c, k).real();
            }
            out::line("Check normalization of lead eigenfunctions used within CBR algorithm.");
        } else {
            out::print({"Error Calc_lead_modes: CBR_LeadModesC ill-defined. CBR_LeadModesC = ", option30()});
            out::print({"It seems that this case does not make sense here."});
            stop();
        }
    } else {
        if (cc::cbr_leadmodesc == "CBR-lead-Hamiltonian") {
            out::write("(A,A)", {" CHECK: It should be checked if the grid point dependent potential energy",
                                 " is treated correctly for a 3D CBR calculation."});
            const double t = mod_leaddispersion::get_t0(massv[0], dxv[0]);
            const auto [n_i, n_j] = cross_section_sides(l);
            setuphamiltonian2d(n_i, n_j, n, m, potentialenergyv, t, energies, modes);
        } else {
            out::print({"Error Calc_lead_modes: CBR_LeadModesC ill-defined. CBR_LeadModesC = ", option30()});
            out::print({"It seems that this case is not implemented yet."});
            stop();
        }
    }
    const std::vector<std::string> words(u(dim), "dir");
    mod_calculate_kp_eigenvalues::printeigenvaluestoscreen(words, m, energies);
    out::line("Note: Lead eigenvalues and lead modes have been calculated");
    out::line("      assuming simple Hamiltonian (constant grid spacing).");
    writeleadmodes(dim, s, lead, m, control_output::sg_complex_wavefunctions_outl, energies, modes);
}

void write_avs2d(int nx, int ny, std::span<const double> data, std::string_view name, std::string_view path,
                 std::string_view directory) {
    const auto files = out_avs::get_filenames(path, directory);
    const std::string base(field_text::trim(path));
    out_avs::writeavsfile_fld(files.fld, base, name, false, "------", 2, 1, nx, ny, 1);
    const auto value = [](double v) { return blank_then(ff::format_e(v, 14, 6)); };
    // x runs fastest, the same point order as in setuphamiltonian2d, so lead data can be passed as
    // it is. data has to hold nx * ny values.
    field_text::text_file dat(files.dat, "write_avs2D");
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            dat.line(value(at1(data, i + (j - 1) * nx)));
    dat.close();
    field_text::text_file coord(files.coord, "write_avs2D");
    // The coordinates are point numbers from 0, not lengths: first the nx values, then the ny
    // values. For nx = 3 and ny = 2 the file holds 0, 1, 2, 0, 1.
    for (int i = 0; i < nx; ++i)
        coord.line(value(i));
    for (int j = 0; j < ny; ++j)
        coord.line(value(j));
    coord.close();
}

// File names are appended to the directory without a separator, so cc::cbr_directoryc has to bring
// its own. The energies go out unscaled.
void writeleadmodes(int d, int s, int lead, int m, bool complex_out, std::span<const double> energies,
                    const array2<double>& modes) {
    const auto& l = cm::lead(lead);
    const int n = l.num_contact_points;
    const std::string dir = cc::cbr_directoryc;
    const std::string tail = "Dmodes_lead" + three(lead) + "_sg" + three(s);
    out_routines::writeeigenvaluestofile(dir + "ev_" + std::to_string(d) + tail + ".dat", 1, m, energies);
    const std::string base = std::to_string(d) + tail + "_";
    // A working copy, because the scaling below must not reach the modes that calc_lead_modes
    // returns to its caller. The extents are at least 1 even when there is no mode to write.
    array2<double> psim({std::max(m, 1), std::max(n, 1)});
    for (int k = 1; k <= m; ++k)
        for (int c = 1; c <= n; ++c)
            psim(k, c) = modes(k, c);

    if (d == 1) {
        // Squares grow tenfold by this: a stored value of 0.1 appears as 0.1 in psi_squared.dat,
        // not as 0.01.
        const double scale = std::sqrt(10.0);
        for (auto& v : psim)
            v *= scale;
        const auto e14 = [](double v) { return blank_then(ff::format_e(v, 14, 6)); };
        const auto en22 = [](double v) { return blank_then(ff::format_en(v, 22, 12)); };
        struct column_file {
            const char* suffix;
            bool written;
            bool wide; // EN22.12 instead of E14.6
            int kind;  // 0 psi^2 + E, 1 psi^2, 2 psi + E, 3 psi, 4 E, 5 potential
        };
        // complex_out switches on the two files of psi itself; the other four are written in any
        // case. kind selects the case in the switch below, so a new entry needs a case of its own,
        // or it would print the potential through the default.
        const column_file kinds[] = {
            {"psi_squared_shift.dat", true, false, 0}, {"psi_squared.dat", true, false, 1},
            {"psi_shift.dat", complex_out, true, 2},   {"psi.dat", complex_out, false, 3},
            {"eigenvalues.dat", true, true, 4},        {"PotentialEnergy1D.dat", true, false, 5}};
        const double l0 = mod_input_scaling::l0;
        for (const auto& f : kinds) {
            if (!f.written) continue;
            field_text::text_file file(dir + base + f.suffix, "WriteLeadModes");
            const auto put = [&](double v) { file.put(f.wide ? en22(v) : e14(v)); };
            for (int c = 1; c <= n; ++c) {
                put((c - 1) * l.contact_spacing / l0);
                // After the position each line has one column per mode, also where the value does
                // not depend on the mode: with m = 2 the potential file has x, V, V. In the
                // shifted files each curve sits on its level, so psi * psi = 0.1 with e = 0.05
                // prints 0.15.
                for (int k = 1; k <= m; ++k) {
                    const double psi = psim(k, c), e = at1(energies, k);
                    switch (f.kind) {
                    case 0:
                        put(psi * psi + e);
                        break;
                    case 1:
                        put(psi * psi);
                        break;
                    case 2:
                        put(psi + e);
                        break;
                    case 3:
                        put(psi);
                        break;
                    case 4:
                        put(e);
                        break;
                    default:
                        put(l.lead_potentialm(c, s));
                    }
                }
                file.end_line();
            }
            file.close();
        }
    } else if (d == 2) {
        // Squares therefore grow by 100 here, against 10 in the 1D files.
        for (auto& v : psim)
            v *= 10.0;
        const auto [n_i, n_j] = cross_section_sides(l);
        // One buffer serves all modes and then the potential; write_avs2d closes its data file
        // before the buffer is filled again.
        std::vector<double> field(u(n));
        for (int k = 1; k <= m; ++k) {
            const std::string ev = "_ev" + three(k);
            if (complex_out) {
                for (int c = 1; c <= n; ++c)
                    field[u(c - 1)] = psim(k, c);
                write_avs2d(n_i, n_j, field, base + "psi" + ev, base + "psi" + ev, dir);
            }
            for (int c = 1; c <= n; ++c)
                field[u(c - 1)] = psim(k, c) * psim(k, c);
            write_avs2d(n_i, n_j, field, base + "psi_squared" + ev, base + "psi_squared" + ev, dir);
        }
        for (int c = 1; c <= n; ++c)
            field[u(c - 1)] = l.lead_potentialm(c, s);
        write_avs2d(n_i, n_j, field, "PotentialEnergy2D", "PotentialEnergy2D", dir);
    } else {
        out::print({"Error WriteLeadModes: dim = ", d, " (must be 1 or 2)"});
        stop();
    }
}

} // namespace sq3::mod_lead_modes
