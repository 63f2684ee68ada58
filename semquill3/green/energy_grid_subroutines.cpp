/*
 * Finds the peaks of a sampled curve, spreads the points of an energy grid around given peak
 * energies, sorts a grid and writes it to a text file. The services do not call one another and
 * share no state, so a caller chains them: find_hot_spots yields sample numbers while
 * fillinhomogeneousgrid2 wants energies relative to e_min, and that conversion lies with the
 * caller. Both change array arguments in place: the curve is blanked away from its peaks, and the
 * channel counts may be replaced.
 */
#include "green/energy_grid_subroutines.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

// One free-format record of all values in directory + name.
void write_vector(std::string_view directory, std::string_view name, std::span<const double> v) {
    std::vector<out::item> items(v.begin(), v.end());
    field_text::text_file f(std::string(fortran_text::trim(directory)) + std::string(name), "find_hot_spots");
    f.line(fortran_format::free_format(items));
    f.close();
}

} // namespace

// The differences are taken from a scaled copy of the curve. arrayv itself is written only in the
// last loop, so both early returns leave the curve as it came, with a count of 0 and a cleared
// index list.
void find_hot_spots(std::span<double> arrayv, int array_length, int& number_of_spots,
                    std::span<int> spot_indexv, std::string_view debug_directoryc, bool write_filesl,
                    std::optional<double> grid_critical) {
    const int size = static_cast<int>(arrayv.size());
    if (array_length != size) {
        out::print({"Error find_hot_spots: array_length /= SIZE(arrayV)"});
        out::print({"                      array_length = ", array_length});
        out::print({"                      SIZE(arrayV) = ", size});
    }
    // Reading past the end of the curve would read foreign memory: the
    // shorter length serves.
    const int n = std::max(0, std::min(array_length, size));
    std::fill(spot_indexv.begin(), spot_indexv.end(), 0);
    number_of_spots = 0;
    if (n < 3) return;

    std::vector<double> c(arrayv.begin(), arrayv.begin() + n);
    const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
    const double min = *lo, range = *hi - *lo;
    // A constant curve has range 0 and is left unscaled; its differences are then all zero and the
    // sum test further down ends the call.
    if (range > 0.0)
        for (double& x : c)
            x = (x - min) / range;
    if (write_filesl) write_vector(debug_directoryc, "vector.dat", c);

    const double h = n - 1;
    std::vector<double> d(c.size()), d2(c.size());
    at1(d, 1) = (at1(c, 2) - at1(c, 1)) / h;
    for (int i = 2; i <= n - 1; ++i)
        at1(d, i) = (at1(c, i + 1) - at1(c, i - 1)) / h * 0.5;
    at1(d, n) = (at1(c, n) - at1(c, n - 1)) / h;
    // No division by the sample step here: a constant factor in d2 cancels when it is normalised
    // by sum_abs.
    at1(d2, 1) = at1(d, 2) - at1(d, 1);
    for (int i = 2; i <= n - 1; ++i)
        at1(d2, i) = (at1(d, i + 1) - at1(d, i - 1)) * 0.5;
    at1(d2, n) = at1(d, n) - at1(d, n - 1);

    double sum = 0.0, sum_abs = 0.0;
    for (double x : d2) {
        sum += x;
        sum_abs += std::abs(x);
    }
    // Past this test at least one d2 is nonzero, so sum_abs is positive and the division below is
    // defined.
    if (sum == 0.0) {
        out::print({"sum of second derivative vanishes!"});
        return;
    }
    // The magnitudes now add up to 1, which makes the critical value a share of the total bending
    // of the curve, whatever its height.
    for (double& x : d2)
        x /= sum_abs;

    const double critical = grid_critical.value_or(1e-10);
    if (grid_critical) {
        if (write_filesl) out::print({"got for the critical value: grid_critical = ", critical});
        if (critical < 1e-14) {
            out::print(
                {"Warning find_hot_spots: critical is smaller than zero. Should be slightly larger than "
                 "zero, e.g. 1d-14."});
            out::print({"grid_critical = ", critical});
        }
    }
    if (write_filesl) {
        write_vector(debug_directoryc, "deriv_vector.dat", d);
        write_vector(debug_directoryc, "deriv2_vector.dat", d2);
    }

    // Example: the curve 0, 1, 3, 2, 0 gives d = 0.083, 0.125, 0.042, -0.125, -0.167. The sign
    // changes between samples 3 and 4, and the normalised |d2(3)| is 0.375, so spot_indexv(1) = 4
    // and arrayv becomes 0, 0, 3, 0, 0.
    for (int i = 1; i <= n - 1; ++i) {
        const double a = at1(d, i), b = at1(d, i + 1);
        const bool spot =
            a * b < -1e-20 * std::abs(a * b) && a - b > 1e-14 && std::abs(at1(d2, i)) - critical > 1e-14;
        if (spot) {
            ++number_of_spots;
            // Counting goes on when spot_indexv is full, so number_of_spots can exceed the number
            // of indices stored.
            if (number_of_spots <= static_cast<int>(spot_indexv.size()))
                at1(spot_indexv, number_of_spots) = i + 1;
        } else {
            at1(arrayv, i) = 0.0;
        }
    }
    // The loop compares each sample with its successor, so the last one is never visited and is
    // cleared here.
    at1(arrayv, n) = 0.0;
    if (write_filesl)
        write_vector(debug_directoryc, "hot_spot.dat", arrayv.first(static_cast<std::size_t>(n)));
}

void writeenergygrid(int number_of_points, std::span<const double> gridv, std::string_view namec,
                     std::string_view directoryc, std::optional<int> file_index) {
    std::string name = std::string(fortran_text::trim(directoryc)) + std::string(fortran_text::trim(namec));
    if (file_index) name += "_ind" + zero_padded_integer::int_to_char999(*file_index);
    name += ".dat";
    if (name.size() > 987) name.resize(987);
    field_text::text_file f(name, "WriteEnergyGrid");
    f.line(" EnergyGridPoint  energy[eV]");
    // The count comes from the caller, so gridv must hold at least number_of_points values.
    for (int i = 1; i <= number_of_points; ++i)
        f.line(out::sformat("(I8,EN22.12)", {i, at1(gridv, i)}));
    f.close();
    out::write("(A,A)", {" New energy grid written to file: ", fortran_text::trim(name)});
}

void fillinhomogeneousgrid2(std::span<double> gridv, double e_min, double e_max, double spacing_exponent,
                            std::span<const double> spot_energyv, std::span<int> spot_channelsv,
                            int number_of_spots) {
    constexpr double edge = 1e-5;
    const int n = static_cast<int>(gridv.size());
    const int spots = number_of_spots;
    const double g = spacing_exponent;
    out::write("(A,en18.8,A)", {" Adaptive energy grid: Emin = ", e_min, " [eV]"});
    out::write("(A,en18.8,A)", {"                       Emax = ", e_max, " [eV]"});
    // Fallback grid whose points crowd towards e_min: the middle point (r = 0.5) sits at only
    // 0.125 of the span. It runs from e_min + edge to e_max - edge; a single point lands at e_min
    // + edge.
    const auto cubic = [&] {
        for (int i = 1; i <= n; ++i) {
            const double r = n > 1 ? static_cast<double>(i - 1) / (n - 1) : 0.0;
            at1(gridv, i) = e_min + edge + r * r * r * (e_max - 2 * edge - e_min);
        }
    };
    if (spots <= 0) {
        cubic();
        return;
    }
    out::print({"FillInhomogeneousGrid2:"});
    {
        std::vector<out::item> items{"I have got ", spots, " peaks (local extremum/a) at: "};
        for (int j = 1; j <= spots; ++j)
            items.emplace_back(at1(spot_energyv, j));
        out::line(fortran_format::free_format(items));
    }
    long long sum = 0;
    int smallest = at1(spot_channelsv, 1);
    for (int j = 1; j <= spots; ++j) {
        sum += at1(spot_channelsv, j);
        smallest = std::min(smallest, at1(spot_channelsv, j));
    }
    // The block loop fills exactly as many points as the counts add up to, so a wrong sum would
    // leave points unset or run past the grid.
    if (sum != n || smallest < 4) {
        out::print({" "});
        out::print({"error in the weighting of spot channels!"});
        out::print({"using the default weighting of the spots"});
        out::print({" "});
        std::fill(spot_channelsv.begin(), spot_channelsv.end(), 0);
        // Equal shares with the remainder given to the last spot: 50 points on 3 spots give 16, 16
        // and 18. The caller's counts are overwritten.
        for (int j = 1; j <= spots; ++j)
            at1(spot_channelsv, j) = n / spots;
        at1(spot_channelsv, spots) += n - (n / spots) * spots;
        // Each side of a block needs two points for its exponential law:
        // with fewer than 4 points per spot the grid is the cubic one.
        if (n / spots < 4) {
            out::print({"Warning FillInhomogeneousGrid2: Not enough energy grid points for the peaks."});
            out::print({"  grid points = ", n});
            out::print({"  peaks       = ", spots});
            out::print({"  Every peak needs at least 4 grid points: using the cubic grid."});
            cubic();
            return;
        }
    }
    const auto spot = [&](int j) { return e_min + at1(spot_energyv, j); };
    int c = 0;
    double previous_end = 0.0;
    // c is the number of points already placed, so block j fills points c + 1 to c + w. The first
    // h of them climb to the peak, the other w - h lead away from it.
    for (int j = 1; j <= spots; ++j) {
        const int w = at1(spot_channelsv, j);
        const int h = w / 2;
        // The previous block ended exactly on previous_end, which is point c. Mirroring point c -
        // 1 about it starts this block one equal step further on, so the border point is not
        // repeated and the spacing does not jump.
        const double start = j == 1 ? std::min(e_min + edge, spot(1)) : 2 * previous_end - at1(gridv, c - 1);
        double peak = spot(j);
        if (j == 1)
            peak = std::max(e_min + edge, spot(1));
        else if (j == spots)
            peak = std::min(spot(j), e_max - edge);
        double end = 0.0;
        // Neighbouring blocks meet halfway between their spots; the last block reaches up to the
        // upper edge of the grid.
        if (j < spots)
            end = e_min + 0.5 * (at1(spot_energyv, j) + at1(spot_energyv, j + 1));
        else if (spots == 1)
            end = e_max - edge;
        else
            end = std::max(spot(j), e_max - edge);
        // Chosen so that k = 0 gives start and k = h - 1 gives peak. With exp(g) = 0.5, h = 3,
        // start = 0 and peak = 3, a is -4 and the points are 0, 2, 3. The denominator needs h of
        // at least 2 and a nonzero exponent.
        const double a = (start - peak) / (1 - std::exp(g * (h - 1)));
        for (int k = 0; k < h; ++k)
            at1(gridv, c + 1 + k) = a * std::exp(g * k) + (start - a);
        // The same law mirrored, from peak + edge to end, with steps that widen for g < 0. The
        // offset by edge keeps this side from repeating the peak point.
        const double b = (peak + edge - end) / (1 - std::exp(-g * (w - h - 1)));
        for (int k = 0; k < w - h; ++k)
            at1(gridv, c + h + 1 + k) = b * std::exp(-g * k) + (peak + edge - b);
        c += w;
        previous_end = end;
    }
}

namespace {

// Stable merge sort of v[lo, hi) counting the neighbour exchanges an
// exchange sort would make (the inversions).
long long sort_counting(std::span<double> v, std::vector<double>& work, std::size_t lo, std::size_t hi) {
    if (hi - lo < 2) return 0;
    const std::size_t mid = lo + (hi - lo) / 2;
    long long swaps = sort_counting(v, work, lo, mid) + sort_counting(v, work, mid, hi);
    std::size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        if (v[j] < v[i]) {
            // v[j] passes all mid - i elements still waiting on the left, each of them one
            // exchange. For 3, 1, 2 both 1 and 2 pass the 3, giving 2. The strict comparison above
            // keeps equal points in order and uncounted.
            swaps += static_cast<long long>(mid - i);
            work[k++] = v[j++];
        } else {
            work[k++] = v[i++];
        }
    }
    while (i < mid)
        work[k++] = v[i++];
    while (j < hi)
        work[k++] = v[j++];
    std::copy(work.begin() + static_cast<std::ptrdiff_t>(lo), work.begin() + static_cast<std::ptrdiff_t>(hi),
              v.begin() + static_cast<std::ptrdiff_t>(lo));
    return swaps;
}

} // namespace

void ensuremonotonousgrid(std::span<double> gridv) {
    std::vector<double> work(gridv.size());
    // A sorted or empty grid prints nothing, while a fully reversed one of n distinct points
    // prints n (n - 1) / 2 lines.
    const long long swaps = sort_counting(gridv, work, 0, gridv.size());
    for (long long s = 0; s < swaps; ++s)
        out::print({"Message EnsureMonotonousGrid: Regrouping has been required."});
}

} // namespace sq3::subroutines
