/*
 * Loads data that the user supplies as files and stores it in mod_import_data and mod_solar.
 * import_data drives the steps in an order that matters: first the quantities on the material and
 * physical grids, then the solar spectrum, then the absorption, reflectivity and transmission
 * spectra, which are interpolated onto the solar wavelengths, and last the calculations that
 * follow. The solar spectrum is kept on two mirrored grids, ascending in wavelength and ascending
 * in photon energy, where entry i of one belongs to entry n + 1 - i of the other. Bad input prints
 * a message and ends the run.
 */
#include "setup_structure/read_import_data.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/unit_conversions.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/integration/mod_numericalintegration.hpp"
#include "output/mod_import_data.hpp"
#include "output/mod_solar.hpp"
#include "output/out_avs.hpp"
#include "setup_structure/importdatafromfile.hpp"
#include "setup_structure/light_generation.hpp"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::read_import_data {

namespace {

namespace d = mod_import_data;
namespace ms = mod_solar;
namespace dfe = directoryfileexist;
using block_entries::entries;
using fortran_text::trim;

// One quantity of "$import-data-on-material-grid", in the order of reading.
struct quantity {
    std::string_view flag, file;
    int columns;
    bool physical_grid; // the unknowns of the physical grid, else the material grid
    // References into mod_import_data: reading an entry changes the module at once.
    bool& imported;
    array2<double>& data;
    std::string_view missing_file;
};

bool flag(entries& e, std::string_view specifier) {
    std::string value;
    // A switch that is not given counts as 'no'.
    if (!e.get(specifier, value)) return false;
    const auto v = block_entries::yes_no(trim(value));
    if (!v) {
        out::print({"Input for this flag should be either 'yes' or 'no'."});
        block_entries::place_lines(e, block_entries::labels::medium_short_line);
        stop();
    }
    return *v;
}

void read_section() {
    quantity quantities[] = {
        {"import-static-dielectric-constants", "filename-static-dielectric-constants", 3, false,
         d::import_staticepsilon_datal, d::staticepsilon_datam,
         " In order to import data for the static dielectric constants, a filename has to be present."},
        {"import-strain", "filename-strain", 6, false, d::import_strain_datal, d::strain_datam,
         " In order to import data for strain, a filename has to be present."},
        {"import-potential", "filename-potential", 1, true, d::import_potential_datal, d::potential_datam,
         " In order to import data for potential, a filename has to be present."},
        {"import-Fermi-level-electrons", "filename-Fermi-level-electrons", 1, true, d::import_fermi_el_datal,
         d::fermi_el_datam,
         " In order to import data for the Fermi level of the electrons, a filename has to be present."},
        {"import-Fermi-level-holes", "filename-Fermi-level-holes", 1, true, d::import_fermi_hl_datal,
         d::fermi_hl_datam,
         " In order to import data for the Fermi level of the holes, a filename has to be present."},
        {"import-generation", "filename-generation", 1, false, d::import_generation_datal,
         d::generation_datam, " In order to import data for generation rate, a filename has to be present."},
    };

    entries e("$import-data-on-material-grid");
    while (e.next()) {
        std::string directory;
        // An entry without a source directory is skipped whole: its switches are neither read nor
        // checked.
        if (!e.get("source-directory", directory)) continue;
        d::source_directoryc = directory;
        out::write("(A,A)", {" keyword:   ", trim(e.keyword())});
        out::write("(A,A,A,A)", {" specifier:  ", trim(e.specifier()), " = ", trim(directory)});
        dfe::checkdirectoryexists(directory);
        for (quantity& q : quantities) {
            // Set anew by each entry, so the last one with a directory decides: 'yes' followed by
            // an entry with 'no' or without the switch ends as not imported.
            q.imported = flag(e, q.flag);
            std::string file;
            const bool named = e.get(q.file, file);
            if (!q.imported) {
                // A later entry that does not import the quantity leaves no data of it.
                q.data.deallocate();
                continue;
            }
            if (!named) {
                out::line(q.missing_file);
                stop();
            }
            // The number of points the result must cover, so both grids have to be set up before
            // the section is read.
            const int targets = q.physical_grid ? gitter::lengvecv : define_geometry::n_material_points;
            importdatafromfile::readindatafromfile(q.data, module_common_masks::domain_dimension, q.columns,
                                                   targets, dfe::join_path(directory, trim(file)));
        }
    }
}

// A solar spectrum needs positive wavelengths: the photon energy divides.
void check_positive(std::string_view filename, const datamap::datamapv_type& map) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Written as a test for positive values, so that a NaN is rejected together with 0 and
        // negative numbers.
        if (map[i].x > 0.0) continue;
        out::print({"i = ", static_cast<int>(i + 1), ": x(i) <= 0: ", static_cast<float>(map[i].x)});
        out::write("(A,A)", {" Error import_data: The wavelengths of the solar spectrum must be positive: ",
                             trim(filename)});
        stop();
    }
}

void write(std::span<const double> x, std::span<const double> v, std::string_view header,
           std::string_view name) {
    out_avs::write1dvector_ijk(x, v, header, std::string(name) + sun_suffix(),
                               control_optics::opticsdirectoryc);
}

void import_solar_spectrum() {
    datamap::datamapv_type map;
    const int n = importdatafromfile::readdatafile(ms::filenamesolarspectrumc, 1, 1, map);
    // The spectrum is integrated over the control volumes of its wavelengths:
    // a single wavelength has none, and every integral of it divides by 0.
    if (n < 2) {
        out::line(
            " Error import_data: The solar spectrum of file " +
            std::string(trim(ms::filenamesolarspectrumc)) +
            " ('file-solar-spectrum' of $optical-absorption) holds " + std::to_string(n) +
            " wavelength; a spectrum needs at least two, the edges of the control volumes it is integrated "
            "over.");
        stop();
    }
    // The mirroring onto the energy grid below takes the ascending order for granted, so it is
    // checked before anything is stored.
    importdatafromfile::check_ascending(ms::filenamesolarspectrumc, map, true);
    check_positive(ms::filenamesolarspectrumc, map);

    // Also the number of target points for the optical spectra read later.
    ms::spectrumgridpoints = n;
    for (array1<double>* a : {&ms::spectrumwavelengthv, &ms::spectrumenergyv, &ms::photonfluxv,
                              &ms::photonflux_ev_v, &ms::spectrumwavelengthdeltav, &ms::spectrumenergydeltav})
        a->allocate({n}, 0.0);
    array1<double> irradiancev({n}, 0.0), irradiance_ev_v({n}, 0.0);
    auto& lambda = ms::spectrumwavelengthv;
    auto& energy = ms::spectrumenergyv;
    auto& flux = ms::photonfluxv;
    auto& flux_ev = ms::photonflux_ev_v;
    auto& dlambda = ms::spectrumwavelengthdeltav;
    auto& denergy = ms::spectrumenergydeltav;
    ms::data_xyz_gridv.assign(static_cast<std::size_t>(n), {});

    for (int i = 1; i <= n; ++i) {
        const datamap::datapoints& p = at1(map, i);
        lambda(i) = p.x;
        irradiancev(i) = at1(p.valuev, 1);
        // Irradiance over photon energy; the factor 0.001 turns nm into micrometres, so 500 nm
        // enters as 0.5. The division by the elementary charge follows later, and only for the
        // copy per energy.
        flux(i) = irradiancev(i) / photonwavelength2energy(p.x * 0.001);
        // The wavelengths again, as interpolation targets for readinspectrum.
        at1(ms::data_xyz_gridv, i).x = p.x;
    }
    datamap::deallocatedatamapv(map);
    // Scaled before the conversion, so that the energy grid values, the integrals and the output
    // files all carry the number of suns.
    for (int i = 1; i <= n; ++i) {
        irradiancev(i) *= ms::numberofsuns;
        flux(i) *= ms::numberofsuns;
    }
    if (ms::numberofsuns != 1.0) {
        out::write("(A,F16.6,A)", {" number of suns = ", ms::numberofsuns, " (light intensity)"});
        out::write("(A,I6,A)", {" number of suns = ", static_cast<int>(std::trunc(ms::numberofsuns)),
                                " (light intensity) (integer)"});
    }
    const std::string suffix = sun_suffix();

    convertwavelength_to_energygrid(n, lambda.flat(), irradiancev.flat(), energy.flat(),
                                    irradiance_ev_v.flat());
    // Energy falls as wavelength rises, so the order is reversed: with n = 4, entry 1 goes to 4
    // and entry 2 to 3.
    for (int i = 1; i <= n; ++i)
        flux_ev(n + 1 - i) = flux(i);
    generalmath::determinegridvolumes(lambda.flat(), dlambda.flat());
    generalmath::determinegridvolumes(energy.flat(), denergy.flat());
    // Densities per energy, so that sums over either grid agree.
    for (int i = 1; i <= n; ++i) {
        const int k = n + 1 - i;
        // The ratio of the two control volumes keeps value times width unchanged: with dlambda =
        // 10 nm and denergy = 0.05 eV the factor is 200, so 1.5 per nm becomes 300 per eV, and
        // both 1.5 * 10 and 300 * 0.05 give 15.
        const double jacobian = dlambda(i) / denergy(k);
        irradiance_ev_v(k) *= jacobian;
        flux_ev(k) *= jacobian;
    }
    const double e = std::fabs(mod_physical_constants::electron_charge);
    // Dividing by e turns the eV of the photon energy into J and with it W into photons per
    // second; 0.0001 goes from 1/m^2 to 1/cm^2. The flux on the wavelength grid keeps its unit, as
    // its file header says.
    for (double& f : flux_ev)
        f = f / e * 0.0001; // photons/(cm^2 s eV)

    const auto intensity = [](std::string_view grid, double value, std::string_view tail) {
        out::write("(A,EN18.6,A)", {std::string(" intensity of solar radiation calculated from ") +
                                        std::string(grid) + " spectrum = ",
                                    value, tail});
    };
    // The same intensity is printed from four calculations for comparison: the two sums agree up
    // to rounding because of the Jacobian, while the integrator's values may differ from them.
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += irradiancev(i) * dlambda(i);
    intensity("wavelength   ", sum, " [W/m^2]");
    // The integrator's value over wavelength is the one kept in mod_solar.
    ms::power_solarintensity = mod_numericalintegration::integratearray(lambda.flat(), irradiancev.flat());
    intensity("wavelength   ", ms::power_solarintensity, " [W/m^2] (davint)");
    sum = 0.0;
    for (int k = 1; k <= n; ++k)
        sum += irradiance_ev_v(k) * denergy(k);
    intensity("photon energy", sum, " [W/m^2]");
    intensity("photon energy",
              mod_numericalintegration::integratearray(energy.flat(), irradiance_ev_v.flat()),
              " [W/m^2] (davint)");

    write(energy.flat(), irradiance_ev_v.flat(), "PhotonEnergy[eV] SpectralIrradiance[W/m^2*eV^-1]",
          "SolarSpectralIrradiance_eV");
    write(lambda.flat(), irradiancev.flat(), "PhotonWavelength[nm] SpectralIrradiance[W/m^2*nm^-1]",
          "SolarSpectralIrradiance");

    // The photon flux above each band gap: a sum over the energies at and
    // above it, taken from the top of the ascending grid down.
    array1<double> flux_bandgapv({n}, 0.0), current_bandgapv({n}, 0.0);
    double above = 0.0;
    for (int k = n; k >= 1; --k) {
        // With contributions 1, 2 and 4 for k = 1 to 3 the sums are 7, 6 and 4.
        above += flux_ev(k) * denergy(k);
        flux_bandgapv(k) = above;
    }
    // Points of equal energy must agree, and the lowest of them holds the full sum; going upwards
    // hands it on. With energies 1, 2, 2 the sums 7, 6, 4 become 7, 6, 6.
    for (int k = 2; k <= n; ++k)
        if (energy(k) == energy(k - 1)) flux_bandgapv(k) = flux_bandgapv(k - 1);
    // One elementary charge per photon; 10000 goes from 1/cm^2 to 1/m^2, so 1e17 photons/(cm^2 s)
    // give about 160 A/m^2.
    for (int k = 1; k <= n; ++k)
        current_bandgapv(k) = e * flux_bandgapv(k) * 10000.0; // A/m^2

    // Scratch for output in units of 10^18, used for the flux density and then again for the flux
    // above the gap.
    array1<double> scaled({n}, 0.0);
    for (int k = 1; k <= n; ++k)
        scaled(k) = flux_ev(k) * 1e-18;
    write(energy.flat(), scaled.flat(), "PhotonEnergy[eV] PhotonFluxDensity[10^18/cm^2*s^-1*eV^-1]",
          "PhotonFlux_eV");
    write(lambda.flat(), flux.flat(), "PhotonWavelength[nm] PhotonFluxDensity[W/m^2*nm^-1*eV^-1]",
          "PhotonFlux");
    for (int k = 1; k <= n; ++k)
        scaled(k) = flux_bandgapv(k) * 1e-18;
    write(energy.flat(), scaled.flat(), "BandGap[eV] PhotonFluxDensity[10^18/cm^2*s^-1]",
          "PhotonFlux_BandGap_eV");
    write(energy.flat(), current_bandgapv.flat(), "BandGap[eV] PhotonCurrent[A/m^2]",
          "PhotoCurrent_BandGap_eV");
}

// An optical spectrum is interpolated onto the wavelengths of the solar
// spectrum: without one there is nothing to interpolate onto.
void require_solar_spectrum(std::string_view kind, std::string_view specifier) {
    out::line(" Error import_data: The " + std::string(kind) +
              " spectrum is interpolated onto the wavelengths of the solar spectrum,");
    out::line("                    but no solar spectrum is imported.");
    out::line(
        " Please specify 'import-solar-spectrum = yes' and 'file-solar-spectrum' in '$optical-absorption'");
    out::line(" together with '" + std::string(specifier) + " = yes'.");
    stop();
}

void import_optical_spectra() {
    struct spectrum {
        bool imported;
        // kind is the word readinspectrum matches, name the one used in messages; they differ for
        // reflectivity.
        std::string_view kind, name, specifier;
        const std::string& file;
        array2<double>& result;
    };
    const spectrum spectra[] = {
        {ms::importabsorptionspectruml, "absorption", "absorption", "import-absorption-spectrum",
         ms::filenameabsorptionspectrumc, ms::absorptioncoefficientm},
        {ms::importreflectivityspectruml, "reflection", "reflectivity", "import-reflectivity-spectrum",
         ms::filenamereflectivityspectrumc, ms::reflectivitycoefficientm},
        {ms::importtransmissionspectruml, "transmission", "transmission", "import-transmission-spectrum",
         ms::filenametransmissionspectrumc, ms::transmissioncoefficientm},
    };
    // All requests are checked before the first file is read, so a missing solar spectrum ends the
    // run before any of these spectra is written.
    for (const spectrum& s : spectra)
        if (s.imported && !ms::importsolarspectruml) require_solar_spectrum(s.name, s.specifier);
    // Wavelengths, count and target coordinates come from import_solar_spectrum, which must have
    // run.
    for (const spectrum& s : spectra)
        if (s.imported)
            readinspectrum(s.kind, s.file, control_optics::opticsdirectoryc, ms::spectrumgridpoints,
                           ms::spectrumwavelengthv.flat(), ms::data_xyz_gridv, s.result);
}

} // namespace

std::string sun_suffix() {
    // Clamped before the cast, as converting a double outside the range of int is undefined: 2.7
    // gives 2, 3e9 gives INT_MAX.
    const double t = std::trunc(mod_solar::numberofsuns);
    const int suns = t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : static_cast<int>(t);
    return "_sun" + zero_padded_integer::int_to_char9999(suns);
}

// Writes the spectrum four times, as read and interpolated, each over wavelength and over energy,
// and leaves the interpolated one in result. wavelengths needs at least n_target entries and must
// describe the same points as data_xyz_gridv, since the interpolated values are paired with it by
// index.
void readinspectrum(std::string_view kindc, std::string_view filename, std::string_view directory,
                    int n_target, std::span<const double> wavelengths,
                    std::span<const datamap::datagrid> data_xyz_gridv, array2<double>& result) {
    datamap::datamapv_type map;
    const int n = importdatafromfile::readdatafile(filename, 1, 1, map);
    const std::string_view kind = trim(kindc);
    // An absorption of 1e4 1/cm is stored as 1e6 1/m; the other kinds have no unit.
    const double factor = kind == "absorption" ? 100.0 : 1.0; // 1/cm to 1/m
    std::vector<double> wavelengthv(static_cast<std::size_t>(n)), coefficientv(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        at1(wavelengthv, i) = at1(map, i).x;
        at1(coefficientv, i) = at1(at1(map, i).valuev, 1) * factor;
    }
    datamap::deallocatedatamapv(map);
    std::vector<double> energy_ev_v(wavelengthv.size()), coefficient_ev_v(wavelengthv.size());
    convertwavelength_to_energygrid(n, wavelengthv, coefficientv, energy_ev_v, coefficient_ev_v);

    // The files of each kind: its name (per energy with "_eV") and the
    // quantity of its header.
    struct kind_files {
        std::string_view kind, name, quantity;
    };
    static constexpr kind_files kinds[] = {
        {"absorption", "AbsorptionCoefficient", "AbsorptionCoefficient[1/m]"},
        {"reflection", "Reflectivity", "Reflectivity[]"},
        {"transmission", "Transmission", "Transmission[]"},
    };
    const kind_files* files = nullptr;
    for (const kind_files& k : kinds)
        if (k.kind == kind) files = &k;
    if (!files) {
        out::print({"Error ReadInSpectrum: kindC ill-defined. kindC = ", kindc});
        stop();
    }
    std::string name(files->name), name_ev = name + "_eV";
    const std::string header = "PhotonWavelength[nm] " + std::string(files->quantity),
                      header_ev = "PhotonEnergy[eV] " + std::string(files->quantity);
    out_avs::write1dvector_ijk(energy_ev_v, coefficient_ev_v, header_ev, name_ev, directory);
    out_avs::write1dvector_ijk(wavelengthv, coefficientv, header, name, directory);
    // The suffix keeps the interpolated files from overwriting those just written.
    name_ev += "_interpolated";
    name += "_interpolated";

    // The file is read a second time, now onto the target wavelengths, and again comes in its own
    // unit, so the factor has to be applied here too.
    importdatafromfile::readindatafromfile(result, 1, 1, n_target, filename, data_xyz_gridv);
    for (double& v : result)
        v *= factor;
    // A negative count is taken as 0, because the cast would otherwise wrap it to a huge size.
    const auto values = result.flat().first(static_cast<std::size_t>(std::max(n_target, 0)));
    energy_ev_v.assign(values.size(), 0.0);
    coefficient_ev_v.assign(values.size(), 0.0);
    convertwavelength_to_energygrid(n_target, wavelengths, values, energy_ev_v, coefficient_ev_v);
    out_avs::write1dvector_ijk(energy_ev_v, coefficient_ev_v, header_ev, name_ev, directory);
    out_avs::write1dvector_ijk(wavelengths.first(values.size()), values, header, name, directory);
}

void import_data() {
    // The section may have no entry, and then nothing else would reset switches left from an
    // earlier call.
    d::import_staticepsilon_datal = d::import_strain_datal = d::import_potential_datal = false;
    d::import_fermi_el_datal = d::import_fermi_hl_datal = d::import_generation_datal = false;
    read_section();
    if (ms::importsolarspectruml) import_solar_spectrum();
    import_optical_spectra();
    // Comes after all requested spectra are in place and before the release below.
    if (ms::calculatesolarcelll) light_generation::calculate_light_generation();
    if (ms::importsolarspectruml) {
        // Only the control volumes and the target coordinates are dropped; wavelengths, energies
        // and fluxes stay in mod_solar.
        ms::spectrumwavelengthdeltav.deallocate();
        ms::spectrumenergydeltav.deallocate();
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<datamap::datagrid>().swap(ms::data_xyz_gridv);
    }
    // Independent of the imports: it runs even when no spectrum was read.
    if (ms::calculateblackbodyspectruml) solar::calculateblackbodyspectrum();
}

} // namespace sq3::read_import_data
