// Containers for data read from a file: the list of points (one to three
// coordinates and the same number of values per point), and the table of
// values at the nodes of the regular data grid that the points' coordinates
// form. Every container is owned by the caller.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sq3::datamap {

// One point of a data file: coordinates (0 on axes the file does not use)
// and its values.
struct datapoints {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::vector<double> valuev;
};

// One point of a target grid onto which values are mapped.
struct datagrid {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The point list, points 1..npoints at positions 0..npoints-1.
using datamapv_type = std::vector<datapoints>;

// Values at the nodes (ix, iy, iz) of the data grid, each index from 1 to its
// extent. An axis that the data do not use has extent 1. The values of all
// cells lie in one block, nvalues per cell, so a table of many nodes costs one
// allocation.
class datamaptablem_type {
  public:
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    int nz() const { return nz_; }
    // Number of values per cell (0 once the values are released).
    int nvalues() const { return nvalues_; }
    bool contains(int ix, int iy, int iz) const {
        return ix >= 1 && ix <= nx_ && iy >= 1 && iy <= ny_ && iz >= 1 && iz <= nz_;
    }
    // The values of cell (ix, iy, iz): its valuev.
    std::span<double> valuev(int ix, int iy, int iz) {
        return {values_.data() + offset(ix, iy, iz), count()};
    }
    std::span<const double> valuev(int ix, int iy, int iz) const {
        return {values_.data() + offset(ix, iy, iz), count()};
    }

  private:
    friend void allocatedatamaptablem(int, int, int, int, datamaptablem_type&);
    friend void deallocatedatamaptablem(datamaptablem_type&);
    std::size_t count() const { return static_cast<std::size_t>(nvalues_); }
    std::size_t offset(int ix, int iy, int iz) const {
        const std::size_t cell = static_cast<std::size_t>(ix - 1) +
                                 static_cast<std::size_t>(nx_) *
                                     (static_cast<std::size_t>(iy - 1) +
                                      static_cast<std::size_t>(ny_) * static_cast<std::size_t>(iz - 1));
        return cell * count();
    }
    int nx_ = 0;
    int ny_ = 0;
    int nz_ = 0;
    int nvalues_ = 0;
    std::vector<double> values_;
};

// Creates npoints points (none if npoints <= 0), each with nvalues values
// (none if nvalues <= 0); all coordinates and values are 0.
void allocatedatamapv(int npoints, int nvalues, datamapv_type& datamapv);
// Releases every point's values, then the list. Releasing an empty list is harmless.
void deallocatedatamapv(datamapv_type& datamapv);
// Creates the table with extents nx, ny, nz (any extent <= 0 gives an empty
// table) and nvalues zero values per cell. Stops when the table cannot be
// obtained, also when its size would overflow.
void allocatedatamaptablem(int nx, int ny, int nz, int nvalues, datamaptablem_type& datamaptablem);
// Releases the values of every cell; the extents stay.
void deallocatedatamaptablem(datamaptablem_type& datamaptablem);

} // namespace sq3::datamap
