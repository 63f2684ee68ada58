/*
 * Defines the storage behind the extern declarations of gitter.hpp, together with the function
 * that empties it. The variables are namespace-level state that the mesh generation fills and the
 * look-ups read directly, so nothing here checks the order of writing and reading. A variable
 * added to the store also needs its line in reset, or its value survives into the next run.
 */
#include "grid_and_geometry/gitter.hpp"

#include "common/run_state.hpp"

namespace sq3::gitter {

int n_1 = 0, n_2 = 0, n_3 = 0;
int n_1_matgrid = 0, n_2_matgrid = 0, n_3_matgrid = 0;
int num_materials = 0;
int num_region_clusters = 0;
double x_0 = 0.0, y_0 = 0.0, z_0 = 0.0;
array1<double> h_1v, h_2v, h_3v;
std::array<double, 3> simulationlengthv{};
double simulationvolume = 0.0;
array4<int> adjoining_coordm;
array1<double> materialgridvolumev;
array1<double> xgridv, ygridv, zgridv;
array1<double> xgridv_nm, ygridv_nm, zgridv_nm;
array1<double> xmultigridv_nm;
array3<int> pointinfom;
array3<int> addressm;
int num_mult_points = 0;
int lengvecv = 0;
array1<char> punktartcv;
array2<int> coord_mult_pointsm;
array2<int> phys_gridm;
array1<int> mat_numberv;
array1<int> materialgridpointv;
array1<double> multiplepointsgridvolumev;
array1<int> poissonclusterpointsv;
bool poissonclusterpointsl = false;
array2<int> electrolyte_presentm;

int num_qr_regions = 0;
array3<int> quantum_gridm;
array3<int> quantumreg_numm;
array1<int> quantumreg_num_dblev;
array1<int> dim_qrv;
array1<int> dim_qr_dblev;
array3<int> inv_quantumreg_numm;
array3<int> qr_extentm;
array1<quantumregions_halvard> map_qr_halvardv;
array1<int> number_halv_whole_to_qrv;
array2<int> map_qr_to_materialv;
array1<norm> qcv;

// Counts go back to 0 together with the arrays they describe, so no count outlives its array.
void reset() {
    n_1 = n_2 = n_3 = 0;
    n_1_matgrid = n_2_matgrid = n_3_matgrid = 0;
    num_materials = 0;
    num_region_clusters = 0;
    x_0 = y_0 = z_0 = 0.0;
    // These arrays are released whether or not the mesh generation built them, whereas release in
    // gridpostprocessing.cpp stops the run on a missing one.
    for (auto* a : {&h_1v, &h_2v, &h_3v, &materialgridvolumev, &xgridv, &ygridv, &zgridv, &xgridv_nm,
                    &ygridv_nm, &zgridv_nm, &xmultigridv_nm, &multiplepointsgridvolumev})
        a->deallocate();
    simulationlengthv = {};
    simulationvolume = 0.0;
    adjoining_coordm.deallocate();
    pointinfom.deallocate();
    addressm.deallocate();
    num_mult_points = 0;
    lengvecv = 0;
    punktartcv.deallocate();
    coord_mult_pointsm.deallocate();
    phys_gridm.deallocate();
    mat_numberv.deallocate();
    materialgridpointv.deallocate();
    poissonclusterpointsv.deallocate();
    poissonclusterpointsl = false;
    electrolyte_presentm.deallocate();

    num_qr_regions = 0;
    quantum_gridm.deallocate();
    quantumreg_numm.deallocate();
    quantumreg_num_dblev.deallocate();
    dim_qrv.deallocate();
    dim_qr_dblev.deallocate();
    inv_quantumreg_numm.deallocate();
    qr_extentm.deallocate();
    map_qr_halvardv.deallocate();
    number_halv_whole_to_qrv.deallocate();
    map_qr_to_materialv.deallocate();
    qcv.deallocate();
}

// Globals of one source file are initialised in the order of their definition, so this object,
// standing last, hands over reset only after the whole store has been constructed.
const run_state::registrar registered{reset};

} // namespace sq3::gitter
