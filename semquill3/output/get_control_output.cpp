/*
 * Reads the output blocks of the input file into the control_output variables and stops the run at
 * an entry it cannot accept. get_control_out drives it: it resets the module, sets the defaults
 * that depend on the domain's dimension, and then calls one reader per block. A reader walks
 * through the entries of its block, and a later entry overwrites what an earlier one set. The
 * checks and messages the readers share stand in the detail namespace, and they rely on stop() not
 * returning. getresolution is for later use and turns a stored resolution text into a number.
 */
#include "output/get_control_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"
#include "output/output_blocks.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace sq3::get_control_output {

namespace co = control_output;
namespace dfe = directoryfileexist;

namespace detail {

// Prints each message piece with a print call of its own and then the place of the entry in the
// input. Callers use the value they have just tested straight afterwards, so this must not return.
void located_stop(const entries& e, std::initializer_list<std::string_view> message) {
    for (std::string_view m : message)
        out::print({m});
    block_entries::place_lines(e, place);
    stop();
}

// Returns absent when the entry does not have the specifier, which lets a caller choose the
// default for each flag. A text that yes_no does not recognise stops the run, so *v is read only
// when it holds a value.
bool flag(entries& e, std::string_view specifier, bool absent) {
    std::string value;
    if (!e.get(specifier, value)) return absent;
    const auto v = block_entries::yes_no(value);
    if (!v) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
    return *v;
}

// The codes 1 to 4 select the text: code 1 reads values.integer, the others values.array. The
// place is printed before the text, unlike in located_stop.
void error(const entries& e, int code, const error_values& values) {
    out::print({"Error detected in SUBROUTINE get_control_out."});
    // An undefined code ends here, so the switch below sees only its four cases and the default
    // branch has nothing to do.
    if (code < 1 || code > 4) {
        out::print({"Number of error message not defined."});
        stop();
    }
    block_entries::place_lines(e, short_place);
    // Stands in for an array the caller did not give, so that the cases can print and measure it
    // without testing a pointer. It is static because the reference below must stay valid.
    static const std::vector<double> none;
    const std::vector<double>& array = values.array ? *values.array : none;
    switch (code) {
    case 1:
        out::print({"Expected integer number must be positive."});
        out::print({"I found: ", values.integer});
        break;
    case 2:
        out::print({"Expected double value must be positive."});
        block_entries::values_line("I found: ", array);
        break;
    case 3:
        out::print({"Expected size of double array: 2"});
        block_entries::values_line("I found: ", array);
        out::print({"which has a SIZE of: ", static_cast<int>(array.size())});
        out::print({"Exactly two entries are expected."});
        break;
    case 4:
        out::print({"I found that the minimum value is larger or equal to the maximum value:"});
        // With fewer than two values the gap is printed as 0.0 instead of reading past the end of
        // the array.
        out::print({"minimum value = ", array.empty() ? 0.0 : array[0]});
        out::print({"maximum value = ", array.size() < 2 ? 0.0 : array[1]});
        out::print({"However, it must hold: minimum value < maximum value"});
        break;
    default:
        break;
    }
    stop();
}

// An empty list passes both tests. The two tests give different messages: a list with -1 stops at
// the first, while 0 or a number above max_band_number gets through to the second, which also
// prints the whole list.
void check_band_numbers(const entries& e, const std::vector<int>& bands) {
    if (std::any_of(bands.begin(), bands.end(), [](int b) { return b < 0; }))
        located_stop(e, {"band numbers must be positive!"});
    if (std::any_of(bands.begin(), bands.end(), [](int b) { return b < 1 || b > max_band_number; })) {
        out::print({"band numbers must be in the range of the bands of the materials (1 <= band <= 3)!"});
        block_entries::place_lines(e, place);
        block_entries::values_line("Your wrong entry was: ", bands);
        stop();
    }
}

// Makes no comparison itself; the caller has already found the window to be wrong and supplies the
// labels for its two ends.
void window_stop(const entries& e, std::string_view comparison, std::string_view min_label, int min,
                 std::string_view max_label, int max) {
    out::print({"max must be >= min !"});
    out::print({comparison});
    out::print({min_label, min});
    out::print({max_label, max});
    block_entries::place_lines(e, place);
    stop();
}

// A position needs one coordinate per dimension of the domain: two values pass in a 2D domain, and
// one or three stop the run. domain_dimension must therefore be set before the input blocks are
// read.
void check_position_size(const entries& e, const std::vector<double>& position) {
    const int dimension = module_common_masks::domain_dimension;
    if (static_cast<int>(position.size()) == dimension) return;
    block_entries::place_lines(e, place);
    out::print({"Error get_control_out: SIZE(xdarval) /= domain_dimension"});
    out::print({"domain_dimension = ", dimension});
    out::print({"SIZE(xdarval)    = ", static_cast<int>(position.size())});
    block_entries::values_line("     xdarval     = ", position);
    stop();
}

} // namespace detail

using namespace detail;

// For example "strain" gets the system's separator appended, while "strain/" stays as it is. The
// result is then resolved by getglobaldirectoryname.
std::string destination_name(std::string_view value) {
    // Writers append their file names directly, so the directory ends in a separator.
    std::string name(value);
    // The test for an empty name comes first because back() is undefined on an empty string. An
    // empty name gets no separator, which would otherwise turn it into a path of its own.
    if (!name.empty() && name.back() != '/' && name.back() != '\\')
        name += system_specific_module::currentsystem.dirseparatorc;
    return dfe::getglobaldirectoryname(name);
}

// Works like destination_name and also passes the finished name to directoryexist, so the
// directory is dealt with while the input is read and not when a writer first opens a file.
std::string destination_directory(std::string_view value) {
    std::string directory = destination_name(value);
    dfe::directoryexist(directory);
    return directory;
}

namespace {

// The format and resolution of the entry's dimension.
struct dimension_texts {
    // Both pointers refer to namespace variables of control_output, so they stay valid and nothing
    // has to be freed.
    std::string* format;
    std::string* resolution;
};

// Any number other than 1 and 2 ends up at the 3D variables, so the caller must check the range
// first.
dimension_texts texts_of(int dimension) {
    switch (dimension) {
    case 1:
        return {&co::output_format1d_c, &co::resolution1d};
    case 2:
        return {&co::output_format2d_c, &co::resolution2d};
    default:
        return {&co::output_format3d_c, &co::resolution3d};
    }
}

using spelling = std::pair<std::string_view, std::string_view>; // input, stored

// The comparison is exact, so each accepted mix of upper and lower case needs a row. The returned
// view outlives the table because it refers to a string literal and not to the table's own
// storage; a table built from temporary strings would break this.
std::optional<std::string_view> stored_of(std::string_view value, std::initializer_list<spelling> table) {
    for (const spelling& s : table)
        if (s.first == value) return s.second;
    return std::nullopt;
}

// An entry changes only the dimension it names, and within that only the texts it gives, so the
// format and the resolution can come from separate entries. An entry without
// "simulation-dimension" is skipped as a whole.
void read_file_format() {
    entries e("$output-file-format");
    while (e.next()) {
        int dimension = 0;
        if (!e.get("simulation-dimension", dimension)) continue;
        // Must come before texts_of, which would take a 4 as three-dimensional.
        if (dimension < 1 || dimension > 3)
            located_stop(e, {"Input for this flag should be either '1', '2' or '3'"});
        const dimension_texts t = texts_of(dimension);

        std::string value;
        if (e.get("file-format", value)) {
            std::optional<std::string_view> stored;
            // The tables differ: "Origin" and "ASCII" are for 1D only, and the short "avs" is for
            // 2D and 3D only. In both, plain "AVS-binary" is stored as "AVS_binary_single".
            if (dimension == 1) {
                stored = stored_of(value, {{"ORIGIN", "Origin"},
                                           {"Origin", "Origin"},
                                           {"origin", "Origin"},
                                           {"ASCII", "ASCII"},
                                           {"ascii", "ASCII"},
                                           {"AVS-ASCII", "AVS_ASCII"},
                                           {"avs-ascii", "AVS_ASCII"},
                                           {"AVS-binary", "AVS_binary_single"},
                                           {"avs-binary", "AVS_binary_single"},
                                           {"AVS-binary-single", "AVS_binary_single"},
                                           {"avs-binary-single", "AVS_binary_single"},
                                           {"AVS-binary-double", "AVS_binary_double"},
                                           {"avs-binary-double", "AVS_binary_double"}});
            } else {
                stored = stored_of(value, {{"avs", "AVS_ASCII"},
                                           {"AVS", "AVS_ASCII"},
                                           {"Avs", "AVS_ASCII"},
                                           {"avs-ascii", "AVS_ASCII"},
                                           {"AVS-ASCII", "AVS_ASCII"},
                                           {"AVS-ascii", "AVS_ASCII"},
                                           {"AVS-binary", "AVS_binary_single"},
                                           {"avs-binary", "AVS_binary_single"},
                                           {"AVS-binary-single", "AVS_binary_single"},
                                           {"avs-binary-single", "AVS_binary_single"},
                                           {"AVS-binary-double", "AVS_binary_double"},
                                           {"avs-binary-double", "AVS_binary_double"}});
            }
            // An empty result means that no row matched; the run has to end here because the value
            // is dereferenced below.
            if (!stored) {
                if (dimension == 1) {
                    out::line(" Input for this flag should be either 'Origin', 'ASCII',");
                    out::line(" 'AVS-binary', 'AVS-binary-single' or 'AVS-binary-double' (1D).");
                } else {
                    out::line(" Input for this flag should be either 'AVS-ASCII', 'AVS-binary',");
                    out::line(" 'AVS-binary-single' or 'AVS-binary-double' (2D/3D).");
                }
                block_entries::place_lines(e, place);
                out::print({"Your wrong entry was: ", value});
                stop();
            }
            *t.format = std::string(*stored);
        }

        if (e.get("resolution", value)) {
            // "default" is stored as "all", so both lead to 1 in getresolution.
            const auto stored = stored_of(value, {{"all", "all"},
                                                  {"All", "all"},
                                                  {"ALL", "all"},
                                                  {"default", "all"},
                                                  {"average", "average"},
                                                  {"Average", "average"},
                                                  {"AVERAGE", "average"}});
            if (!stored) {
                out::print({"Input for this flag should be either 'default', 'all' or 'average' (" +
                            std::to_string(dimension) + "D)."});
                block_entries::place_lines(e, place);
                out::print({"Your wrong entry was:", value});
                stop();
            }
            *t.resolution = std::string(*stored);
        }
    }
}

// The octant is 1, plus 1 for right, plus 2 for upper, plus 4 for top: "upperleft" is 3 and
// "topupperright" is 1 + 1 + 2 + 4 = 8. Shorter labels share the number of the bottom octant, so
// "left", "lowerleft" and "bottomlowerleft" are all 1.
int octant_of(std::string_view label) {
    static const std::array<std::pair<std::string_view, int>, 14> labels = {{{"left", 1},
                                                                             {"lowerleft", 1},
                                                                             {"bottomlowerleft", 1},
                                                                             {"right", 2},
                                                                             {"lowerright", 2},
                                                                             {"bottomlowerright", 2},
                                                                             {"upperleft", 3},
                                                                             {"bottomupperleft", 3},
                                                                             {"upperright", 4},
                                                                             {"bottomupperright", 4},
                                                                             {"toplowerleft", 5},
                                                                             {"toplowerright", 6},
                                                                             {"topupperleft", 7},
                                                                             {"topupperright", 8}}};
    for (const auto& [name, octant] : labels)
        if (name == label) return octant;
    // 0 lies outside the octants 1 to 8 and tells the caller that the label is unknown.
    return 0;
}

// A band list of the entry: copied when given (and checked), absent otherwise.
std::optional<std::vector<int>> band_list(entries& e, std::string_view specifier) {
    const std::vector<int>* bands = nullptr;
    if (!e.get(specifier, bands)) return std::nullopt;
    // Checked before the copy, so a list with a wrong number does not reach the control_output
    // variables.
    check_band_numbers(e, *bands);
    return *bands;
}

// An entry with a directory sets every band structure selection anew, so nothing from an earlier
// entry is mixed in.
void read_bandstructure() {
    entries e("$output-bandstructure");
    while (e.next()) {
        std::string directory;
        // Without a directory only the two band lists are dropped; the directory, flags and grid
        // position of an earlier entry stay.
        if (!e.get("destination-directory", directory)) {
            co::band_struc_cb_numbers_out.reset();
            co::band_struc_vb_numbers_out.reset();
            continue;
        }
        co::band_struc_directory_out = destination_directory(directory);
        co::band_struc_cb_numbers_out = band_list(e, "conduction-band-numbers");
        co::band_struc_vb_numbers_out = band_list(e, "valence-band-numbers");
        co::potential_out = flag(e, "potential");
        co::outputbuiltinpotentiall = flag(e, "built-in-potential");
        co::electric_field_out = flag(e, "electric-field");

        const std::vector<double>* position = nullptr;
        if (e.get("output-grid-position", position)) {
            // The size is checked before the position is stored, so a stored position matches the
            // domain's dimension.
            check_position_size(e, *position);
            co::outputgridpositionv = *position;
            co::outputgridpositionl = true;
        } else {
            // Clears what an earlier entry may have set; otherwise its position would still be
            // used for this one.
            co::outputgridpositionv.reset();
            co::outputgridpositionl = false;
        }

        std::string label;
        if (e.get("output-grid-position-octant", label)) {
            const int octant = octant_of(label);
            if (octant == 0) {
                out::print({"Error input file."});
                block_entries::place_lines(e, place);
                out::print({"octant label ill-defined. Your input was: ", label});
                out::print({"For allowed input strings, see online documentation."});
                stop();
            }
            co::outputgridpositionoctant = octant;
        } else {
            co::outputgridpositionoctant = 1;
        }
    }
}

void read_current_data() {
    entries e("$output-current-data");
    while (e.next()) {
        std::string directory;
        // An entry without a directory is passed over completely: its flags are not even checked
        // for their spelling, and the values of an earlier entry remain.
        if (!e.get("destination-directory", directory)) continue;
        co::current_directory_out = destination_directory(directory);
        co::current_out = flag(e, "current");
        co::recombination_out = flag(e, "recombination");
        co::fermi_levels_out_l = flag(e, "fermi-levels");
        co::mobility_output = flag(e, "mobility-out");
        co::sweep_iv_out = flag(e, "IV-curve-out");
    }
}

void read_densities() {
    entries e("$output-densities");
    while (e.next()) {
        std::string directory;
        if (!e.get("destination-directory", directory)) {
            // Falls back to the directory that get_control_out sets at the start. The flags of an
            // earlier entry are kept, so their files would go to this directory.
            co::density_directory_out = dfe::getglobaldirectoryname("");
            continue;
        }
        co::density_directory_out = destination_directory(directory);
        co::electron_dens_out_l = flag(e, "electrons");
        co::hole_dens_out_l = flag(e, "holes");
        co::charge_dens_out_l = flag(e, "charge-density");
        co::intrinsicdensityoutl = flag(e, "intrinsic-density");
        co::ionizeddopantdensityoutl = flag(e, "ionized-dopant-density");
        co::piezo_out_l = flag(e, "piezo-electricity");
        co::pyro_out_l = flag(e, "pyro-electricity");
        co::interface_dens_out_l = flag(e, "interface-density");
        co::ions_out = flag(e, "ion-density");
        // The integrated ion density follows "ion-density" of the same entry.
        const bool integrated = flag(e, "integrated-density");
        co::electrons_int_out = co::holes_int_out = co::charge_dens_int_out = co::dopants_int_outl =
            integrated;
        // Needs ions_out from this same entry, so the flag "ion-density" has to be read first.
        // With "integrated-density" on and "ion-density" off, the four integrals above are on and
        // this one is off.
        co::ions_int_out = integrated && co::ions_out;
        co::subbanddensity_outl = flag(e, "subband-density");
        co::spinupspindownkpdensitiesl = flag(e, "spin-up-spin-down-kp-densities");
        co::effectivedos_nc_nvl = flag(e, "effective-density-of-states-Nc-Nv");
    }
}

// As in the current block, an entry without a directory changes nothing.
void read_strain() {
    entries e("$output-strain");
    while (e.next()) {
        std::string directory;
        if (!e.get("destination-directory", directory)) continue;
        co::strain_directory_out = destination_directory(directory);
        co::strain_directory_line = e.line();
        co::strain_out = flag(e, "strain");
        co::hydrostatic_strain_out = flag(e, "hydrostatic-strain");
        // The third argument makes this flag true when the entry does not mention it.
        co::strain_crystal_system = flag(e, "strain-crystal-system", true);
        co::strain_simulation_system = flag(e, "strain-simulation-system");
        co::displacementtensorcrystalsys = flag(e, "displacement-tensor-crystal-system");
        co::displacementtensorsimsys = flag(e, "displacement-tensor-simulation-system");

        // These two take the lower-case spellings only.
        std::string value;
        // Set before the lookup so that an entry without the specifier does not take over the
        // value of an earlier one.
        co::displacements_out = false;
        if (e.get("displacements", value)) {
            if (value != "yes" && value != "no")
                located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
            co::displacements_out = value == "yes";
        }
        // The default of an entry is on, in the plain unit. "yes" gives true and false for the two
        // variables, "yes-GJm3" gives true and true, and "no" gives false and false.
        co::elasticenergydensityout_l = true;
        co::elasticenergydensityout_gj_l = false;
        if (e.get("elastic-energy-density", value)) {
            if (value != "yes" && value != "yes-GJm3" && value != "no")
                located_stop(e, {"Input for this flag should be either 'yes' or 'no', or 'yes-GJm3'."});
            co::elasticenergydensityout_l = value != "no";
            co::elasticenergydensityout_gj_l = value == "yes-GJm3";
        }
    }
}

} // namespace

// Can be called again for another input, since it starts from a full reset.
// module_common_masks::domain_dimension and the debug level must be set beforehand, as both decide
// values here.
void get_control_out() {
    co::reset();
    const bool one_dimensional = module_common_masks::domain_dimension == 1;
    // Has to follow reset(), which sets both to false, and to precede the block readers, so that a
    // default does not overwrite what the input asks for.
    co::shiftwavefunctionbyeigenvalue_sgl = one_dimensional;
    co::shiftwavefunctionbyeigenvalue_kpl = one_dimensional;
    // Gives the density output a directory even when the input has no "$output-densities" block.
    co::density_directory_out = dfe::getglobaldirectoryname("");

    // The name is stored at every debug level, but it is passed to directoryexist only when the
    // level is above 0.
    co::debugdirectoryc = dfe::getglobaldirectoryname("debug/");
    if (system_specific_module::debuglevel > 0) dfe::directoryexist(co::debugdirectoryc);

    read_file_format();
    read_bandstructure();
    read_current_data();
    read_densities();
    read_strain();
    read_1_band_schroedinger();
    read_kp_data();
    read_raw_data();
}

// Gives 0 for "average" and 1 for "all". An input entry for dimension 2 with resolution "Average"
// is stored as "average", so a call with "2D" then gives 0. The label must be exactly "1D", "2D"
// or "3D".
void getresolution(std::string_view dimensionc, int& resolution) {
    const std::string* stored = nullptr;
    if (dimensionc == "1D")
        stored = &co::resolution1d;
    else if (dimensionc == "2D")
        stored = &co::resolution2d;
    else if (dimensionc == "3D")
        stored = &co::resolution3d;
    // Still null when no label matched; the stop keeps the comparisons below from dereferencing
    // it.
    if (!stored) {
        out::print({"Error GetResolution: dimensionC ill-defined. dimensionC = ", dimensionc});
        stop();
    }
    if (*stored == "average") {
        resolution = 0;
    } else if (*stored == "all" || *stored == "default") {
        resolution = 1;
    } else {
        // Reached only if the variable was given a text outside the stored spellings by some way
        // other than read_file_format or reset().
        out::print({"Error GetResolution: Don't know this kind of resolutionC."});
        stop();
    }
}

} // namespace sq3::get_control_output
