/*
 * Turns a tabulated subband dispersion into a velocity table and plot files, and sums densities of
 * states into a sheet density. Both public calculations first check the extents of the tables they
 * index, so a table that is too small ends the run before a result file is opened. In
 * store_velocity the energy table is completed in place first, the gradient is then taken from the
 * completed table, and the files are written from both. The sheet density reads neither of those
 * tables and can be computed independently.
 */
#include "MonteCarlo/store_velocity.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_store_velocity {

namespace {

// One body serves the three public overloads below, which differ only in the rank of the table.
// Extents larger than needed pass, so a table may be allocated for more nodes than a run uses.
template <class A>
void check_extent(std::string_view routine, std::string_view table, const A& a, int dimension, int needed) {
    if (a.extent(dimension) >= needed) return;
    out::print({"Error ", routine, ": array ", table, " too small."});
    out::print({"dimension = ", dimension, " extent = ", a.extent(dimension), " needed = ", needed});
    stop();
}

// The result-file layout: two blanks before each number in E14.6.
void put_value(field_text::text_file& f, double v) {
    f.put("  ");
    f.put(fortran_format::format_e(v, 14, 6));
}

// No separator is put between the two parts, so the directory has to bring its own trailing one.
std::string joined(std::string_view directory, std::string_view name) {
    return std::string(field_text::trim(directory)) + std::string(name);
}

} // namespace

void require_extent(std::string_view routine, std::string_view table, const array2<double>& a, int dimension,
                    int needed) {
    check_extent(routine, table, a, dimension, needed);
}
void require_extent(std::string_view routine, std::string_view table, const array3<double>& a, int dimension,
                    int needed) {
    check_extent(routine, table, a, dimension, needed);
}
void require_extent(std::string_view routine, std::string_view table, const array4<double>& a, int dimension,
                    int needed) {
    check_extent(routine, table, a, dimension, needed);
}

void store_velocity(int nk1, int nk2, double deltak, int nsub, std::string_view directory,
                    array3<double>& energy_km, array4<double>& velocity_km) {
    constexpr std::string_view routine = "store_velocity";
    // The mirroring below swaps the two wave-vector indices, so both energy dimensions must hold
    // the larger count. With nk1 = 50 and nk2 = 30 it writes up to (50, 30) and reads up to (30,
    // 50). The velocity table is never mirrored and needs only nk1 by nk2.
    const int nk = std::max(nk1, nk2);
    require_extent(routine, "energy_kM", energy_km, 1, nsub);
    require_extent(routine, "energy_kM", energy_km, 2, nk);
    require_extent(routine, "energy_kM", energy_km, 3, nk);
    require_extent(routine, "velocity_kM", velocity_km, 1, 2);
    require_extent(routine, "velocity_kM", velocity_km, 2, nsub);
    require_extent(routine, "velocity_kM", velocity_km, 3, nk1);
    require_extent(routine, "velocity_kM", velocity_km, 4, nk2);

    // The difference quotient along one index at position p of n nodes:
    // central inside, forward at the first node, backward at the last, 0
    // along a single node.
    const auto slope = [deltak](int p, int n, double below, double here, double above) {
        // Energies 0, 1, 4 on three nodes with deltak = 1 give slopes 1, 2 and 3: forward 1 - 0,
        // central (4 - 0) / 2, backward 4 - 1.
        if (n < 2) return 0.0;
        if (p == 1) return (above - here) / deltak;
        if (p == n) return (here - below) / deltak;
        return (above - below) / (2.0 * deltak);
    };
    for (int b = 1; b <= nsub; ++b) {
        // The caller has to supply the nodes whose first index does not exceed the second; node
        // (2, 5), for example, is copied to (5, 2), overwriting what stood there. This must finish
        // before the differences below, which read both halves.
        for (int i = 1; i <= nk2; ++i)
            for (int j = i + 1; j <= nk1; ++j)
                energy_km(b, j, i) = energy_km(b, i, j);
        for (int j = 1; j <= nk2; ++j)
            for (int i = 1; i <= nk1; ++i) {
                const double e = energy_km(b, i, j);
                // At an edge the missing neighbour is replaced by e, which keeps the index inside
                // the table; slope does not use that argument there.
                velocity_km(1, b, i, j) = slope(i, nk1, i > 1 ? energy_km(b, i - 1, j) : e, e,
                                                i < nk1 ? energy_km(b, i + 1, j) : e);
                velocity_km(2, b, i, j) = slope(j, nk2, j > 1 ? energy_km(b, i, j - 1) : e, e,
                                                j < nk2 ? energy_km(b, i, j + 1) : e);
            }
    }

    // Lines j = 1 .. nk1 - 1 along the first index ([100]) and the diagonal
    // ([110]); the [110] lines need the diagonal node (j, j).
    field_text::text_file v100(joined(directory, "velocity_k100.dat"), routine);
    field_text::text_file v110(joined(directory, "velocity_k110.dat"), routine);
    field_text::text_file e100(joined(directory, "energy100.dat"), routine);
    field_text::text_file e110(joined(directory, "energy110.dat"), routine);
    const double sqrt2 = std::sqrt(2.0);
    // Both (1, j) and (j, j) must lie inside nk1 by nk2, which this bound ensures: 50 by 50 nodes
    // give 49 lines.
    const int lines = std::min(nk1 - 1, nk2);
    for (int j = 1; j <= lines; ++j) {
        put_value(v100, j * deltak);
        put_value(v110, j * deltak * sqrt2);
        put_value(e100, j * deltak);
        put_value(e110, j * deltak * sqrt2);
        for (int b = 1; b <= nsub; ++b) {
            // The velocity is read along the second index and the energy along the first. The
            // mirrored table makes the two directions equivalent, since E(1, j) = E(j, 1).
            put_value(v100, velocity_km(2, b, 1, j));
            // The diagonal velocity is the length of the gradient and so never negative, whereas
            // the [100] column keeps its sign.
            put_value(v110, std::hypot(velocity_km(1, b, j, j), velocity_km(2, b, j, j)));
            put_value(e100, energy_km(b, j, 1));
            put_value(e110, energy_km(b, j, j));
        }
        for (auto* f : {&v100, &v110, &e100, &e110})
            f->end_line();
    }
}

double sheet_density(int nsub, int dos_points, const array2<double>& sgdos_m, const array2<double>& dos_m,
                     double ef, double ev0, double c, std::string_view directory) {
    constexpr std::string_view routine = "sheet_density";
    require_extent(routine, "sgDOS_M", sgdos_m, 1, 1);
    require_extent(routine, "sgDOS_M", sgdos_m, 2, dos_points);
    require_extent(routine, "DOS_M", dos_m, 1, nsub);
    require_extent(routine, "DOS_M", dos_m, 2, dos_points);
    const double kbt = physical_data::kbt;

    field_text::text_file f(joined(directory, "dens_ns.dat"), routine);
    f.line(fortran_format::free_format({" E_Fermi               = ", ef, " [eV]"}));
    f.line(fortran_format::free_format({" E_Fermi - Ev_0        = ", ef - ev0, " [eV]"}));
    f.line(fortran_format::free_format({" kBT                   = ", kbt, " [eV]"}));
    f.line(fortran_format::free_format({"(E_Fermi - Ev_0) / kBT = ", (ef - ev0) / kbt}));

    double sum = 0.0;
    for (int k = 1; k <= nsub; ++k)
        for (int n = 1; n <= dos_points; ++n) {
            const double e = sgdos_m(1, n);
            // The Fermi factor is 1/2 at e = ef and about 0.27 one kbt above it. Far above ef the
            // exponential may overflow to infinity, which simply makes the term zero.
            sum += e * dos_m(k, n) / (1.0 + std::exp((e - ef) / kbt));
        }
    const double dens_ns = std::abs(mod_physical_constants::electron_charge) * c * 2.11679e37 * sum;
    // The factor 0.0001 converts to cm^-2 for the file and the screen only, so 1e16 m^-2 is shown
    // as 1e12. The returned value stays in m^-2.
    f.line(fortran_format::free_format({"dens_ns exact = ", dens_ns * 0.0001}));
    out::print({"dens_ns exact = ", dens_ns * 0.0001});
    return dens_ns;
}

} // namespace sq3::mod_store_velocity
