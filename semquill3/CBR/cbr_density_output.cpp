/*
 * Turns the lead-resolved local density of states of one CBR equation into carrier density, DOS
 * files and new quasi-Fermi levels. The density path weights the LDOS with a transverse occupation
 * and the energy step, sums over energies and leads, stores the result in cbr_densityv, writes it
 * and ends in the Fermi level extraction. The LDOS path is independent of it and works on the same
 * lead arrays with a spin factor but no occupation. Both need the energy grid, its steps and the
 * LDOS and DOS arrays of the leads to be filled beforehand.
 */
#include "CBR/cbr_density_output.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "profiles/fermi_levels.hpp"
#include "profiles/state_fields.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_cbr_routine {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace zp = zero_padded_integer;

int dimension_of_domain() {
    return module_common_masks::domain_dimension;
}

std::string directory() {
    return std::string(fortran_text::trim(cc::cbr_directoryc));
}

// stem + dimension tag + "_sg" + equation [+ "_Lead" + lead] [+ "_ind" + step].
std::string output_name(std::string_view stem, int i_sg, std::optional<int> lead, std::optional<int> step) {
    // For example, stem "density" in 1D with equation 2, lead 1 and step 3 gives
    // "density1D_sg002_Lead01_ind003". Leaving out the lead marks the sum over leads, and leaving
    // out the step drops the last part.
    std::string name = std::string(stem) + std::string(fortran_text::trim(dimension::dimensionc)) + "_sg" +
                       zp::int_to_char999(i_sg);
    if (lead) name += "_Lead" + zp::int_to_char99(*lead);
    if (step) name += "_ind" + zp::int_to_char999(*step);
    return name;
}

// The first coordinate (nm) of every point of the main region.
std::vector<double> x_coordinates() {
    array2<double> xyz;
    structure_functions::getquantumgridcoordinates(cc::main_qr_num, xyz);
    std::vector<double> x(static_cast<std::size_t>(xyz.extent(2)));
    for (int p = 1; p <= xyz.extent(2); ++p)
        at1(x, p) = xyz(1, p);
    return x;
}

// A field over x and the energies (1D) as AVS/Express field and column file.
void write_x_energy_map(std::span<const double> x, const double* values, std::string_view name) {
    // The values are taken as one contiguous block with the position running fastest, so a caller
    // may pass the address of the first element of a (point, energy) slice.
    const matrix_view<const double> v(values, static_cast<int>(x.size()), cc::num_energy_gridpoints);
    const std::string dir = directory();
    out_avs::write2dmatrixavs_r(x, cm::energygridv.flat(), v, name, name, dir);
    out_avs::write2dmatrix_ijk(x, cm::energygridv.flat(), v, name, name, dir);
}

// The LDOS slice of one point set over energy x point, mapped onto the
// physical grid and written as a field over x, y and the energies (2D).
void write_ldos_field_2d(const array2<double>& slice, std::string_view name) {
    const int ne = cc::num_energy_gridpoints, n = cm::devicegridpoints;
    const int n1 = gitter::n_1, n2 = gitter::n_2, n3 = gitter::n_3;
    // The mapping keeps the energy as leading index and spreads the point index over the three
    // grid directions. The complex arrays fill the remaining arguments, and dummym is not read
    // afterwards.
    array4<double> mapped({ne, n1, n2, n3});
    array3<std::complex<double>> dummym({n1, n2, n3});
    const std::vector<std::complex<double>> dummy_cmplxv(static_cast<std::size_t>(n));
    out_routines::mappsionphysgridforoutput(cc::main_qr_num, 1.0, 0.0, slice, dummy_cmplxv, false, mapped,
                                            dummym);
    // The writer wants x, y, energy, so the energy moves from first to last place; the third grid
    // index stays at 1 because the device is 2D.
    array3<double> field({n1, n2, ne});
    for (int e = 1; e <= ne; ++e)
        for (int j = 1; j <= n2; ++j)
            for (int i = 1; i <= n1; ++i)
                field(i, j, e) = mapped(e, i, j, 1);
    out_avs::writematrixavs_r(gitter::xgridv_nm.flat(), gitter::ygridv_nm.flat(), cm::energygridv.flat(),
                              field, name, name, directory());
}

} // namespace

// Expects densitym as (point, lead) and energyresolveddensitym as (point, energy, lead), both with
// leads + 1 entries in the lead index; the last entry holds the sum over leads. Results are in
// m^-3, and the integrated density is printed as a side effect.
void sg_density_cbr(int i_sg, array2<double>& densitym, array3<double>& energyresolveddensitym) {
    densitym.fill(0.0);
    energyresolveddensitym.fill(0.0);
    const auto [num_sg, deg] = allocate_cbr_mod::getschroedingerinfo(i_sg);
    const int n = cm::devicegridpoints, ne = cc::num_energy_gridpoints, leads = cc::num_leads;
    // The transverse occupation depends on energy, lead and mass only: it is
    // tabulated once per mass and reused for every point of that mass.
    array2<double> factor({std::max(ne, 1), std::max(leads, 1)});
    // The flag, not the starting value 0.0, forces the table to be built at the first point.
    double table_mass = 0.0;
    bool table_made = false;
    for (int p = 1; p <= n; ++p) {
        const double m = sg_densities::cbr_parallel_mass(p, num_sg, deg);
        // Only the previous mass is remembered, and it is compared exactly. Points with masses a,
        // a, b, b, a build the table three times, so the saving depends on neighbouring points
        // sharing a material.
        if (!table_made || m != table_mass) {
            for (int e = 1; e <= ne; ++e)
                for (int l = 1; l <= leads; ++l)
                    factor(e, l) = sg_densities::cbr_transverse_factor(e, l, m, 2.0, 0.0, 0);
            table_mass = m;
            table_made = true;
        }
        for (int e = 1; e <= ne; ++e) {
            // The energy step is multiplied in here, so the energy-resolved values are
            // contributions per grid point rather than per eV. The sum over energies further down
            // must therefore not apply the step again.
            const double de = cm::energygrid_de_v(e);
            double sum = 0.0;
            for (int l = 1; l <= leads; ++l) {
                const double v = factor(e, l) * cm::lead(l).ldosm()(p, e, i_sg) * de;
                energyresolveddensitym(p, e, l) = v;
                sum += v;
            }
            energyresolveddensitym(p, e, leads + 1) = sum;
        }
        // Summing per lead first gives the lead densities, and their sum gives the total in the
        // last column.
        double total = 0.0;
        for (int l = 1; l <= leads; ++l) {
            double sum = 0.0;
            for (int e = 1; e <= ne; ++e)
                sum += energyresolveddensitym(p, e, l);
            densitym(p, l) = sum;
            total += sum;
        }
        densitym(p, leads + 1) = total;
    }
    double x = 0.0;
    if (n > 0) {
        // The measure the states of the device are normalised with (its
        // contacts close it).
        const std::vector<double> volume = state_measures::closed_states(cc::main_qr_num);
        // Each point's total density is weighted with its box volume; without points the integral
        // stays 0.
        for (int p = 1; p <= n; ++p)
            x += densitym(p, leads + 1) * at1(volume, p);
    }
    // The box volumes are in Angstrom^d.
    switch (dimension_of_domain()) {
    // Density in m^-3 times a length in Angstrom needs 1e-10 to give m^-2, 1e-4 to give cm^-2 and
    // 1e-12 for the printed unit. A density of 1e24 m^-3 over 100 Angstrom gives 1e26 * 1e-26 = 1.
    case 1:
        out::write("(A,EN22.8E3,A)", {" IntegratedDensity = ", x * 1e-10 * 1e-4 * 1e-12, " [10^12 cm^-2]"});
        break;
    // Here 1e-20 turns square Angstrom into m^2, leaving m^-1, and 0.01 turns that into cm^-1.
    case 2:
        out::write("(A,EN22.8E3,A)", {" IntegratedDensity = ", x * 1e-20 * 0.01, " [cm^-1]"});
        break;
    case 3:
        // Over a volume the result is a plain number of carriers, so 1e-30 for cubic Angstrom is
        // the whole conversion.
        out::write("(A,EN22.8E3,A)", {" IntegratedDensity = ", x * 1e-30, " []"});
        break;
    default:
        break;
    }
}

// With the flag set and both carrier density outputs switched off, the routine returns before
// computing anything, so cbr_densityv and the Fermi levels stay as they were. With the flag clear
// it runs regardless of those switches, but leaves out the energy-resolved files.
void outputcbrdensity(int i_sg, bool flag, std::optional<int> step) {
    if (flag && !control_output::electron_dens_out_l && !control_output::hole_dens_out_l) return;
    const int n = cm::devicegridpoints, ne = cc::num_energy_gridpoints, leads = cc::num_leads;
    const int dim = dimension_of_domain();
    array2<double> densitym;
    array3<double> energyresolveddensitym;
    try {
        densitym.allocate({n, leads + 1});
        energyresolveddensitym.allocate({n, ne, leads + 1});
    } catch (const std::bad_alloc&) {
        stop("Error OutputCBRDensity: Allocation failed. Not enough memory.");
    }
    const std::vector<double> x = x_coordinates();
    sg_density_cbr(i_sg, densitym, energyresolveddensitym);
    // From m^-3 to 1e18 cm^-3: 1e-6 for the volume and 1e-18 for the unit, so 1e24 m^-3 becomes 1.
    for (double& v : densitym)
        v *= 1e-24;
    for (double& v : energyresolveddensitym)
        v *= 1e-24;
    // Only the column of this equation is replaced; the columns of the other equations keep what
    // their own calls stored.
    for (int p = 1; p <= n; ++p)
        cm::cbr_densityv(p, i_sg) = densitym(p, leads + 1);

    const std::string header = " position[nm]   density[1e18/cm3]";
    const std::string dir = directory();
    if (dim == 1)
        for (int l = 1; l <= leads; ++l) {
            // The span covers one lead's column directly in the array, which relies on the point
            // index being contiguous.
            const std::span<const double> column(&densitym(1, l), static_cast<std::size_t>(n));
            out_avs::write1dvector_ijk(x, column, header, output_name("density", i_sg, l, step), dir);
            if (flag)
                write_x_energy_map(x, &energyresolveddensitym(1, 1, l),
                                   output_name("EnergyResolvedDensity", i_sg, l, step));
        }
    const std::string name = output_name("density", i_sg, std::nullopt, step);
    if (dim == 1) {
        const std::span<const double> column(&cm::cbr_densityv(1, i_sg), static_cast<std::size_t>(n));
        out_avs::write1dvector_ijk(x, column, header, name, dir);
        if (flag) {
            write_x_energy_map(x, &energyresolveddensitym(1, 1, leads + 1),
                               output_name("EnergyResolvedDensity", i_sg, std::nullopt, step));
            out::print({"output of energy resolved density n(z,E) finished: " + name});
        }
    } else {
        // In 2D and 3D the density lives on the cluster's points only, so it is mapped onto a
        // vector over the whole grid before writing.
        std::vector<double> density_tempv(static_cast<std::size_t>(gitter::lengvecv));
        std::vector<std::complex<double>> dummyv(density_tempv.size());
        const std::vector<std::complex<double>> dummy_cmplxv(static_cast<std::size_t>(n));
        const std::span<const double> column(&cm::cbr_densityv(1, i_sg), static_cast<std::size_t>(n));
        out_routines::mappsiongridforoutput(cc::main_qr_num, 1.0, 0.0, column, dummy_cmplxv, false,
                                            density_tempv, dummyv);
        out_avs::write_vector_avs(density_tempv, true, name, name, dir);
    }
    std::vector<double> own(static_cast<std::size_t>(n));
    for (int p = 1; p <= n; ++p)
        at1(own, p) = cm::cbr_densityv(p, i_sg);
    extractquasifermilevel(own, step);
}

// The flag governs just the position-resolved part; the DOS of the leads is integrated, printed
// and written in either case.
void outputldos(int i_sg, bool flag, std::optional<int> step) {
    const int n = cm::devicegridpoints, ne = cc::num_energy_gridpoints, leads = cc::num_leads;
    const int dim = dimension_of_domain();
    const std::string dir = directory();
    // Scratch space used twice: first for the LDOS integrals of one point at a time, then for the
    // DOS integrals. Its last entry belongs to the sum over leads.
    std::vector<double> integral(static_cast<std::size_t>(leads) + 1, 0.0);
    if (flag && (dim == 1 || dim == 2)) {
        const std::vector<double> x = x_coordinates();
        // Slice l (1 .. leads) the LDOS of lead l over energy x point with the
        // spin factor, slice leads + 1 their sum.
        array3<double> ldos({ne, n, leads + 1});
        array2<double> slice({ne, n});
        // Selects one lead slice, or the sum, and brings it into the index order of the writer:
        // point first in 1D, energy first for the 2D mapping.
        const auto write_slice = [&](int s, const std::string& name) {
            if (dim == 1) {
                // The writers take point x energy.
                array2<double> by_point({n, ne});
                for (int p = 1; p <= n; ++p)
                    for (int e = 1; e <= ne; ++e)
                        by_point(p, e) = ldos(e, p, s);
                write_x_energy_map(x, by_point.data(), name);
            } else {
                for (int p = 1; p <= n; ++p)
                    for (int e = 1; e <= ne; ++e)
                        slice(e, p) = ldos(e, p, s);
                write_ldos_field_2d(slice, name);
            }
        };
        for (int l = 1; l <= leads; ++l) {
            const auto& lead = cm::lead(l).ldosm();
            for (int p = 1; p <= n; ++p)
                for (int e = 1; e <= ne; ++e) {
                    // In 1D the factor 1e-9 turns m^-1 into nm^-1 and 2 counts both spins, so 5e8
                    // per metre and eV becomes 1 per nm and eV.
                    const double v = lead(p, e, i_sg) * 1e-9 * 2.0;
                    ldos(e, p, l) = v;
                    ldos(e, p, leads + 1) += v;
                }
            write_slice(l, output_name("LocalDOS", i_sg, l, step));
        }
        const std::string all = output_name("LocalDOS", i_sg, std::nullopt, step);
        // The sum slice grows with each pass of the lead loop and is complete only now, so it has
        // to be written after the loop.
        write_slice(leads + 1, all);
        if (dim == 1) {
            out::print({"output of LDOS finished: " + all});
            if (n > 0) {
                // The summed LDOS at the first and last device points, where the 1D device meets
                // its leads, is stored as two columns over energy.
                array2<double> ends({2, ne});
                for (int e = 1; e <= ne; ++e) {
                    ends(1, e) = ldos(e, 1, leads + 1);
                    ends(2, e) = ldos(e, n, leads + 1);
                }
                out_avs::write1dvectors_ijk(cm::energygridv.flat(),
                                            matrix_view<const double>(ends.data(), 2, ne), " energy[eV]",
                                            output_name("LocalDOS_at_boundaries", i_sg, {}, step), dir);
            }
            out::line(" Integrated LDOS(lead)      ~1 only if all eigenstates are taken into account");
            out::line(
                "                               and only if whole energy interval is taken into account.");
            out::line(" Integrated LDOS(all leads) ~2 only if all eigenstates are taken into account");
            out::line(
                "                               and only if whole energy interval is taken into account.");
            for (int p = 1; p <= n; ++p) {
                for (int s = 1; s <= leads + 1; ++s) {
                    double sum = 0.0;
                    for (int e = 1; e <= ne; ++e)
                        sum += cm::energygrid_de_v(e) * ldos(e, p, s);
                    // The entries are overwritten for each point, so they must be printed before
                    // the loop moves on.
                    at1(integral, s) = sum;
                }
                out::line(" ");
                for (int l = 1; l <= leads; ++l)
                    out::write("(A,I2,A,I6,A,F10.3,A)",
                               {" Lead ", l, ":       Integral LDOS(", p, ",E) dE = ", at1(integral, l),
                                " [nm^-1] (including spin)"});
                out::write("(A,     I6,A,F10.3,A)", {" All leads:     Integral LDOS(", p, ",E) dE = ",
                                                     at1(integral, leads + 1), " [nm^-1] (including spin)"});
            }
            out::line(" ");
        }
    } else if (flag && dim == 3) {
        out::print({"Local density of states (LDOS) output for 3D not implemented yet."});
    }

    // The DOS of every lead and their sum, with the spin factor.
    array2<double> matrixm({ne, leads + 1});
    for (int e = 1; e <= ne; ++e)
        for (int l = 1; l <= leads; ++l) {
            // The DOS array has the equation first and the energy second, unlike the LDOS, where
            // the equation comes last.
            const double v = cm::lead(l).dosm()(i_sg, e) * 2.0;
            matrixm(e, l) = v;
            matrixm(e, leads + 1) += v;
        }
    const std::string header =
        write_data1d::generate_headerc("energy[eV]", "Lead", 1, leads, "", "SumOfAllLeads", 267);
    // Integrates each lead and, in the last pass, the sum column, with the same energy steps that
    // weight the density.
    for (int s = 1; s <= leads + 1; ++s) {
        double sum = 0.0;
        for (int e = 1; e <= ne; ++e)
            sum += cm::energygrid_de_v(e) * matrixm(e, s);
        at1(integral, s) = sum;
    }
    out::line(" ");
    out::line(
        " Integrated DOS(E) dE       ~ no. of eigenstates (only if all eigenstates are taken into account");
    out::line(
        "                                                  and only if whole energy interval is taken into "
        "account).");
    for (int l = 1; l <= leads; ++l)
        out::write("(A,I2,A,EN14.3E3,A)", {" Lead ", l, ":       Integral  DOS(E) dE        = ",
                                           at1(integral, l), " (including spin)"});
    out::write("(A,     EN14.3E3,A)", {" All leads:     Integral  DOS(E) dE        = ",
                                       at1(integral, leads + 1), " (including spin)"});
    out::line(" ");
    // The writer takes column x energy.
    out_avs::write1dvectors_ijk(cm::energygridv.flat(),
                                matrix_view<const double>(matrixm.data(), leads + 1, ne, ne, 1), header,
                                output_name("DOS", i_sg, std::nullopt, step), dir);
}

// densityv is indexed by the point number within the main region and is in 1e18 cm^-3. When the
// control switch is off, the routine leaves the Fermi levels untouched and just says so.
void extractquasifermilevel(std::span<const double> densityv, std::optional<int> step) {
    if (!cc::extractquasifermilevell) {
        out::line(" Extracting and setting new quasi-Fermi level omitted in self-consistent CBR algorithm.");
        return;
    }
    // The vector spans the whole grid in eV; points skipped by the tests below keep 0.0.
    std::vector<double> fermilevelv(static_cast<std::size_t>(gitter::lengvecv), 0.0);
    for (int i = 1; i <= gitter::lengvecv; ++i) {
        if (gitter::poissonclusterpointsv(i) != 0) continue;
        // Translates the grid index into a quantum region and the point's index within it, so that
        // points of other regions can be passed over.
        const auto [num_qc, iqc] = structure_functions::get_numqc_iqc_from_adr(i);
        if (num_qc != cc::main_qr_num) continue;
        at1(fermilevelv, i) = mod_get_intrinsic_dens::getfermilevelfromdensity(i);
        if (control_numeric::debugl) {
            out::write("(A,en18.8,A)",
                       {" Get Fermi level for CBR density = ", at1(densityv, iqc), " [10^18 cm^-3]"});
            out::write("(A,I5,A,en18.8,A)", {" FermiLevel(", i, ") = ", at1(fermilevelv, i), " [eV]"});
        }
    }
    // The levels are set in joules: eV times the magnitude of the elementary charge, so 0.1 eV
    // becomes about 1.6e-20 J. Taking the absolute value keeps the sign of the level whatever sign
    // the constant has.
    const double q = std::abs(mod_physical_constants::electron_charge);
    std::vector<double> joule(fermilevelv.size());
    for (std::size_t i = 0; i < joule.size(); ++i)
        joule[i] = fermilevelv[i] * q;
    modify_fermi_level::setnewfermilevel(joule, "el");
    // The vector is filled again from the eV values, so the hole call gets the same input as the
    // electron call even if the first call changed its argument.
    for (std::size_t i = 0; i < joule.size(); ++i)
        joule[i] = fermilevelv[i] * q;
    modify_fermi_level::setnewfermilevel(joule, "hl");
    out::line(" Setting new (electron and hole) quasi-Fermi levels...");
    if (control_output::fermi_levels_out_l) {
        const std::string charge(fortran_text::trim(cc::cbr_chargec));
        profiles::outputfermilevels(charge, cc::cbr_directoryc, step);
        if (dimension_of_domain() == 1) {
            // The directory ends in a separator, so the file name itself starts with the
            // underscore. The file holds the eV values, not the joules handed on above.
            std::string name = directory() + "_FermiLevel_" + charge + "_CBR";
            if (step) name = directory() + "_FermiLevel_" + charge + "_CBR_ind" + zp::int_to_char999(*step);
            write_data1d::output_lengvec(fermilevelv, name + ".dat");
        }
    }
}

} // namespace sq3::mod_cbr_routine
