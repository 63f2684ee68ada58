#include "green/energy_dependent_mass.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/spectral_functions.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

// The mass of a bracket that is negative, or not a number, is this floor.
constexpr double least_mass = 1e-6;

void written(const std::string& name) {
    out::write("(A,A,A)", {" File ", name, " has been written."});
}

// int_massm(j, i): the nonparabolic mass averaged over the device with the
// local spectral function at in-plane point j as weight; a point whose
// spectrum is not positive takes the mass of grid point 1. The spectrum is
// taken at one total energy E; an in-plane point at or above E has no
// Green's function there (the pair is never solved), so its empty spectrum
// is expected: its error line is followed by a note that says so.
void spectral_average() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const auto& mass = gv::non_par_massm;
    array2<double> spectrum;
    try {
        spectrum.allocate({nz, nez}, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - get_intmass"});
        stop();
    }
    get_spectrum(matrix_view<double>(spectrum.data(), nz, nez));
    const double total_energy = gv::e_mappingv(spectrum_energy_index());
    // The band-edge mass averaged the same way, for the file only.
    std::vector<double> edge_mass(static_cast<std::size_t>(nez), 0.0);
    for (int j = 1; j <= nez; ++j) {
        double sum = 0.0;
        for (int z = 1; z <= nz; ++z)
            sum += spectrum(z, j);
        if (sum > 0.0) {
            for (int i = 1; i <= ne; ++i)
                gv::int_massm(j, i) = 0.0;
            at1(edge_mass, j) = 0.0;
            for (int z = 1; z <= nz; ++z) {
                const double w = spectrum(z, j) / sum;
                for (int i = 1; i <= ne; ++i)
                    gv::int_massm(j, i) += w * mass(z, i);
                at1(edge_mass, j) += w * gv::massv(z);
            }
        } else {
            if (j != nez)
                out::write("(A,I5,A,I5)",
                           {" Error subroutine get_intmass: (j /= NEz). The spectrum is not positive at j = ",
                            j, ", NEz = ", nez});
            out::print({"SUM( spectrumM(:,j) = ", sum});
            out::print({"Assign mass of the first grid point to int_massM(j)."});
            if (j != nez && !(gv::ez_mappingv(j) < total_energy))
                out::print({"Note: this in-plane energy lies at or above the total energy of the spectrum, "
                            "where the spectrum is empty by construction."});
            for (int i = 1; i <= ne; ++i)
                gv::int_massm(j, i) = mass(1, i);
            at1(edge_mass, j) = gv::massv(1);
        }
    }
    spectrum.deallocate();

    const std::string table = gv::greendirectoryc + "massM_int.mtx";
    {
        result_stream f = negf_files::replace_file(table, "get_intmass");
        std::vector<fortran_format::item> row;
        for (int i = 1; i <= ne; ++i) {
            row.clear();
            for (int j = 1; j <= nez; ++j)
                row.emplace_back(gv::int_massm(j, i));
            negf_files::write_row(f, row);
        }
    }
    out_avs::write2dmatrixavs_r(gv::ez_mappingv.flat(), gv::e_mappingv.flat(),
                                matrix_view<const double>(gv::int_massm.data(), nez, ne), "massM_int(Ez,E)",
                                "massM_int_avs", gv::greendirectoryc);
    written(table);
    const std::string edge = gv::greendirectoryc + "massV_int__not_used_in_algorithm.dat";
    {
        result_stream f = negf_files::replace_file(edge, "get_intmass");
        f << " energy_Ez[eV]  int_mass[m0]\n";
        for (int j = 1; j <= nez; ++j)
            f << fortran_format::free_format({gv::ez_mappingv(j), at1(edge_mass, j)}) << '\n';
    }
    written(edge);
}

} // namespace

void get_intmass() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    auto& mass = gv::non_par_massm;
    result_stream table;
    if (gv::originalnegfoutputl)
        table = negf_files::replace_file(gv::greendirectoryc + "mass_nonparabolicity.mtx", "get_intmass");
    std::vector<fortran_format::item> row;
    for (int i = 1; i <= ne; ++i) {
        const double e = gv::e_mappingv(i);
        for (int z = 1; z <= nz; ++z) {
            const double m =
                ((e + gv::potentialv(z) - gv::ex_potentialv(z)) * gv::non_parabolv(z) + 1.0) * gv::massv(z);
            // std::max would keep a NaN in its first argument.
            mass(z, i) = m > least_mass ? m : least_mass;
        }
        if (table.is_open()) {
            row.clear();
            for (int z = 1; z <= nz; ++z)
                row.emplace_back(mass(z, i));
            negf_files::write_row(table, row);
        }
    }
    if (table.is_open()) table.close();
    const auto& grid = gv::e_mappingv;
    if (std::none_of(grid.begin(), grid.end(), [](double x) { return x == 0.0; }))
        out_avs::write2dmatrixavs_r(
            nc::x_coordv.flat(), grid.flat(), matrix_view<const double>(mass.data(), nz, ne),
            "mass_nonparabolicity(z,E)", "mass_nonparabolicity_avs", gv::greendirectoryc);

    if (gv::poisson_counter == 0) {
        out::print({"Assign mass of the first grid point to int_massM."});
        for (int i = 1; i <= ne; ++i)
            for (int j = 1; j <= nez; ++j)
                gv::int_massm(j, i) = mass(1, i);
        return;
    }
    spectral_average();
}

} // namespace sq3::subroutines
