/*
 * Writes the material parameters of the device in two forms: column files with one record per
 * material grid point, and listings with one block of specifiers per material. out_in settles the
 * directory, asks the $output-material entries which column files are wanted and sends those
 * through write_column_file. It then calls outputmaterialfordatabase, first for a requested grid
 * position and afterwards for all materials; that path runs through write_material and
 * write_block. The listings and several column files share small accessors that give 0 for a
 * missing band. The chosen base directory stays in materialdirectory_out_c, which out_in must set
 * before it derives a step directory.
 */
#include "output/out_in.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/doping/doping_functions.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"
#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"
#include "input_parser/piezo_pyro_electricity/sp_polar.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "output/mod_import_data.hpp"

#include <fstream>

namespace sq3::mod_materialparameters {

// Holds the base directory only; the subdirectory of a single step is local to out_in.
std::string materialdirectory_out_c;

void reset() {
    materialdirectory_out_c.clear();
}

namespace {
// A static object, so reset is handed to run_state during start-up without a call from elsewhere
// in this code.
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::mod_materialparameters

namespace sq3::module_out_in {

namespace {

using fortran_format::item;
using fortran_text::trim;
using items = std::vector<item>;

// Writes the records of one formatted line.
void put(std::ostream& f, std::string_view format, const items& values) {
    // Rendering may yield more than one record for a format, and each gets its own line end.
    for (const auto& l : fortran_format::render(format, values))
        f << l << '\n';
}

// The values of a specifier line start after column 39, so a continuation line needs 39 blanks in
// front to stay aligned.
const std::string blanks39(39, ' ');
// The closing mark stands in column 92 on all framed lines. A line with three values reaches it as
// 39 + 3 * 16 + 4 blanks = 91 columns, followed by the mark.
const std::string empty_comment = std::string(91, ' ') + "!";
const std::string frame = "!" + std::string(90, '-') + "!";

// Exactly n values (missing ones 0), so that every field of the line is filled.
std::vector<double> first(std::vector<double> v, std::size_t n) {
    // A longer list is cut as well, so callers may index up to n - 1 whatever length the accessor
    // returned.
    v.resize(n, 0.0);
    return v;
}

// Bands 1 to 3 are always written; a band the material does not have is
// written as 0 (its minima as none) instead of being asked of the accessors,
// which stop on it. Materials with a single conduction band, such as the
// nitrides, thus get their files.
bool has_cb(int n, int b) {
    // Bands count from 1 and only the upper end is tested, so b must be at least 1.
    return b <= num_cbands(n);
}
bool has_vb(int n, int b) {
    return b <= num_vbands(n);
}
int cb_deg(int n, int b) {
    return has_cb(n, b) ? cb_degeneracy(n, b) : 0;
}
int vb_deg(int n, int b) {
    return has_vb(n, b) ? vb_degeneracy(n, b) : 0;
}
double cb_np(int n, int b, const band_parameters::alloy_content& x) {
    return has_cb(n, b) ? cb_nonpar(n, b, x) : 0.0;
}
double vb_np(int n, int b, const band_parameters::alloy_content& x) {
    return has_vb(n, b) ? vb_nonpar(n, b, x) : 0.0;
}
double cb_e(int n, int b, const band_parameters::alloy_content& x) {
    return has_cb(n, b) ? cb_energy(n, b, x) : 0.0;
}
std::vector<double> cb_m(int n, int b, const band_parameters::alloy_content& x) {
    // A missing band contributes an empty list, which becomes three zeros; the three mass columns
    // thus stay in place.
    return first(has_cb(n, b) ? cb_masses(n, b, x) : std::vector<double>{}, 3);
}
std::vector<double> vb_m(int n, int b, const band_parameters::alloy_content& x) {
    return first(has_vb(n, b) ? vb_masses(n, b, x) : std::vector<double>{}, 3);
}
// A count of 0 makes the loops in minima skip the band, so no k vector or mass matrix is requested
// for it.
int cb_min(int n, int b) {
    return has_cb(n, b) ? num_cb_min(n, b) : 0;
}
int vb_min(int n, int b) {
    return has_vb(n, b) ? num_vb_min(n, b) : 0;
}

// Appends to what is already there, so the order of the calls fixes the order of the items, which
// must fit the format.
void add(items& it, const std::vector<double>& v) {
    for (double d : v)
        it.emplace_back(d);
}

// A specifier line: one blank, the name, the padding of the format, " = ",
// the values and the trailing texts.
void spec(std::ostream& f, std::string_view format, std::string_view name, const std::vector<double>& v,
          std::initializer_list<std::string_view> tail) {
    // These are three text items, so each format passed here must begin with A, A, a padding and
    // A. The padding makes up for the length of the name: for band-shift, 1 + 10 + 25 + 3 gives
    // the 39 columns.
    items it{" ", name, " = "};
    add(it, v);
    for (auto t : tail)
        it.emplace_back(t);
    put(f, format, it);
}

// Like spec, but for integers and with the closing mark added here. The format supplies the blanks
// before it: three I3 fields and 43x fill the 52 columns from 40 to 91.
void spec_int(std::ostream& f, std::string_view format, std::string_view name, std::initializer_list<int> v) {
    items it{" ", name, " = "};
    for (int i : v)
        it.emplace_back(i);
    it.emplace_back("!");
    put(f, format, it);
}

// Set leading_text to false when the format itself starts with 39x. Passing the blanks there would
// hand a text to the first number field and shift all later items by one.
void cont(std::ostream& f, std::string_view format, const std::vector<double>& v,
          std::initializer_list<std::string_view> tail, bool leading_text = true) {
    items it;
    if (leading_text) it.emplace_back(blanks39);
    add(it, v);
    for (auto t : tail)
        it.emplace_back(t);
    put(f, format, it);
}

// The minima of bands 1 to 3 with their k vectors and mass axes.
void minima(std::ostream& f, int n, const band_parameters::alloy_content& x, bool conduction) {
    // One flag switches all accessors, names and paddings between conduction and valence bands, so
    // both listings have the same layout.
    const auto count = [&](int b) { return conduction ? cb_min(n, b) : vb_min(n, b); };
    const std::string_view count_name =
        conduction ? "number-of-minima-of-cband" : "number-of-minima-of-vband";
    spec_int(f, "(A,A,10x,A,I3,I3,I3,43x,A)", count_name, {count(1), count(2), count(3)});
    const std::string_view kname = conduction ? "conduction-band-minima" : "valence-band-minima";
    // The two paddings differ because the names do: 22 + 13 and 19 + 16 both come to 35 columns.
    const std::string kformat =
        conduction ? "(A,A,13x,A,D16.6,D16.6,D16.6,4x,A)" : "(A,A,16x,A,D16.6,D16.6,D16.6,4x,A)";
    // The specifier name goes on the first vector found, not on band 1. If band 1 has no minima,
    // the first minimum of band 2 carries it and later ones are continuation lines.
    bool named = false;
    for (int b = 1; b <= 3; ++b) {
        for (int k = 1; k <= count(b); ++k) {
            const auto kv = conduction ? cb_c_kxyz(n, b, k, x) : vb_c_kxyz(n, b, k, x);
            const std::vector<double> v(kv.begin(), kv.end());
            if (!named) {
                spec(f, kformat, kname, v, {"!"});
                named = true;
            } else {
                cont(f, "(A,D16.6,D16.6,D16.6,4x,A)", v, {"!"});
            }
        }
        // Written for a band without minima too, so there are three such lines whatever the counts
        // are.
        f << empty_comment << '\n';
    }
    const std::string_view mname = conduction ? "principal-axes-cb-masses" : "principal-axes-vb-masses";
    // The mass axes form a second specifier with its own name, so the search for the first line
    // starts again.
    named = false;
    for (int b = 1; b <= 3; ++b) {
        for (int k = 1; k <= count(b); ++k) {
            const auto m = conduction ? cb_trans_matrix_mass(n, b, k, x) : vb_trans_matrix_mass(n, b, k, x);
            // Each minimum gives one line per matrix row; a band with two minima therefore takes
            // six lines.
            for (int i = 0; i < 3; ++i) {
                const auto& row = m[static_cast<std::size_t>(i)];
                const std::vector<double> v(row.begin(), row.end());
                if (!named) {
                    spec(f, "(A,A,11x,A,D16.6,D16.6,D16.6,4x,A)", mname, v, {"!"});
                    named = true;
                } else {
                    cont(f, "(39x,D16.6,D16.6,D16.6,4x,A)", v, {"!"}, false);
                }
            }
        }
        f << empty_comment << '\n';
    }
}

// Elastic constants all 0 are those of air, which the checks of the
// constants pass: the moduli of the listing are then not numbers, and the
// run's check of its results fails on them. Which entry gives them is said
// here, where a material that is no air most likely got them from a slip.
void name_elastic_constants_of_air(int n) {
    out::line(
        " Warning OutputMaterialForDatabase: The elastic constants of material " + std::to_string(n) + " '" +
        std::string(fortran_text::trim(band_parameters::material_name(n))) +
        "' are all 0, as of air, without elasticity: its Young's modulus and Poisson ratio are not numbers. "
        "The elastic constants stand at:");
    // The message just written ends in a colon and leads over to this call, so nothing should be
    // printed between the two.
    band_parameters::place_record_value(n, "elastic-constants", "bow-elastic-constants");
}

// Writes the complete block for material number n. Here zb selects between the layouts tagged zb
// and wz, which differ in how many constants they hold. The content x must be the one from which
// label was built. Specifiers whose effect is already contained in other values are written as 0.
void write_block(std::ostream& f, int n, bool zb, const std::string& label,
                 const band_parameters::alloy_content& x) {
    const std::string tag = zb ? "zb" : "wz";
    f << frame << '\n';
    f << "$binary-" << tag << "-default" << std::string(73, ' ') << "!\n";
    f << " binary-type                         = " << label << "-" << tag << "-default\n";
    const int ncb = num_cbands(n), nvb = num_vbands(n);
    spec_int(f, "(A,A,19x,A,I3,49x,A)", "conduction-bands", {ncb});
    // Masses are listed for each band the material has, whereas degeneracies, nonparabolicities
    // and energies below have three fixed places. With one conduction band there is one mass line
    // but still three degeneracies, the last two 0.
    for (int b = 1; b <= ncb; ++b) {
        const auto m = cb_m(n, b, x);
        if (b == 1)
            spec(f, "(A,A,13x,A,D16.6,D16.6,D16.6,A,A)", "conduction-band-masses", m, {"    ! ", "[m0]"});
        else
            cont(f, "(A,D16.6,D16.6,D16.6,A,A)", m, {"    ! ", "[m0]"});
    }
    spec_int(f, "(A,A,7x,A,I3,I3,I3,43x,A)", "conduction-band-degeneracies",
             {cb_deg(n, 1), cb_deg(n, 2), cb_deg(n, 3)});
    spec(f, "(A,A,2x,A,D16.6,D16.6,D16.6,A,A)", "conduction-band-nonparabolicities",
         {cb_np(n, 1, x), cb_np(n, 2, x), cb_np(n, 3, x)}, {"    ! ", "[1/eV]"});
    // Kept in a variable because the band gaps further down are computed from the same three
    // energies.
    const std::vector<double> ecb = {cb_e(n, 1, x), cb_e(n, 2, x), cb_e(n, 3, x)};
    spec(f, "(A,A,11x,A,D16.6,D16.6,D16.6,A,A,A)", "conduction-band-energies", ecb,
         {"    ! ", "[eV]", "  contains 'band-shift' and 'varshni-parameters'"});
    spec_int(f, "(A,A,22x,A,I3,49x,A)", "valence-bands", {nvb});
    for (int b = 1; b <= nvb; ++b) {
        const auto m = vb_m(n, b, x);
        if (b == 1)
            spec(f, "(A,A,16x,A,D16.6,D16.6,D16.6,A,A)", "valence-band-masses", m, {"    ! ", "[m0]"});
        else
            cont(f, "(A,D16.6,D16.6,D16.6,A,A)", m, {"    ! ", "[m0]"});
    }
    spec_int(f, "(A,A,10x,A,I3,I3,I3,43x,A)", "valence-band-degeneracies",
             {vb_deg(n, 1), vb_deg(n, 2), vb_deg(n, 3)});
    spec(f, "(A,A,5x,A,D16.6,D16.6,D16.6,A,A)", "valence-band-nonparabolicities",
         {vb_np(n, 1, x), vb_np(n, 2, x), vb_np(n, 3, x)}, {"    ! ", "[1/eV]"});
    // Only band 1 is asked for, and this single energy is also the reference for the band gaps
    // below.
    const double evb = vb_energy(n, 1, x);
    spec(f, "(A,A,14x,A,D16.6,A,A,A)", "valence-band-energies", {evb},
         {std::string(36, ' ') + "! ", "[eV]", "  contains 'band-shift'"});
    // The coefficients are 0 because the conduction band energies above already contain their
    // effect. Nonzero values here would count it twice when the block is used as input.
    spec(f, "(A,A,17x,A,D16.6,D16.6,D16.6,A,A,A)", "varshni-parameters", {0.0, 0.0, 0.0},
         {"    ! alpha ", "[eV/K]", " (Gamma, L, X)"});
    cont(f, "(A,D16.6,D16.6,D16.6,A,A,A)", {0.0, 0.0, 0.0}, {"    ! beta  ", "[K]", "    (Gamma, L, X)"});
    f << empty_comment << '\n';
    spec(f, "(A,A,8x,A,D16.6,D16.6,D16.6,A,A)", "static-dielectric-constants", first(st_dielc(n, x), 3),
         {"    ! ", "[]"});
    spec(f, "(A,A,8x,A,D16.6,36x,A,A)", "optical-dielectric-constant", {op_dielc(n, x)}, {"! ", "[]"});
    f << empty_comment << '\n';
    // Zero for the same reason: the conduction and valence band energies both contain the shift.
    spec(f, "(A,A,25x,A,D16.6,36x,A,A)", "band-shift", {0.0}, {"! ", "[eV]"});
    f << empty_comment << '\n';
    spec(f, "(A,A,2x,A,D16.6,36x,A,A)", "absolute-deformation-potential-vb", {abs_defpot_vb(n, x)},
         {"! ", "[eV]"});
    spec(f, "(A,A,A,D16.6,D16.6,D16.6,4x,A,A)", "absolute-deformation-potentials-cbs",
         first(abs_defpot_cbs(n, x), 3), {"! ", "[eV]"});
    // The zb layout has two constants on one line, the wz layout six on two lines. Each list is
    // brought to that length first, so the fixed indices below exist.
    const auto uvb = uniax_vb_defpots(n, x);
    if (zb) {
        spec(f, "(A,A,4x,A,D16.6,D16.6,20x,A,A)", "uniax-vb-deformation-potentials", first(uvb, 2),
             {"! ", "[eV]"});
    } else {
        const auto u = first(uvb, 6);
        spec(f, "(A,A,4x,A,D16.6,D16.6,D16.6,4x,A,A)", "uniax-vb-deformation-potentials", {u[0], u[1], u[2]},
             {"! ", "[eV]"});
        cont(f, "(39x,D16.6,D16.6,D16.6,4x,A,A)", {u[3], u[4], u[5]}, {"! ", "[eV]"}, false);
    }
    spec(f, "(A,A,4x,A,D16.6,D16.6,D16.6,4x,A,A)", "uniax-cb-deformation-potentials",
         first(uniax_cb_defpots(n, x), 3), {"! ", "[eV]"});
    f << empty_comment << '\n';
    spec(f, "(A,A,18x,A,D16.6,D16.6,D16.6,4x,A,A,A)", "lattice-constants", first(lattice_co(n, x), 3),
         {"! ", "[nm]", "  including 'lattice-constants-temp-coeff'"});
    // The lattice constants above are written with the temperature term included, hence zeros.
    spec(f, "(A,A,7x,A,D16.6,D16.6,D16.6,4x,A,A)", "lattice-constants-temp-coeff", {0.0, 0.0, 0.0},
         {"! ", "[nm/K]"});
    // Three constants for zb and five for wz. The first three share one line in both layouts; the
    // wz layout adds a second line with the other two.
    const auto c = first(elastic_constants(n, x), zb ? 3 : 5);
    spec(f, "(A,A,18x,A,D16.6,D16.6,D16.6,4x,A,A)", "elastic-constants", {c[0], c[1], c[2]}, {"! ", "[GPa]"});
    if (zb) {
        // This line starts with the comment mark because the moduli are derived from the three
        // constants and are no specifier of their own.
        put(f, "(A,D16.6,A,A,A,D16.6,A,A,A,D16.6,A,A,A,D16.6)",
            {"! bulk modulus = ", bulkmodulus(c[0], c[1]), " ", "[GPa]",
             ", shear modulus = ", shearmodulus(c[0], c[1], c[2]), " ", "[GPa]",
             ", Young's modulus = ", youngmodulus(c[0], c[1], c[2]), " ", "[GPa]",
             ", Poisson ratio = ", poissonratio(c[0], c[1], c[2])});
        // The comparison is with exactly 0, and a list that came back empty counts too, as it was
        // filled with zeros.
        if (c[0] == 0 && c[1] == 0 && c[2] == 0) name_elastic_constants_of_air(n);
    } else {
        // Two values and 20 blanks take 52 columns, as three values and 4 blanks do, so the mark
        // stays in column 92.
        cont(f, "(39x,D16.6,D16.6,20x,A,A)", {c[3], c[4]}, {"! ", "[GPa]"}, false);
    }
    spec(f, "(A,A,11x,A,D16.6,D16.6,D16.6,4x,A,A)", "piezo-electric-constants",
         first(mod_piezo_constants::piezo_constants(n, x), 3), {"! ", "[C/m^2]"});
    // Only the wz layout has this specifier; a zb block goes on without it.
    if (!zb) {
        const auto p = sp_polar_xyz(n, x);
        spec(f, "(A,A,18x,A,D16.6,D16.6,D16.6,4x,A,A)", "pyro-polarization", {p[0], p[1], p[2]},
             {"! ", "[C/m^2]"});
    }
    f << empty_comment << '\n';
    const std::string hb = "[hbar^2/2m]";
    // The gaps are computed for zb only. For wz these zeros are what the comment line on band gaps
    // shows.
    std::vector<double> gaps = {0.0, 0.0, 0.0};
    if (zb) {
        spec(f, "(A,A,15x,A,D16.6,D16.6,D16.6,D16.6,D16.6,4x,A,A)", "Luttinger-parameters",
             first(kp_luttinger_params(n, x), 5), {"! ", "[]"});
        const auto k6 = first(kp_6x6_params(n, x), 4);
        spec(f, "(A,A,19x,A,D16.6,D16.6,D16.6,4x,A,A,1x,A,1x,A)", "6x6kp-parameters", {k6[0], k6[1], k6[2]},
             {"! ", hb, hb, hb});
        cont(f, "(A,D16.6,36x,A,A)", {k6[3]}, {"! ", "[eV]"});
        // A third of k6[3] is taken off because the valence band energy is an average lying that
        // far below the band edge. With a conduction band at 3.0, an average of 1.4 and k6[3] =
        // 0.3, the gap is 3.0 - 1.4 - 0.1 = 1.5 eV.
        for (std::size_t b = 0; b < 3; ++b)
            gaps[b] = ecb[b] - evb - k6[3] / 3.0;
    } else {
        // Nine values on three lines for wz: six without unit, then three energies in eV.
        const auto k6 = first(kp_6x6_params(n, x), 9);
        spec(f, "(A,A,19x,A,D16.6,D16.6,D16.6,4x,A,A,1x,A,1x,A)", "6x6kp-parameters", {k6[0], k6[1], k6[2]},
             {"! ", "[]"});
        cont(f, "(39x,D16.6,D16.6,D16.6,4x,A)", {k6[3], k6[4], k6[5]}, {"! []"}, false);
        cont(f, "(A,D16.6,D16.6,D16.6,4x,A,A)", {k6[6], k6[7], k6[8]}, {"! ", "[eV]"});
    }
    put(f, "(A,D16.6,D16.6,D16.6,A)",
        {"!band-gaps                           = ", gaps[0], gaps[1], gaps[2], "    ! [eV] Gamma,L,X"});
    if (zb) {
        // Six values for zb. The second line mixes units, which its trailing texts name in the
        // order of the columns.
        const auto k8 = first(kp_8x8_params(n, x), 6);
        spec(f, "(A,A,19x,A,D16.6,D16.6,D16.6,4x,A,A,1x,A,1x,A,1x,A)", "8x8kp-parameters",
             {k8[0], k8[1], k8[2]}, {"! ", hb, hb, hb});
        cont(f, "(A,D16.6,D16.6,D16.6,4x,A,A,1x,A,1x,A)", {k8[3], k8[4], k8[5]}, {"! ", hb, "[eV]", "[]"});
    } else {
        // Thirteen values for wz, split over five lines as 3 + 3 + 3 + 2 + 2. The two energies are
        // k8[9] and k8[10].
        const auto k8 = first(kp_8x8_params(n, x), 13);
        spec(f, "(A,A,19x,A,D16.6,D16.6,D16.6,4x,A,A,1x,A,1x,A)", "8x8kp-parameters", {k8[0], k8[1], k8[2]},
             {"! ", "[]"});
        cont(f, "(39x,D16.6,D16.6,D16.6,4x,A)", {k8[3], k8[4], k8[5]}, {"! []"}, false);
        cont(f, "(39x,D16.6,D16.6,D16.6,4x,A)", {k8[6], k8[7], k8[8]}, {"! []"}, false);
        cont(f, "(39x,D16.6,D16.6,20x,A)", {k8[9], k8[10]}, {"! [eV]"}, false);
        cont(f, "(39x,D16.6,D16.6,20x,A)", {k8[11], k8[12]}, {"! []"}, false);
    }
    spec(f, "(A,A,19x,A,D16.6,36x,A,A)", "LO-phonon-energy", {lo_phonon_energy(n, x)}, {"! ", "[eV]"});
    f << empty_comment << '\n';
    minima(f, n, x, true);
    minima(f, n, x, false);
    f << "$end_binary-" << tag << "-default" << std::string(69, ' ') << "!\n";
    f << frame << '\n';
}

// One column file: its specifier, the header after the coordinate names
// (nullptr: none), the line format, whether the alloy content is needed,
// and the items of one point line.
struct point_values {
    int p = 0; // material grid point
    int m = 0; // material (index in material_info)
    int n = 0; // material number for the accessors
    // Material model number: 1 and 2 are written as zb, 3 and 4 as wz; 2 and 4 are the ternaries.
    int kind = 0;
    // Both pointers refer to locals of write_column_file and are valid only while one point is
    // being written.
    const std::vector<double>* r = nullptr; // coordinates
    // Stays at a single 0 when the file does not ask for the alloy content or the material is no
    // ternary.
    const band_parameters::alloy_content* x = nullptr;
};

struct column_file {
    std::string_view specifier;
    const char* header;
    // The repeat count should cover the coordinates and all values, since a format that runs out
    // of fields starts a new record. Three coordinates and the thirteen wz values of
    // 8x8kp-parameters need 16.
    std::string_view format;
    // An entry whose function reads the alloy content must set this to true, otherwise it gets a
    // content of 0 even in a ternary.
    bool alloy;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need per point has to come through point_values.
    void (*values)(const point_values&, items&);
};

// Adds as many numbers as the domain has dimensions, so the column count of a file depends on the
// simulation.
void coords(const point_values& v, items& it) {
    add(it, *v.r);
}

// Files are written in the order of this table. Some entries put the coordinates first and others
// last, so the format, the header and the order of the items have to be changed together.
const column_file column_files[] = {
    {"number-of-conduction-bands", nullptr, "(I2,8(\" \",E16.6))", false,
     [](const point_values& v, items& it) {
         // The count comes first because the format opens with I2; a coordinate in that place
         // would meet an integer field.
         it.emplace_back(num_cbands(v.n));
         coords(v, it);
     }},
    {"conduction-band-energies", "  cb1[eV]  cb2[eV]  cb3[eV]", "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         for (int b = 1; b <= 3; ++b)
             it.emplace_back(cb_e(v.n, b, *v.x));
     }},
    {"conduction-band-masses",
     "  m_cb1_11[m0]  m_cb1_22[m0]  m_cb1_33[m0]  m_cb2_11[m0]  m_cb2_22[m0]  m_cb2_33[m0]  m_cb3_11[m0]  "
     "m_cb3_22[m0]  m_cb3_33[m0]",
     "(20(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         // Bands a material lacks add three zeros each, so the lines keep nine mass columns under
         // the header in each region of the device.
         for (int b = 1; b <= 3; ++b)
             add(it, cb_m(v.n, b, *v.x));
     }},
    {"conduction-band-nonparabolicities", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         for (int b = 1; b <= 3; ++b)
             it.emplace_back(cb_np(v.n, b, *v.x));
         coords(v, it);
     }},
    {"conduction-band-degeneracies", nullptr, "(I2,I2,I2,8(\" \",E16.6))", false,
     [](const point_values& v, items& it) {
         for (int b = 1; b <= 3; ++b)
             it.emplace_back(cb_deg(v.n, b));
         coords(v, it);
     }},
    {"valence-band-energies", "  E_v,av[eV]", "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         it.emplace_back(vb_energy(v.n, 1, *v.x));
     }},
    {"valence-band-masses",
     "  m_vb1_11[m0]  m_vb1_22[m0]  m_vb1_33[m0]  m_vb2_11[m0]  m_vb2_22[m0]  m_vb2_33[m0]  m_vb3_11[m0]  "
     "m_vb3_22[m0]  m_vb3_33[m0]",
     "(20(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         for (int b = 1; b <= 3; ++b)
             add(it, vb_m(v.n, b, *v.x));
     }},
    {"valence-band-nonparabolicities", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         for (int b = 1; b <= 3; ++b)
             it.emplace_back(vb_np(v.n, b, *v.x));
         coords(v, it);
     }},
    {"number-of-valence-bands", nullptr, "(I2,8(\" \",E16.6))", false,
     [](const point_values& v, items& it) {
         it.emplace_back(num_vbands(v.n));
         coords(v, it);
     }},
    {"valence-band-degeneracies", nullptr, "(I2,I2,I2,8(\" \",E16.6))", false,
     [](const point_values& v, items& it) {
         for (int b = 1; b <= 3; ++b)
             it.emplace_back(vb_deg(v.n, b));
         coords(v, it);
     }},
    {"static-dielectric-constants", "eps_static_xx[]  eps_static_yy[]  eps_static_zz[]", "(8(\" \",E16.6))",
     true,
     [](const point_values& v, items& it) {
         coords(v, it);
         // Imported data give one number per material grid point, which is repeated for the three
         // diagonal columns. Otherwise the constants come from the material and its alloy content.
         if (mod_import_data::import_staticepsilon_datal) {
             const double e = input_block_two::epsilon_material(v.p);
             add(it, {e, e, e});
         } else {
             add(it, first(st_dielc(v.n, *v.x), 3));
         }
     }},
    {"optical-dielectric-constant", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         it.emplace_back(op_dielc(v.n, *v.x));
     }},
    {"LO-phonon-energy", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         it.emplace_back(lo_phonon_energy(v.n, *v.x));
     }},
    {"lattice-constants", nullptr, "(8(\" \",E14.7))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         // The list is added at the length the accessor returns, without filling, so lines in
         // different materials may differ in their number of columns. The same holds for the other
         // entries that add a list directly.
         add(it, lattice_co(v.n, *v.x));
     }},
    {"elastic-constants", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         add(it, elastic_constants(v.n, *v.x));
     }},
    {"absolute-deformation-potentials-cbs", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         add(it, abs_defpot_cbs(v.n, *v.x));
         coords(v, it);
     }},
    {"absolute-deformation-potential-vb", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         it.emplace_back(abs_defpot_vb(v.n, *v.x));
         coords(v, it);
     }},
    {"uniax-cb-deformation-potentials", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         add(it, uniax_cb_defpots(v.n, *v.x));
         coords(v, it);
     }},
    {"uniax-vb-deformation-potentials", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         add(it, uniax_vb_defpots(v.n, *v.x));
         coords(v, it);
     }},
    {"Luttinger-parameters", nullptr, "(8(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         add(it, kp_luttinger_params(v.n, *v.x));
     }},
    {"6x6kp-parameters", nullptr, "(12(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         add(it, kp_6x6_params(v.n, *v.x));
     }},
    {"8x8kp-parameters", nullptr, "(16(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         add(it, kp_8x8_params(v.n, *v.x));
     }},
    {"alloy-concentration", nullptr, "(4(\" \",E16.6))", true,
     [](const point_values& v, items& it) {
         coords(v, it);
         // One column per alloy content; points in materials that are no ternary show a single 0.
         add(it, *v.x);
     }},
    {"doping-concentration", nullptr, "(20(\" \",E19.6E3))", false,
     [](const point_values& v, items& it) {
         coords(v, it);
         // One column per doping function, in the order of their numbers. The format has 20
         // fields, so with three coordinates there is room for 17 functions on a line.
         const int functions = doping_functions::num_doping_functions();
         for (int k = 1; k <= functions; ++k)
             it.emplace_back(doping_functions::doping_concentration(k, v.p, *v.r, v.n));
     }},
    {"material-numbers", nullptr, "(I2,8(\" \",E16.6))", false,
     [](const point_values& v, items& it) {
         // This is the index into material_info, not the material number that the parameter
         // accessors take.
         it.emplace_back(v.m);
         coords(v, it);
     }},
    {"spontaneous-polarization", nullptr, "(9(\"  \",E13.6))", true,
     [](const point_values& v, items& it) {
         // Only the third component is written, ahead of the coordinates.
         it.emplace_back(sp_polar_xyz(v.n, *v.x)[2]);
         coords(v, it);
     }},
    {"piezoelectric-polarization", nullptr, "(9(\"  \",E13.6))", true,
     [](const point_values& v, items& it) {
         const auto e = first(mod_piezo_constants::piezo_constants(v.n, *v.x), 3);
         // For zb only the third constant is written and for wz all three, so the coordinates
         // start in a different column depending on the material at the point.
         if (v.kind <= 2)
             it.emplace_back(e[2]);
         else
             add(it, e);
         coords(v, it);
     }},
};

// The number of names must follow the number of coordinates that coords adds; any dimension other
// than 1 or 2 is treated as 3.
std::string coordinate_names() {
    switch (module_common_masks::domain_dimension) {
    case 1:
        return " x[nm]";
    case 2:
        return " x[nm]  y[nm]";
    default:
        return " x[nm]  y[nm]  z[nm]";
    }
}

// The value of the specifier in the entry the walk ends on; nothing when
// an entry does not give it.
std::optional<std::string> walked_text(std::string_view specifier) {
    block_entries::entries e("$output-material");
    std::optional<std::string> value;
    while (e.next()) {
        std::string v;
        // A single entry without the specifier cancels the file even if an earlier one named it.
        // With "a" and then "b" the result is "b"; with no entry at all it is empty.
        if (!e.get(specifier, v)) return std::nullopt;
        value = v;
    }
    return value;
}

// One pass over the material grid per file.
void write_column_file(const column_file& c, const std::string& path) {
    result_stream f(directoryfileexist::native_path(path), std::ios::trunc);
    if (!f) {
        out::print({"Error out_in: Unable to open file: ", path});
        stop();
    }
    // Without a header the file starts directly with the first grid point, and the coordinate
    // names are left out as well.
    if (c.header) {
        if (c.specifier == "static-dielectric-constants") {
            // This header text has no leading blanks of its own, so the format puts four between
            // it and the coordinate names.
            put(f, "(A,4x,A)", {coordinate_names(), c.header});
            if (mod_import_data::import_staticepsilon_datal)
                out::write("(A,A)", {" Writing out imported static dielectric constants to file: ", path});
        } else {
            f << coordinate_names() << c.header << '\n';
        }
    }
    const auto& grid = module_common_grid_conversion::grid_size;
    int points = 1;
    // Only the directions of the domain count: a grid of 101 by 51 nodes in two dimensions gives
    // 5151 points.
    for (int d = 0; d < module_common_masks::domain_dimension; ++d)
        points *= grid[static_cast<std::size_t>(d)];
    std::vector<double> r(static_cast<std::size_t>(module_common_masks::domain_dimension), 0.0);
    band_parameters::alloy_content x = {0.0};
    items it;
    for (int p = 1; p <= points; ++p) {
        // The way from a point to its material has two steps: the point gives its region cluster,
        // and the cluster gives the index into material_info. All three tables are addressed from
        // 1.
        const int m = at1(module_cluster_to_material::cluster_to_material,
                          at1(mod_belongs_to_cluster::belongs_to_cluster, p));
        const auto& info = at1(module_type_material_info::material_info, m);
        // The coordinates must be filled before the alloy profile is evaluated, because the
        // profile takes them as its argument.
        module_common_grid_conversion::get_geo_coordinates(r, p);
        // A binary's parameters do not depend on an alloy content.
        const bool ternary = info.material_model_number == 2 || info.material_model_number == 4;
        // Set back at each point; otherwise a binary next to a ternary would be written with the
        // content of the point before.
        x = {0.0};
        if (c.alloy && ternary)
            x = mod_alloy::alloy(info.alloy_function_number, info.alloy_function_instance, r);
        const point_values v{p, m, info.material_number, info.material_model_number, &r, &x};
        // The list is reused for all points and has to be emptied, or each record would repeat the
        // earlier ones.
        it.clear();
        c.values(v, it);
        for (const auto& l : fortran_format::render(c.format, it))
            f << l << '\n';
    }
}

std::vector<double> coordinates_of(int p) {
    std::vector<double> r(static_cast<std::size_t>(module_common_masks::domain_dimension), 0.0);
    module_common_grid_conversion::get_geo_coordinates(r, p);
    return r;
}

// Writes the file of material m (1-based); false when a ternary without a
// constant profile cannot be written.
bool write_material(std::string_view directory, int m, std::optional<int> point) {
    const auto& info = at1(module_type_material_info::material_info, m);
    const int kind = info.material_model_number;
    // The number decides the layout and whether an alloy content is needed, so values outside 1 to
    // 4 stop the run before anything is written.
    if (kind < 1 || kind > 4) {
        out::print({"Error OutputMaterialForDatabase: material_model ill-defined."});
        stop();
    }
    const bool zb = kind <= 2;
    const bool ternary = kind == 2 || kind == 4;
    band_parameters::alloy_content x = {0.0};
    if (ternary) {
        // A given point fixes the alloy content even where the profile varies. Without a point
        // only a constant profile has one content for the whole material.
        if (point) {
            x = mod_alloy::alloy(info.alloy_function_number, info.alloy_function_instance,
                                 coordinates_of(*point));
        } else {
            // Returning here, before the file is opened, leaves no empty file behind for the
            // skipped material.
            if (trim(info.alloy_function) != "constant") return false;
            // With a constant profile any point would do, so the first one is used.
            x = mod_alloy::alloy(info.alloy_function_number, info.alloy_function_instance, coordinates_of(1));
        }
    }
    std::string label(trim(info.material_name));
    // The label of a ternary also carries its content. A material M with a single content of 0.3
    // becomes "M,x= 0.300,1-x= 0.700", as F6.3 pads the numbers to six columns.
    if (ternary) {
        items it{label, ",x="};
        for (double v : x)
            it.emplace_back(v);
        it.emplace_back(",1-x=");
        for (double v : x)
            it.emplace_back(1.0 - v);
        // The format gets one F6.3 per content on either side of the second text. Two contents
        // give (A,A,F6.3,F6.3,A,F6.3,F6.3).
        std::string format = "(A,A";
        for (std::size_t i = 0; i < x.size(); ++i)
            format += ",F6.3";
        format += ",A";
        for (std::size_t i = 0; i < x.size(); ++i)
            format += ",F6.3";
        format += ")";
        label.clear();
        for (const auto& l : fortran_format::render(format, it))
            label += l;
    }
    // Only the file name uses this converted label; the block itself is written with the label as
    // built above.
    const std::string safe = directoryfileexist::file_label(label);
    // The number m keeps apart the files of two materials that share a name, and the other prefix
    // separates the listing at a grid point from those of whole materials.
    const std::string filename =
        point ? "MaterialParameters_GridPoint_" + safe + ".dat"
              : "MaterialParameters_Material" + zero_padded_integer::int_to_char999(m) + "_" + safe + ".dat";
    // No separator is added here, so the directory has to end in one.
    const std::string path = std::string(trim(directory)) + filename;
    if (point)
        out::write("(A,I12,A)",
                   {" Writing material parameters for material grid point = ", *point, " to file:"});
    else
        out::write("(A,A,A)",
                   {" Writing material parameters for material '", trim(info.material_name), "' to file:"});
    out::write("(1x,A)", {path});
    result_stream f(directoryfileexist::native_path(path), std::ios::trunc);
    if (!f) {
        out::write("(A,A)", {" Unable to open file: ", filename});
        out::line(" See if directory exists.");
        stop();
    }
    // The accessors take info.material_number, whereas m only selects the record and numbers the
    // file.
    write_block(f, info.material_number, zb, label, x);
    // Success is reported only after closing, the step at which a failed write stops the run.
    f.close_or_stop("OutputMaterialForDatabase");
    return true;
}

} // namespace

// With a position, only the material at that grid point is written, using the alloy content there.
// Without one, each entry of material_info gets its own file where it has a definite content.
void outputmaterialfordatabase(std::string_view directory, const std::vector<double>* position) {
    if (position) {
        const int p = structure_functions::getmaterialgridpointfromcoord(*position, true);
        const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, p);
        // The result can be ignored: with a point given, write_material either returns true or
        // stops.
        write_material(directory, at1(module_cluster_to_material::cluster_to_material, cluster), p);
        return;
    }
    const int count = static_cast<int>(module_type_material_info::material_info.size());
    for (int m = 1; m <= count; ++m) {
        if (write_material(directory, m, std::nullopt)) continue;
        // A ternary whose profile varies has no single alloy content; it is
        // left out, the other materials still get their files.
        out::print({"Warning OutputMaterialForDatabase: The alloy profile of material '",
                    trim(at1(module_type_material_info::material_info, m).material_name),
                    "' is not constant. No file is written for it."});
    }
}

// Carries out the $output-material request. A step directs all files of this call to a
// subdirectory of its own, and the listings of all materials are written even when no column file
// is requested.
void out_in(std::optional<int> step) {
    namespace mp = mod_materialparameters;
    block_entries::entries destination("$output-material");
    std::string name;
    bool given = false;
    // The last entry decides, but a single entry without the specifier ends the walk and brings
    // back the default directory.
    while (destination.next()) {
        std::string value;
        if (!destination.get("destination-directory", value)) {
            given = false;
            break;
        }
        name = value;
        given = true;
    }
    if (given) {
        // A directory name is joined with what follows by a separator.
        if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '/';
    } else {
        // The default gets its separator here; a given name has one added above only if it lacks
        // it.
        name = mp::materialdirectory_out_default_c + "/";
        if (system_specific_module::debuglevel >= 200) {
            std::string padded = mp::materialdirectory_out_default_c;
            padded.resize(20, ' ');
            out::print({"MaterialDIRECTORY_OUT_default_C = ", padded});
            out::print({"CurrentSystem%DirSeparatorC     = ", "/"});
            out::print({"DirectoryNameC                  = ", name});
        }
    }
    mp::materialdirectory_out_c = directoryfileexist::getglobaldirectoryname(name);
    out::write("(A,A)", {" Writing material parameters to directory = ", mp::materialdirectory_out_c});
    // The base directory is dealt with before any file below it is opened.
    directoryfileexist::directoryexist(mp::materialdirectory_out_c);
    // What counts is whether a step is present, not its value, so a step of 0 gets its own
    // directory too.
    const std::string stepdir =
        step ? directoryfileexist::getdirectoryname_int_to_char999(mp::materialdirectory_out_c, "ind", *step)
             : mp::materialdirectory_out_c;

    // Each table entry walks the $output-material entries anew, and a specifier that yields no
    // name is skipped without a message.
    for (const auto& c : column_files)
        if (const auto name = walked_text(c.specifier))
            write_column_file(c, std::string(trim(stepdir)) + directoryfileexist::file_label(*name));

    // The walk for the directory has been used up or left early, so the position needs one of its
    // own. The same rule applies: the last entry counts, and one without a position cancels it.
    block_entries::entries position_walk("$output-material");
    const std::vector<double>* position = nullptr;
    int line = 0;
    while (position_walk.next()) {
        const std::vector<double>* v = nullptr;
        if (!position_walk.get("grid-position", v)) {
            position = nullptr;
            break;
        }
        position = v;
        // Remembered for the message below, which has to name the line of the entry that supplied
        // the position.
        line = position_walk.line();
    }
    if (position) {
        const int dimension = module_common_masks::domain_dimension;
        // The number of coordinates must equal the dimension of the domain before they are used to
        // look up a grid point; two values in a three-dimensional run stop here.
        if (static_cast<int>(position->size()) != dimension) {
            out::print({"Line:      ", line});
            out::print({"Keyword:   ", "$output-material"});
            out::print({"Specifier: ", "grid-position"});
            out::print({"Error out_in: SIZE(xdarval) /= domain_dimension"});
            out::print({"domain_dimension = ", dimension});
            out::print({"SIZE(xdarval)    = ", static_cast<int>(position->size())});
            block_entries::values_line("     xdarval     = ", *position);
            stop();
        }
        out::print({"Printing out material parameters at position (x,y,z):"});
        out::print({});
        items it;
        for (double v : *position)
            it.emplace_back(v);
        it.emplace_back(" [nm]");
        out::line(fortran_format::free_format(it));
        // This listing goes to the same directory as the ones that follow; its file name starts
        // differently, so neither replaces the other.
        outputmaterialfordatabase(stepdir, position);
    }
    if (system_specific_module::debuglevel >= 100) {
        out::print({"Writing material parameters of all materials to directory."});
        out::print({"directoryC = ", trim(stepdir)});
    }
    // Runs whether or not a position was given, so the listing at a point comes in addition to
    // those of the materials.
    outputmaterialfordatabase(stepdir);
}

} // namespace sq3::module_out_in
