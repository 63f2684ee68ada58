// The ion densities of a one-dimensional electrolyte device and the
// electrolyte profiles against position.
#include "bio/check_electrolyte.hpp"
#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/write_data1d.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"
#include "profiles/density_output.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

namespace gi = gitter;
namespace ii = mod_ion_inquiry_funcs;
namespace ep = mod_electrolyte_present;

// Every label leaves with exactly 20 characters: "position[nm]" gains 8 blanks, while a longer
// text loses its end.
std::string label(std::string s) {
    s.resize(20, ' ');
    return s;
}

// The vector is handed on as a view of one row with one column per address, so its data need no
// copy into a matrix.
void write_two(const std::string& name, const char* value_label, const std::vector<double>& v) {
    const std::vector<std::string> header{label("position[nm]"), label(value_label)};
    write_data1d::write_vectors(name, matrix_view<const double>(v.data(), 1, static_cast<int>(v.size())),
                                header);
}

void write_rows(const std::string& name, const array2<double>& m) {
    // Each first index of m becomes a row and each address a column, and no header is passed. The
    // loop reads up to address lengvecv, so the second extent of m must reach that far.
    matrix<double> v(m.extent(1), gi::lengvecv);
    for (int a = 1; a <= gi::lengvecv; ++a)
        for (int r = 1; r <= m.extent(1); ++r)
            v(r, a) = m(r, a);
    write_data1d::write_vectors(name, v.view());
}

// A per-address array of the electrolyte set-up; zeros where the device
// holds no electrolyte (the set-up then allocates none).
std::vector<double> per_address(const array1<double>& v) {
    // The zeros keep the length at one value per address, which the writers pair with the grid
    // positions.
    if (!v.allocated()) return std::vector<double>(static_cast<std::size_t>(gi::lengvecv), 0.0);
    return {v.flat().begin(), v.flat().end()};
}

// The ion-concentration correction of the equation of electrolyte 1.
double correction(const std::string& equation, double phi) {
    const double c = mod_ionconcentrationcorrection::ionconcentrationcorrection;
    const double e = mod_physical_constants::electron_charge;
    const double psi = mod_interfacedensity::poissonboltzmannpotential(phi);
    // The linear form: the correction is proportional to psi and changes sign with it.
    if (equation == "Debye-Hueckel-app") return -c * e * e * physical_data::betav * psi;
    if (equation == "Poisson-Boltzmann") {
        // The sign of c also picks the sign of the exponent: c = 2 gives -2 exp(+|e| beta psi), c
        // = -2 gives +2 exp(-|e| beta psi).
        const double sign = std::signbit(c) ? -1.0 : 1.0;
        return -c * std::exp(sign * std::abs(e) * physical_data::betav * psi);
    }
    out::print({"Error calculate_class_dens_ion: ElectrolyteEquationC ill-defined."});
    out::print({"ElectrolyteEquationC = " + label(equation).substr(0, 17)});
    stop();
}

} // namespace

// Works in two stages. The grid loop fills one density row per carrier or ion kind, then the
// result is either integrated for the kind named by chargec or written to files. In the file case
// chargec is only checked, since total, negative and positive profiles are all written.
void ion_output1d(std::string_view chargec, std::string_view directory, std::optional<int> index,
                  std::span<double> integrated, bool integrate) {
    if (chargec != "io" && chargec != "ie" && chargec != "ih")
        stop("Error ion_output1D: chargeC ill-defined.");
    // Without ions nothing is computed, and integrated keeps the values the caller put there.
    if (!mod_ion_content::ion_presentl) return;
    const std::string equation(
        fortran_text::trim(mod_electrolyteinquiryfuncs::name_of_electrolyteequation(1)));
    const int n = ii::number_of_all_ions(), l = gi::lengvecv;
    // Row 1 holds the negative and row 2 the positive density, and ion j sits in row j + 2.
    // Addresses skipped below keep their zeros.
    matrix<double> dens(n + 2, l, 0.0);
    std::vector<double> corr(static_cast<std::size_t>(l), 0.0);

    mod_define_poisson_clusters::define_poisson_clusters(false);
    std::string kind;
    std::vector<int> free_octants(2);
    array2<double> bnd_oct({2, 1}, 0.0);
    for (int i = 1; i <= gi::n_1; ++i) {
        poisson_functions::irregular_boundary("Poisson", i, 1, 1, kind, free_octants, bnd_oct);
        // An interface point owns two consecutive addresses, one for each side: if addressm gives
        // 7, the loop visits 7 and 8. Other points have one.
        const bool interface = gi::pointinfom(i, 1, 1) != 0;
        const bool eligible = interface || kind == "in" || i == gi::n_1;
        for (int oct = 1; oct <= (interface ? 2 : 1); ++oct) {
            const int a = gi::addressm(i, 1, 1) + oct - 1;
            if (!eligible || free_octants[static_cast<std::size_t>(oct - 1)] == 0) continue;
            if (gi::electrolyte_presentm(a, 1) != 1) continue;
            const double phi = potentials::phiv(a);
            // Both densities are stored as magnitudes; the sign enters only when columns forms the
            // difference.
            dens(1, a) = std::abs(densities::getdensity_for_multiple_grid(a, "el"));
            dens(2, a) = std::abs(densities::getdensity_for_multiple_grid(a, "hl"));
            for (int j = 1; j <= n; ++j)
                dens(j + 2, a) = mod_check_electrolyte::calc_class_dens_single_ion(a, phi, j);
            corr[static_cast<std::size_t>(a - 1)] = correction(equation, phi);
        }
    }
    // The cluster list set up before the loop is needed only there, so list and count are reset
    // together before either way out.
    poisson::poisson_clusterm.clear();
    poisson::num_poisson_clusters = 0;

    const double q = std::abs(mod_physical_constants::electron_charge);
    std::vector<double> total(static_cast<std::size_t>(l)), neg(total), pos(total);
    // Refills the three profiles from dens with divisor f. With magnitudes 3 (negative) and 5
    // (positive) the total is 2.
    auto columns = [&](double f) {
        for (int a = 1; a <= l; ++a) {
            const auto u = static_cast<std::size_t>(a - 1);
            neg[u] = dens(1, a) / f;
            pos[u] = dens(2, a) / f;
            total[u] = pos[u] - neg[u];
        }
    };
    // Integration divides by the charge alone, while the files also divide by n3d0. This branch
    // therefore calls columns with its own divisor and returns before any file is opened.
    if (integrate) {
        columns(q);
        density_int_out(chargec == "ie" ? neg : chargec == "ih" ? pos : total, integrated);
        return;
    }
    const double f = q * mod_input_scaling::n3d0;
    columns(f);
    const std::string dir(fortran_text::trim(directory));
    const std::string dim(grid_sources::dimensionc());
    const std::string s = index ? "_ind" + zero_padded_integer::int_to_char999(*index) : "";
    auto cut = [](std::string name) {
        if (name.size() > 987) name.resize(987);
        return name;
    };
    write_two(cut(dir + "density" + dim + "ion_total" + s + ".dat"), "ion_tot[1e18/cm3]", total);
    write_two(cut(dir + "density" + dim + "ion_total_neg" + s + ".dat"), "ion_neg[1e18/cm3]", neg);
    write_two(cut(dir + "density" + dim + "ion_total_pos" + s + ".dat"), "ion_pos[1e18/cm3]", pos);
    // Converts the file unit to mol per litre: 1e18/cm3 is 1e21 per litre, and divided by
    // Avogadro's number that is about 1.66e-3 M.
    const double molar = mod_input_scaling::n3d0 / (1000.0 * mod_physical_constants::avogadro_number);
    // Both passes write the same ion densities; only the factor, the unit in the labels and the
    // "_M" in the name differ.
    for (int pass = 1; pass <= 2; ++pass) {
        const char* unit = pass == 1 ? "[1e18/cm3]" : "[M]";
        const double factor = pass == 1 ? 1.0 : molar;
        std::vector<std::string> names{label("distance[nm]")};
        // With no ions the matrix still has one row of zeros, so the view is not empty.
        matrix<double> species(std::max(1, n), l, 0.0);
        for (int j = 1; j <= n; ++j) {
            // Name and unit share the 20 characters: "[1e18/cm3]" takes 10 and leaves 10 for the
            // ion name.
            names.push_back(label(std::string(fortran_text::trim(ii::name_of_ion(j))) + unit));
            for (int a = 1; a <= l; ++a)
                species(j, a) = dens(j + 2, a) / f * factor;
        }
        // The name states the range of ions: with four ions it contains "ion001_ion004".
        write_data1d::write_vectors(
            cut(dir + "density" + dim + "ion" + zero_padded_integer::int_to_char999(1) + "_ion" +
                zero_padded_integer::int_to_char999(n) + s + (pass == 2 ? "_M" : "") + ".dat"),
            species.view(), names);
    }
    for (double& c : corr)
        c /= f;
    write_two(cut(dir + "density1DIonConcentrationCorrection.dat"), "ion_corr[1e18/cm3]", corr);

    const std::string e(fortran_text::trim(mod_electrolyteinquiryfuncs::electrolytedirectoryc(1)));
    write_two(cut(e + "IonicStrength_vs_distance" + dim + s + ".dat"), "IonicStrength[M]",
              per_address(ep::ionicstrengthv));
    std::vector<double> debye(static_cast<std::size_t>(l));
    for (int a = 1; a <= l; ++a)
        debye[static_cast<std::size_t>(a - 1)] = mod_check_electrolyte::calcdebyescrlengthgridpoint(a);
    write_two(cut(e + "DebyeScreeningLength_vs_distance" + dim + s + ".dat"), "ScreeningLength[nm]", debye);
    write_two(cut(e + "pH_vs_distance" + dim + s + ".dat"), "pH[]", per_address(ep::ph_gridv));
    // The pKa and buffer profiles exist only for an electrolyte with a buffer whose set-up has
    // allocated them; otherwise both files are left out.
    if (mod_electrolyteinquiryfuncs::includebuffer(1) && ep::pkam.allocated()) {
        write_rows(cut(e + "pKa_vs_distance" + dim + s + ".dat"), ep::pkam);
        write_rows(cut(e + "BufferIonConc_vs_distance" + dim + s + ".dat"), ep::bufferionconcentrationm);
    }
}

} // namespace sq3::out_routines
