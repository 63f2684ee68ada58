// A vector field on the grid nodes of the device.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "output/out_avs.hpp"

#include <vector>

namespace sq3::out_avs {

// Directions beyond dim are reduced to their first node, whatever extent the array has there. The
// array must still carry exactly dimvector components in its first index.
void write_vectorfield_avs(int dim, const array4<double>& vectorfieldmatrixm, int dimvector,
                           std::string_view labelc, std::string_view filenamec, std::string_view directoryc) {
    namespace g = gitter;
    if (vectorfieldmatrixm.extent(1) != dimvector) {
        out::print({"Error write_vectorfield_avs: SIZE(VectorfieldMatrixM, DIM = 1) /= DimVector"});
        out::print({"SIZE(VectorfieldMatrixM, DIM = 1) = ", vectorfieldmatrixm.extent(1)});
        out::print({"DimVector = ", dimvector});
        stop();
    }
    const int nx = vectorfieldmatrixm.extent(2);
    const int ny = dim >= 2 ? vectorfieldmatrixm.extent(3) : 1;
    const int nz = dim == 3 ? vectorfieldmatrixm.extent(4) : 1;
    // Takes the first n nodes of a grid vector, which must hold at least that many, since n comes
    // from the field and is not compared with the grid.
    const auto first = [](const array1<double>& v, int n) {
        return std::vector<double>(v.begin(), v.begin() + n);
    };
    const std::vector<double> x = first(g::xgridv_nm, nx), y = first(g::ygridv_nm, ny),
                              z = first(g::zgridv_nm, nz);
    // When no direction has to be cut, the field goes on without a copy. This holds for each field
    // with dim 3.
    const bool whole = vectorfieldmatrixm.extent(3) == ny && vectorfieldmatrixm.extent(4) == nz;
    if (whole) {
        writevectorfieldmatrixavs(dim, x, y, z, vectorfieldmatrixm, dimvector, labelc, filenamec, directoryc);
        return;
    }
    // With dim 1, extents (3, 50, 4, 4) shrink to (3, 50, 1, 1), keeping the values at j = 1 and k
    // = 1.
    array4<double> part({dimvector, nx, ny, nz});
    for (int k = 1; k <= nz; ++k)
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i)
                for (int c = 1; c <= dimvector; ++c)
                    part(c, i, j, k) = vectorfieldmatrixm(c, i, j, k);
    writevectorfieldmatrixavs(dim, x, y, z, part, dimvector, labelc, filenamec, directoryc);
}

} // namespace sq3::out_avs
