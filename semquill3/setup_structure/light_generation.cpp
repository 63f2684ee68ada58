/*
 * Turns the absorbed solar spectrum into generation rates in one pass at start-up. A table of
 * depths by wavelengths is filled first and mirrored into a second one by photon energy. Sums
 * along the spectrum give the depth profile that is spread over the material grid, and sums along
 * the depth give the rates per spectral point from which the quantum efficiencies and then the
 * spectral responses follow. Results for the rest of the run go into mod_solar, while the local
 * tables serve only the files written on the way.
 */
#include "setup_structure/light_generation.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "numerical_library/integration/mod_numericalintegration.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/mod_solar.hpp"
#include "output/out_avs.hpp"
#include "setup_structure/read_import_data.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sq3::light_generation {

namespace {

namespace ms = mod_solar;
namespace g = gitter;

using table = std::vector<double>; // column-major, (depth i, spectral j)

// Two value columns over x as one file.
void write_two(std::span<const double> x, std::span<const double> a, std::span<const double> b, double factor,
               const std::string& header, const std::string& name) {
    // The two columns are interleaved, a in row 1 and b in row 2 of each x, because the writer
    // takes a 2 by N matrix. Both a and b must hold at least as many values as x.
    std::vector<double> m(2 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        m[2 * i] = a[i] * factor;
        m[2 * i + 1] = b[i] * factor;
    }
    out_avs::write1dvectors_ijk(x, matrix_view<const double>(m.data(), 2, static_cast<int>(x.size())), header,
                                name + read_import_data::sun_suffix(), control_optics::opticsdirectoryc);
}

void write_one(std::span<const double> x, std::span<const double> v, double factor, const std::string& header,
               const std::string& name) {
    // The scaling works on a copy, so the caller's rates keep their own units for later steps.
    std::vector<double> scaled(v.begin(), v.end());
    for (double& s : scaled)
        s *= factor;
    out_avs::write1dvector_ijk(x, scaled, header, name + read_import_data::sun_suffix(),
                               control_optics::opticsdirectoryc);
}

// The generation rates of every depth and wavelength, two tables of
// depths x spectral points: a grid whose tables the run cannot hold stops
// before they are made, naming the nodes along the light that give the depths.
void check_tables(int axis, int depths, int spectral) {
    namespace mm = memorymanagement;
    // Two tables of 8-byte numbers: 1000 depths with 2000 spectral points need 2 * 8 * 1000 * 2000
    // = 32 million bytes. The product is formed in double, so it cannot overflow an int. The depth
    // count is the argument so that the same formula can also serve the search for the largest
    // count that fits.
    const auto bytes_of = [spectral](long long m) { return 2.0 * 8.0 * static_cast<double>(m) * spectral; };
    if (mm::can_hold(bytes_of(depths))) return;
    out::print(
        {"Error read_import_data: the generation rates of every depth and wavelength do not fit in the "
         "memory of this run."});
    mm::too_large_lines("the number of grid points along the incident light", depths,
                        "two tables of the depths x " + std::to_string(spectral) + " points of the spectrum",
                        bytes_of(depths), mm::largest_held(depths, bytes_of));
    block_entries::place_grid_nodes(axis == 1 ? "x-nodes" : axis == 2 ? "y-nodes" : "z-nodes");
    stop();
}

} // namespace

// The spectral arrays of mod_solar must be filled on entry. Since the last step releases
// photonflux_ev_v, that array has to be filled again before another call.
void calculate_light_generation() {
    int axis = 0;
    // Counting down lets the lowest marked direction win: with both 1 and 3 set, axis ends as 1.
    // With none set it stays 0 and the run stops below.
    for (int d = 3; d >= 1; --d)
        if (at1(ms::incidentlightdirectionlv, d)) axis = d;
    if (axis == 0) {
        out::print({"Error read_import_data: Any IncidentLightDirectionLV must be .TRUE. (internal error)."});
        stop();
    }
    // The first grid supplies the depths for absorption and integration, the nm grid only the
    // positions written to files. Both must hold at least m nodes.
    const array1<double>& grid = axis == 1 ? g::xgridv : axis == 2 ? g::ygridv : g::zgridv;
    const array1<double>& grid_nm = axis == 1 ? g::xgridv_nm : axis == 2 ? g::ygridv_nm : g::zgridv_nm;
    const int m = axis == 1 ? g::n_1_matgrid : axis == 2 ? g::n_2_matgrid : g::n_3_matgrid;
    const int n = ms::spectrumgridpoints;
    const double e = std::fabs(mod_physical_constants::electron_charge);
    const double n3d0 = mod_input_scaling::n3d0;
    // These are views of the module's arrays, not copies. Their length has to agree with n, as the
    // writers loop over their size while reading result vectors of n values.
    const auto lambda = ms::spectrumwavelengthv.flat();
    const auto energy = ms::spectrumenergyv.flat();

    // Must come before the allocations below, so that a grid too large ends with its message and
    // not with a failed allocation.
    check_tables(axis, m, n);
    ms::generationratelightmatgridv.allocate({define_geometry::n_material_points}, 0.0);
    std::vector<double> distancev(static_cast<std::size_t>(m));
    table light(static_cast<std::size_t>(m) * n), light_ev(light.size());
    const matrix_view<double> g_l(light.data(), m, n), g_e(light_ev.data(), m, n);
    std::vector<double> profile(static_cast<std::size_t>(m)), profile_ev(profile.size());
    std::vector<double> row(static_cast<std::size_t>(n)), row_ev(row.size());
    for (int i = 1; i <= m; ++i) {
        // Depth counts from the first node: nodes at 5, 15 and 35 give 0, 10 and 30.
        at1(distancev, i) = grid(i) - grid(1);
        for (int j = 1; j <= n; ++j) {
            // Wavelength and energy run in opposite order, so with n = 5 point j = 2 belongs to k
            // = 4. The width ratio keeps the rate within an interval: a rate of 3 over a
            // wavelength width of 2 becomes 12 over an energy width of 0.5, and both products are
            // 6.
            const int k = n + 1 - j;
            g_l(i, j) = solar::getgenerationrateforlambdagrid(j, at1(distancev, i));
            // Per photon energy: the reversed grid and the ratio of the widths.
            g_e(i, k) = g_l(i, j) * ms::spectrumwavelengthdeltav(j) / ms::spectrumenergydeltav(k);
        }
        // A separate loop, because the energy row is filled from its far end and is complete only
        // after the loop above. The values of one depth lie m elements apart in the tables, hence
        // the copy into contiguous rows.
        for (int j = 1; j <= n; ++j) {
            at1(row, j) = g_l(i, j);
            at1(row_ev, j) = g_e(i, j);
        }
        at1(profile, i) = mod_numericalintegration::integratearray(lambda, row);
        at1(profile_ev, i) = mod_numericalintegration::integratearray(energy, row_ev);
    }

    // Only the wavelength-integrated profile reaches the material grid.
    if (module_common_masks::domain_dimension == 1) {
        // The second bound keeps the write inside the array allocated with n_material_points.
        for (int i = 1; i <= m && i <= define_geometry::n_material_points; ++i)
            ms::generationratelightmatgridv(i) = at1(profile, i);
    } else {
        // A direction with a count of 0 still gets one pass, so a 2D grid is covered too. All
        // points of a plane across the light take the same value, as the profile depends on the
        // index along the axis alone.
        for (int k = 1; k <= std::max(g::n_3_matgrid, 1); ++k)
            for (int j = 1; j <= std::max(g::n_2_matgrid, 1); ++j)
                for (int i = 1; i <= g::n_1_matgrid; ++i)
                    ms::generationratelightmatgridv(input_block_one::ijk_2_i_j_k(i, j, k)) =
                        at1(profile, axis == 1   ? i
                                     : axis == 2 ? j
                                                 : k);
    }

    std::vector<double> gen_lambda(static_cast<std::size_t>(n)), gen_ev(gen_lambda.size());
    std::vector<double> column(static_cast<std::size_t>(m));
    for (int j = 1; j <= n; ++j) {
        // One buffer serves both tables in turn, so each integral has to be taken before the
        // buffer is refilled.
        for (int i = 1; i <= m; ++i)
            at1(column, i) = g_l(i, j);
        at1(gen_lambda, j) = mod_numericalintegration::integratearray(distancev, column);
        for (int i = 1; i <= m; ++i)
            at1(column, i) = g_e(i, j);
        at1(gen_ev, j) = mod_numericalintegration::integratearray(distancev, column);
    }

    std::vector<double> flux_in(static_cast<std::size_t>(n)), flux_in_ev(flux_in.size());
    for (int j = 1; j <= n; ++j) {
        const int k = n + 1 - j;
        at1(flux_in, j) = solar::getrealphotonfluxforlambdagrid(j, ms::photonfluxv(j));
        // The same mirroring and width ratio as for the rates, so that flux and generation refer
        // to the same energy intervals.
        at1(flux_in_ev, k) = at1(flux_in, j) * ms::spectrumwavelengthdeltav(j) / ms::spectrumenergydeltav(k);
    }
    for (double& f : flux_in_ev)
        f = f / e * 0.0001; // photons/(cm^2 s eV)

    std::vector<double> in_qe(static_cast<std::size_t>(n)), in_qe_ev(in_qe.size()), ex_qe(in_qe.size()),
        ex_qe_ev(in_qe.size());
    // Both calls take the same generation and differ in the flux it is compared with: first the
    // flux returned by getrealphotonfluxforlambdagrid for the internal efficiency, then the stored
    // flux for the external one.
    solar::calculatequantumefficiency(flux_in, flux_in_ev, gen_lambda, gen_ev, in_qe, in_qe_ev);
    solar::calculatequantumefficiency(ms::photonfluxv.flat(), ms::photonflux_ev_v.flat(), gen_lambda, gen_ev,
                                      ex_qe, ex_qe_ev);

    write_two(lambda, ex_qe, in_qe, 1.0,
              "PhotonWavelength[nm] ExternalQuantumEfficiency[] InternalQuantumEfficiency[]",
              "QuantumEfficiency");
    write_two(energy, ex_qe_ev, in_qe_ev, 1.0,
              "PhotonEnergy[eV] ExternalQuantumEfficiency[] InternalQuantumEfficiency[]",
              "QuantumEfficiency_eV");
    write_two(energy, ms::photonflux_ev_v.flat(), flux_in_ev, 1e-18,
              "PhotonEnergy[eV] ExternalPhotonFluxDensity[10^18/cm^2*s^-1*eV^-1] "
              "InternalPhotonFluxDensity[10^18/cm^2*s^-1*eV^-1]",
              "PhotonFlux_eV");
    write_two(lambda, ms::photonfluxv.flat(), flux_in, 1.0,
              "PhotonWavelength[nm] ExternalPhotonFluxDensity[W/m^2*nm^-1*eV^-1] "
              "InternalPhotonFluxDensity[W/m^2*nm^-1*eV^-1]",
              "PhotonFlux");
    write_one(lambda, gen_lambda, 1e-18, "PhotonWavelength[nm] GenerationRate[10^18/(m^2*s*nm)]",
              "GenerationRate_Wavelength");
    write_one(energy, gen_ev, 1e-18, "PhotonEnergy[eV] GenerationRate[10^18/(m^2*s*eV)]",
              "GenerationRate_eV");
    // Depth positions: the first M node coordinates in nm.
    const std::span<const double> positions = grid_nm.flat().first(static_cast<std::size_t>(m));
    write_one(positions, profile, 1.0 / n3d0, "position[nm] GenerationRate[10^18/(cm^3s)]",
              "GenerationRateLight");
    write_one(positions, profile_ev, 1.0 / n3d0, "position[nm] GenerationRate[10^18/(cm^3s)]",
              "GenerationRateLight_eV");
    if (module_common_masks::domain_dimension == 1) {
        // Scales the tables in place, and g_l and g_e view the same memory. This must therefore
        // stay behind every step that reads the rates in their former unit.
        for (double& v : light)
            v /= n3d0;
        for (double& v : light_ev)
            v /= n3d0;
        const std::string avs = "GenerationRateLight_AVS" + read_import_data::sun_suffix();
        const std::string avs_ev = "GenerationRateLight_AVS_eV" + read_import_data::sun_suffix();
        out_avs::write2dmatrixavs_r(positions, lambda, matrix_view<const double>(light.data(), m, n), avs,
                                    avs, control_optics::opticsdirectoryc);
        out_avs::write2dmatrixavs_r(positions, energy, matrix_view<const double>(light_ev.data(), m, n),
                                    avs_ev, avs_ev, control_optics::opticsdirectoryc);
    }

    std::vector<double> in_sr(static_cast<std::size_t>(n)), ex_sr(in_sr.size()), in_sr_ev(in_sr.size()),
        ex_sr_ev(in_sr.size());
    for (int j = 1; j <= n; ++j) {
        // The wavelength grid is in nm and is passed on in metres: 500 becomes 5e-7.
        const double wavelength = lambda[static_cast<std::size_t>(j - 1)] * 1e-9;
        at1(in_sr, j) = solar::getspectralresponse(wavelength, at1(in_qe, j));
        at1(ex_sr, j) = solar::getspectralresponse(wavelength, at1(ex_qe, j));
        // Only the order is reversed here, without a width ratio, because a response is a value at
        // a spectral point and not a density over an interval.
        at1(in_sr_ev, n + 1 - j) = at1(in_sr, j);
        at1(ex_sr_ev, n + 1 - j) = at1(ex_sr, j);
    }
    write_two(energy, ex_sr_ev, in_sr_ev, 1.0,
              "PhotonEnergy[eV] ExternalSpectralResponse[A/W] InternalSpectralResponse[A/W]",
              "SpectralResponse_eV");
    write_two(lambda, ex_sr, in_sr, 1.0,
              "PhotonWavelength[nm] ExternalSpectralResponse[A/W] InternalSpectralResponse[A/W]",
              "SpectralResponse");
    // Only the wavelength grid of the flux stays for the rest of the run.
    ms::photonflux_ev_v.deallocate();
}

} // namespace sq3::light_generation
