// The report lines that the message procedures of the override readers share:
// each writes the lines of one kind of report, the values given by its
// caller. A line begins with one blank; a text value goes without its
// trailing blanks, an integer right-aligned in 11 columns after one blank.
#pragma once

#include "input_parser/material_models/material_records.hpp"

#include <cstddef>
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
// report each (the Varshni parameters have two wordings).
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
    static_dielectric_constants,
    abs_deformation_potentials_cbs,
    uniax_cb_deformation_potentials,
    piezo_electric_constants,
    elastic_constants,
};
// The lists of integers among them: the degeneracies.
inline bool counts_integers(counted_list l) {
    return l == counted_list::cb_degeneracies || l == counted_list::vb_degeneracies;
}

// The five opening lines of the report of a count that differs from the
// default type's.
void default_type_count(counted_list list);
// The number of values the record holds of the list.
std::size_t held_count(const binary_record& record, counted_list list);
// The five opening lines of the reports of the temperature coefficients of
// the lattice constants.
void default_type_count_of_temperature_coefficients();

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
// minima; `with_axes` adds the lines of the principal axes.
void changed_bands(bool valence, std::string_view keyword, std::string_view specifier, std::string_view type,
                   std::string_view name, bool with_axes, int minima, int needed);
// The lines after the two texts of a parameter set of fixed length; `expected`
// goes into its own field unless `expected_text` is given.
void fixed_count(std::string_view keyword, std::string_view specifier, source from, int line, int found,
                 int expected, std::string_view expected_text = {});

} // namespace sq3::material_models::overrides::messages
