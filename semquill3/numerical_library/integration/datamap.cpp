/*
 * Creates and releases the point list and the value table of the data grid. Both allocation
 * routines empty their argument first, so nothing of an earlier use survives, and non-positive
 * extents or point counts leave it empty. The table's values are allocated before its extents are
 * set, and the extents are what its index arithmetic uses.
 */
#include "numerical_library/integration/datamap.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <limits>
#include <new>

namespace sq3::datamap {

void allocatedatamapv(int npoints, int nvalues, datamapv_type& datamapv) {
    datamapv.clear();
    if (npoints <= 0) return;
    const std::size_t nv = nvalues > 0 ? static_cast<std::size_t>(nvalues) : 0;
    // The list was cleared above, so every point is newly made and its coordinates are 0.
    datamapv.resize(static_cast<std::size_t>(npoints));
    for (auto& p : datamapv)
        p.valuev.assign(nv, 0.0);
}

void deallocatedatamapv(datamapv_type& datamapv) {
    for (auto& p : datamapv)
        std::vector<double>().swap(p.valuev);
    datamapv_type().swap(datamapv);
}

void allocatedatamaptablem(int nx, int ny, int nz, int nvalues, datamaptablem_type& datamaptablem) {
    datamaptablem = datamaptablem_type();
    if (nx <= 0 || ny <= 0 || nz <= 0) return;
    const std::size_t nv = nvalues > 0 ? static_cast<std::size_t>(nvalues) : 0;
    // nx * ny * nz * nvalues must fit the size arithmetic.
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / sizeof(double);
    // Each bound is tested by division before its multiplication, so the running product cannot
    // wrap round.
    std::size_t cells = static_cast<std::size_t>(nx);
    bool fits = cells <= limit / static_cast<std::size_t>(ny);
    if (fits) cells *= static_cast<std::size_t>(ny);
    fits = fits && cells <= limit / static_cast<std::size_t>(nz);
    if (fits) cells *= static_cast<std::size_t>(nz);
    fits = fits && (nv == 0 || cells <= limit / nv);
    try {
        if (!fits) throw std::bad_alloc();
        datamaptablem.values_.assign(cells * nv, 0.0);
    } catch (const std::bad_alloc&) {
        datamaptablem = datamaptablem_type();
        out::print({"Error AllocateDataMapTableM: Allocation of DataMapTableM failed."});
        stop();
    } catch (const std::length_error&) {
        datamaptablem = datamaptablem_type();
        out::print({"Error AllocateDataMapTableM: Allocation of DataMapTableM failed."});
        stop();
    }
    datamaptablem.nx_ = nx;
    datamaptablem.ny_ = ny;
    datamaptablem.nz_ = nz;
    datamaptablem.nvalues_ = static_cast<int>(nv);
}

void deallocatedatamaptablem(datamaptablem_type& datamaptablem) {
    std::vector<double>().swap(datamaptablem.values_);
    // With a count of 0, valuev returns empty spans although contains still accepts the old
    // indices.
    datamaptablem.nvalues_ = 0;
}

} // namespace sq3::datamap
