#include "green/energy_dependent_mass.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

// The mass of a bracket that is negative, or not a number, is this floor.
constexpr double least_mass = 1e-6;

} // namespace

void get_intmass() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    auto& mass = gv::non_par_massm;
    std::ofstream table;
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
    // The spectral average needs the local spectral function of the
    // retarded Green's function.
    not_available("get_spectrum");
}

} // namespace sq3::subroutines
