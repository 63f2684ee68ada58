/*
 * Collects pairs of a matrix element m and an energy e into histograms and writes them as tables,
 * for one-dimensional runs only. qcl_info_initialize lays out an energy grid and a matrix-element
 * grid and zeroes the tables, each call of qcl_info adds one pair, and qcl_info_write puts out the
 * result and frees the arrays. The state is shared by the whole namespace, so the calls must come
 * in that order; pairs given before initialization or after writing are ignored.
 */
#include "profiles/qcl_info.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "profiles/densities_of_states.hpp"

#include <vector>

namespace sq3::qcl_info_mod {

int energygridpoints = 0, matrixelementsgridpoints = 0;
double emin = 0.0, emax = 0.0, energygridstep = 0.0;
double matrixelement_min = 0.0, matrixelement_max = 0.0, matrixelementsgridstep = 0.0;
array1<double> energygridv, matrixelementsgridv;
// Tables 1, 3 and 5 count pairs, and 2, 4 and 6 sum their m in the same bins, so sum over count is
// the mean m of a bin. The bins are by energy (1, 2), by matrix element and energy (3, 4) and by
// matrix element (5, 6).
array2<double> qcl_info_1m, qcl_info_2m, qcl_info_3m, qcl_info_4m, qcl_info_5m, qcl_info_6m;

namespace {

void release() {
    for (auto* a : {&energygridv, &matrixelementsgridv})
        a->deallocate();
    for (auto* a : {&qcl_info_1m, &qcl_info_2m, &qcl_info_3m, &qcl_info_4m, &qcl_info_5m, &qcl_info_6m})
        a->deallocate();
}

// The grid points whose bins hold v: the bin of point k is centred on it
// with the width of one step, the first and the last bin are halves, and a
// value on a border belongs to both neighbours.
void bins_holding(const array1<double>& grid, double step, double v, std::vector<int>& hit) {
    hit.clear();
    const int n = grid.extent(1);
    for (int k = 1; k <= n; ++k) {
        // With points 0, 0.1 and 0.2 the bins are 0 to 0.05, 0.05 to 0.15 and 0.15 to 0.2, so 0.12
        // falls to point 2. A value beyond the grid finds no bin. A single point keeps its upper
        // half, as cutting both sides would leave no width.
        const double lo = k == 1 ? grid(k) : grid(k) - step * 0.5;
        const double hi = k == n && n > 1 ? grid(k) : grid(k) + step * 0.5;
        double a = 0.0;
        out_routines::deltafunctionenergyinterval(lo, hi, v, a);
        if (a > 0.0) hit.push_back(k);
    }
}

// Work lists reused by every call of qcl_info to save allocations; their contents mean nothing
// between calls, and two calls must not overlap in time.
std::vector<int> energy_bins, element_bins;

} // namespace

void qcl_info_initialize() {
    if (grid_sources::dim() != 1) return;
    out::print({"Output QCL information - initialization (preliminary)..."});
    // Frees the tables of an earlier initialization, so calling this again starts the counts from
    // zero.
    release();
    energygridpoints = matrixelementsgridpoints = control_output::dos_points;
    emin = control_output::dos_energyminimum;
    emax = control_output::dos_energymaximum;
    matrixelement_min = 0.0;
    // The matrix-element range is fixed here, while the energy range comes from the
    // density-of-states settings, whose point count serves both grids.
    matrixelement_max = 0.04;
    const int ne = energygridpoints, nm = matrixelementsgridpoints;
    energygridv.allocate({ne}, 0.0);
    matrixelementsgridv.allocate({nm}, 0.0);
    qcl_info_1m.allocate({1, ne}, 0.0);
    qcl_info_2m.allocate({1, ne}, 0.0);
    // The first index is the matrix element and the second the energy, the order in which qcl_info
    // fills the table and qcl_info_write passes its axes.
    qcl_info_3m.allocate({nm, ne}, 0.0);
    qcl_info_4m.allocate({nm, ne}, 0.0);
    qcl_info_5m.allocate({1, nm}, 0.0);
    qcl_info_6m.allocate({1, nm}, 0.0);
    generalmath::setupgridarray(emin, emax, ne, energygridstep, energygridv.flat());
    generalmath::setupgridarray(matrixelement_min, matrixelement_max, nm, matrixelementsgridstep,
                                matrixelementsgridv.flat());
}

void qcl_info(double m, double e) {
    if (grid_sources::dim() != 1 || !qcl_info_1m.allocated()) return;
    bins_holding(energygridv, energygridstep, e, energy_bins);
    bins_holding(matrixelementsgridv, matrixelementsgridstep, m, element_bins);
    // A pair counts in each bin it hits: with e on a border between two energy bins, both gain 1.
    // If m = 0.05, above the upper limit 0.04, element_bins is empty, so the pair enters tables 1
    // and 2 but none of the others.
    for (int k : energy_bins) {
        qcl_info_1m(1, k) += 1.0;
        qcl_info_2m(1, k) += m;
        for (int l : element_bins) {
            qcl_info_3m(l, k) += 1.0;
            qcl_info_4m(l, k) += m;
        }
    }
    for (int l : element_bins) {
        qcl_info_5m(1, l) += 1.0;
        qcl_info_6m(1, l) += m;
    }
}

void qcl_info_write() {
    if (grid_sources::dim() != 1) return;
    out::print({"Write QCL information (preliminary)..."});
    if (qcl_info_1m.allocated()) {
        const std::string& dir = control_output::sg_directory_out;
        const char* header = " energy[eV]  QCL_Info_1M(1,:)";
        // Views the table's own storage without copying, so the table must stay allocated until
        // the writer returns; release() therefore comes last.
        const auto table = [](const array2<double>& t) {
            return matrix_view<const double>(t.flat().data(), t.extent(1), t.extent(2));
        };
        out_avs::write1dvector_ijk(energygridv.flat(), qcl_info_1m.flat(), header, "QCL_info1", dir);
        out_avs::write1dvector_ijk(energygridv.flat(), qcl_info_2m.flat(), header, "QCL_info2", dir);
        out_avs::write2dmatrixavs_r(matrixelementsgridv.flat(), energygridv.flat(), table(qcl_info_3m),
                                    "QCL_info3", "QCL_info3", dir);
        out_avs::write2dmatrixavs_r(matrixelementsgridv.flat(), energygridv.flat(), table(qcl_info_4m),
                                    "QCL_info4", "QCL_info4", dir);
        out_avs::write1dvector_ijk(matrixelementsgridv.flat(), qcl_info_5m.flat(), header, "QCL_info5", dir);
        out_avs::write1dvector_ijk(matrixelementsgridv.flat(), qcl_info_6m.flat(), header, "QCL_info6", dir);
    }
    release();
}

// Unlike release(), this also clears the grid sizes, ranges and steps, which stay set after
// qcl_info_write.
void reset() {
    release();
    energygridpoints = matrixelementsgridpoints = 0;
    emin = emax = energygridstep = 0.0;
    matrixelement_min = matrixelement_max = matrixelementsgridstep = 0.0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::qcl_info_mod
