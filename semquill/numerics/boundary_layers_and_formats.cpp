/*
 * Compares arrays bit by bit, wraps periodic grid layers, names bands and formats text, in
 * functions that keep no state between calls. setBoundaryPoints() is the involved one: it checks
 * the shape, views the grid as four-dimensional and then copies layers, one direction after the
 * other. Its template body lives here, so other sources can use it only for the element types
 * instantiated below it.
 */
#include "numerics/boundary_layers_and_formats.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "driver/fatal.hpp"

namespace semquill {

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Bits decide, not values: 0.0 and -0.0 differ, while identical NaN patterns match. Bounds and
// dimension counts are not compared.
bool sameBits(const Array<double>& a, const Array<double>& b) {
    return a.size() == b.size() &&
           (a.size() == 0 || std::memcmp(a.data(), b.data(), sizeof(double) * std::size_t(a.size())) == 0);
}

template <class T>
void setBoundaryPoints(Array<T>& grid, const int boundary[3], int dimension, const int lineCounts[3]) {
    const int nx = lineCounts[0], ny = lineCounts[1], nz = lineCounts[2];
    const int dims = grid.dimensions();
    const int first = dims == 4 ? 2 : 1; // dimension number of x
    const bool shapeOk = (dims == 3 || dims == 4) && grid.lower(first) == 0 && grid.upper(first) == nx &&
                         grid.upper(first + 1) == ny && (dimension < 2 || grid.lower(first + 1) == 0) &&
                         grid.upper(first + 2) == nz && (dimension < 3 || grid.lower(first + 2) == 0);
    if (!shapeOk) fatalStop("\n\nsetBoundaryPoints(): array has incorrect dimensions!\n");

    Array<T> v;
    v.pointsTo(grid);
    // Gives a three-index grid a leading component range 1..1, so the loops below serve both
    // shapes.
    if (dims == 3) v.reshape(1, 1, 0, nx, grid.lower(2), ny, grid.lower(3), nz);
    const int components = v.extent(1);
    const int c0 = v.lower(1);
    if (boundary[0] == BOUNDARY_PERIODIC) {
        for (int c = c0; c < c0 + components; ++c) {
            for (int z = 1; z <= nz; ++z) {
                for (int y = 1; y <= ny; ++y)
                    v(c, 0, y, z) = v(c, nx, y, z);
            }
        }
    }
    if (dimension >= 2 && boundary[1] == BOUNDARY_PERIODIC) {
        for (int c = c0; c < c0 + components; ++c) {
            for (int z = 1; z <= nz; ++z) {
                // x starts at 0 to include the layer just filled by the x pass: with both
                // directions periodic, (0,0,z) takes (0,ny,z), which already holds (nx,ny,z).
                for (int x = 0; x <= nx; ++x)
                    v(c, x, 0, z) = v(c, x, ny, z);
            }
        }
    }
    if (dimension == 3 && boundary[2] == BOUNDARY_PERIODIC) {
        for (int c = c0; c < c0 + components; ++c) {
            for (int y = 0; y <= ny; ++y) {
                for (int x = 0; x <= nx; ++x)
                    v(c, x, y, 0) = v(c, x, y, nz);
            }
        }
    }
    v.undefine();
}

template void setBoundaryPoints(Array<double>&, const int[3], int, const int[3]);
template void setBoundaryPoints(Array<complex8>&, const int[3], int, const int[3]);
template void setBoundaryPoints(Array<int>&, const int[3], int, const int[3]);
template void setBoundaryPoints(Array<Matrix3>&, const int[3], int, const int[3]);

std::string bandTypeName(int code) {
    // The codes from 1 to 32 are single bits and 56 is 8 + 16 + 32; other sums, such as 24, end in
    // the default branch.
    switch (code) {
    case 0:
        return "undefined";
    case 1:
        return "gamma";
    case 2:
        return "x";
    case 4:
        return "l";
    case 8:
        return "hh";
    case 16:
        return "lh";
    case 32:
        return "so";
    case 56:
        return "kp6";
    case 57:
        return "kp8";
    default:
        fatalError("ERROR: Unknown band type!");
    }
}

std::string formatString(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The measuring call uses up args, so the writing call needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string result;
    if (length > 0) {
        result.resize(std::size_t(length));
        // The extra 1 is room for the terminating zero: 42 under %d has length 2 and needs 3
        // characters.
        std::vsnprintf(result.data(), std::size_t(length) + 1, format, again);
    }
    va_end(again);
    return result;
}

std::ostream& printVector3(std::ostream& stream, const double* v) {
    return stream << "(" << v[0] << "," << v[1] << "," << v[2] << ")";
}

} // namespace semquill
