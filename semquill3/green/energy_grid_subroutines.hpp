// Services of the energy grids that the NEGF set-up and the CBR energy loops
// share: the peaks ("hot spots") of a sampled curve, which the adaptive grids
// cluster their points around, and the text file of an energy grid.
// Nothing is kept between calls. Sample and point numbers count from 1.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::subroutines {

// The maxima of the curve arrayv(1 .. array_length): a sample is a spot where
// the first difference of the curve scaled to [0, 1] changes sign strictly
// from rising to falling and the normalised second difference there exceeds
// the critical value (grid_critical, 1e-10 when absent). number_of_spots
// receives their count and spot_indexv(1 .. count) their sample numbers in
// ascending order, every other entry 0. On return arrayv keeps its value only
// at the sample just before each spot (0 elsewhere). A curve whose second
// differences sum to zero (constant or linear) has no spot, says so and keeps
// arrayv. With write_filesl the intermediate arrays go to "vector.dat",
// "deriv_vector.dat", "deriv2_vector.dat" and "hot_spot.dat" in
// debug_directoryc. An array_length that differs from the size of arrayv is
// reported and the shorter of the two is used.
void find_hot_spots(std::span<double> arrayv, int array_length, int& number_of_spots,
                    std::span<int> spot_indexv, std::string_view debug_directoryc, bool write_filesl,
                    std::optional<double> grid_critical = std::nullopt);

// Writes gridv(1 .. number_of_points) (eV) to directoryc + namec (+ "_ind" and
// the index as three digits) + ".dat", replacing the file: the header
// " EnergyGridPoint  energy[eV]", then "(I8,EN22.12)" per point; then says so.
void writeenergygrid(int number_of_points, std::span<const double> gridv, std::string_view namec,
                     std::string_view directoryc, std::optional<int> file_index = std::nullopt);

// A grid of blocks between e_min and e_max (eV), one block around each spot
// j = 1 .. number_of_spots at e_min + spot_energyv(j) (ascending), block j
// holding spot_channelsv(j) points, half rising exponentially towards the
// spot and the rest falling away from it (spacing_exponent < 0: densest at
// the spot). Without spots a cubic grid from e_min + 1e-5 to e_max - 1e-5.
// Counts that do not add up to the grid size, or one below 4, are reported
// and replaced by equal shares. Fewer than 4 points per spot even then (a
// side of a block needs two points) are reported and give the cubic grid.
void fillinhomogeneousgrid2(std::span<double> gridv, double e_min, double e_max, double spacing_exponent,
                            std::span<const double> spot_energyv, std::span<int> spot_channelsv,
                            int number_of_spots);

// Sorts the grid ascending in place, equal points kept in order, with one
// line "Message EnsureMonotonousGrid: Regrouping has been required." per
// exchange of two neighbours that the ordering needs.
void ensuremonotonousgrid(std::span<double> gridv);

} // namespace sq3::subroutines
