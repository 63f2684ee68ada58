// The limits that the material database sets for every run, in
// "$program_restrictions": the lowest lattice temperature, the range of the
// simulation dimension and the bounds of the grid. Each limit is read from the
// database the first time it is asked for and then kept for the rest of the
// run, so that every reader (and every early check) sees the same value at no
// further cost. A limit that the database does not give in exactly one entry
// ends the run with a message that names the keyword, the specifier and the
// database line; the wording is that of the reader which has always checked
// the limit. The lowest temperature is stricter: the block must hold exactly
// one entry, and that entry must give it.
#pragma once

#include <string_view>

namespace sq3::program_restrictions {

inline constexpr std::string_view keyword = "$program_restrictions";

template <class T> struct limit {
    T value{};
    int line = -1; // database line of the entry that gives the value
};

const limit<double>& lowest_temperature_allowed(); // K
const limit<int>& min_dimension_domain();
const limit<int>& max_dimension_domain();
const limit<double>& minimum_grid_factor(); // ratio of consecutive grid spacings
const limit<double>& maximum_grid_factor();
const limit<double>& delta_to_treat_grid_factor_as_one(); // a factor this close to 1 spaces evenly
const limit<double>& minimum_grid_width();                // nm; a finer spacing is warned about
const limit<double>& maximum_grid_width();                // nm; a coarser spacing is warned about
const limit<int>& maximum_number_of_grid_points();        // more points are warned about

// Forgets every limit read so far (for a run on another database, and tests).
void reset();

} // namespace sq3::program_restrictions
