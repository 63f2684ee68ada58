#include "green/energy_grid_subroutines.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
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
    at1(d2, 1) = at1(d, 2) - at1(d, 1);
    for (int i = 2; i <= n - 1; ++i)
        at1(d2, i) = (at1(d, i + 1) - at1(d, i - 1)) * 0.5;
    at1(d2, n) = at1(d, n) - at1(d, n - 1);

    double sum = 0.0, sum_abs = 0.0;
    for (double x : d2) {
        sum += x;
        sum_abs += std::abs(x);
    }
    if (sum == 0.0) {
        out::print({"sum of second derivative vanishes!"});
        return;
    }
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

    for (int i = 1; i <= n - 1; ++i) {
        const double a = at1(d, i), b = at1(d, i + 1);
        const bool spot =
            a * b < -1e-20 * std::abs(a * b) && a - b > 1e-14 && std::abs(at1(d2, i)) - critical > 1e-14;
        if (spot) {
            ++number_of_spots;
            if (number_of_spots <= static_cast<int>(spot_indexv.size()))
                at1(spot_indexv, number_of_spots) = i + 1;
        } else {
            at1(arrayv, i) = 0.0;
        }
    }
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
    for (int i = 1; i <= number_of_points; ++i)
        f.line(out::sformat("(I8,EN22.12)", {i, at1(gridv, i)}));
    f.close();
    out::write("(A,A)", {" New energy grid written to file: ", fortran_text::trim(name)});
}

} // namespace sq3::subroutines
