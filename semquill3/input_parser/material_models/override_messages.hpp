// The report lines that the message procedures of the override readers share:
// each writes the lines of one kind of report, the values given by its
// caller. A line begins with one blank; a text value goes without its
// trailing blanks, an integer right-aligned in 11 columns after one blank.
#pragma once

#include "input_parser/material_models/default_material_models.hpp"
#include "input_parser/material_models/material_records.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sq3::material_models::overrides::messages {

// Where the values of a report were read.
enum class source { input_file, database };

// One line of a fixed text, padded with blanks to `width` when shorter.
void text(std::string_view line, std::size_t width = 0);
// A label and a text value, or a label and an integer.
void labelled(std::string_view label, std::string_view value);
void counted(std::string_view label, int value);

// The lists whose count an entry must keep for a default type, with a
// report each (the Varshni parameters, the static dielectric constants and
// the spontaneous polarization have two wordings each).
enum class counted_list {
    cb_masses,
    cb_nonparabolicities,
    cb_energies,
    cb_degeneracies,
    vb_masses,
    vb_nonparabolicities,
    vb_energies,
    vb_degeneracies,
    varshni_is,
    varshni_are,
    lattice_constants,
    lattice_temperature_coefficients,
    static_dielectric_constants,
    abs_deformation_potentials_cbs,
    uniax_cb_deformation_potentials,
    piezo_electric_constants,
    elastic_constants,
    pyro_polarization,
    static_dielectric_diagonal, // of the wurtzite ternary reader
    pyro_polarization_values,   // of the wurtzite ternary reader
};
// The lists of integers among them: the degeneracies.
inline bool counts_integers(counted_list l) {
    return l == counted_list::cb_degeneracies || l == counted_list::vb_degeneracies;
}

// The list a report of the valence-band degeneracies' number stands for:
// the wurtzite readers report the count of "static-dielectric-constants",
// "absolute-deformation-potentials-cbs", "uniax-cb-deformation-potentials",
// "piezo-electric-constants", "elastic-constants" and "pyro-polarization"
// under that number too, told apart by the specifier read last.
counted_list list_of_number_8(std::string_view specifier);

// The number of values the record's list of `list` holds.
std::size_t held_length(counted_list list, const binary_record& record);
std::size_t held_length(counted_list list, const type_binary_wz_dflt& record);

// The report of a count that differs from the default type's: its opening
// lines, the material type (and the type of the end binary concerned), the
// number of values the record holds, the number the entry gave and, for the
// reports that name it, the line.
void default_type_count(counted_list list, std::string_view material_type,
                        std::optional<std::string_view> binary_type, std::size_t held, int found,
                        std::optional<int> line);

// The values missing for a type the database does not know: the lines up to
// the specifier (`model` is the material model the report names).
void nondefault_values(std::string_view model, std::string_view type, std::string_view name,
                       std::string_view keyword, std::string_view specifier);

// The numbers of minima per band against the number of bands.
void minima_per_band(bool valence, int bands, int given, std::string_view keyword, std::string_view specifier,
                     source from, int line);
// A band's equivalent minima against its degeneracy.
void minima_against_degeneracy(bool valence, int minima, int band, int degeneracy, std::string_view keyword,
                               std::string_view specifier, source from, int line);
// The k-vectors of the minima: three per minimum.
void minima_vectors(bool valence, int minima, int found, int expected, std::string_view keyword,
                    std::string_view specifier, source from, int line);
// The principal axes of the minima: nine per minimum.
void minima_axes(bool valence, int minima, int needed, int found, std::string_view keyword,
                 std::string_view specifier, source from, int line);
// A default type whose number of bands the entry changed, without new
// minima; `model` is the material model the report names, `with_axes` adds
// the lines of the principal axes.
void changed_bands(bool valence, std::string_view keyword, std::string_view specifier, std::string_view model,
                   std::string_view type, std::string_view name, bool with_axes, int minima, int needed);
// The parameter sets of fixed length and a reader's two lines of text for
// each (padded to their widths), in the order of parameter_set.
enum class parameter_set { kp6x6, kp8x8, uniax_vb, varshni, luttinger };
struct fixed_texts {
    std::string_view first;
    std::size_t first_width = 0;
    std::string_view second;
    std::size_t second_width = 0;
};
using parameter_texts = std::array<fixed_texts, 5>;

// The report of a parameter set with another number of values than it
// needs: the reader's two lines, the place and the counts (the expected count
// of the set from `expected`, 6 Varshni and 5 Luttinger parameters).
void parameter_count(const parameter_texts& texts, parameter_set set, const expected_counts& expected,
                     std::string_view keyword, std::string_view specifier, source from, int line, int found);

} // namespace sq3::material_models::overrides::messages
