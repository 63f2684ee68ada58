/*
 * Defines the matrix store, the four coupled blocks and the row-indexed 3D blocks as globals. Each
 * of the two namespaces registers its own reset with run_state, and neither reset touches the
 * other's arrays.
 */
#include "current_block/current_matrix.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::current {

int nummaelemente = 0;
array2<int> matrixindicesm;
array1<double> matrixwertev, diagv, bv;
array1<int> matrixposv;
std::array<currentmatrixv, 4> curmatv;

currentmatrixv& block(int k) {
    return at1(curmatv, k);
}

void check_coupled_block(int whichmatrix, std::string_view chargec, std::string_view modec) {
    if (chargec != "el" && chargec != "hl") {
        out::print({"Error currentmatrix_for_coupled: chargeC ill-defined."});
        stop();
    }
    if (whichmatrix < 1 || whichmatrix > 4) {
        out::print({"Error currentmatrix_for_coupled: whichmatrix out of range."});
        stop();
    }
    if (modec != "matrix" && modec != "diffEF") {
        out::print({"Error currentmatrix_for_coupled: modeC ill-defined."});
        stop();
    }
}

void reset_matrix() {
    nummaelemente = 0;
    matrixindicesm.deallocate();
    matrixwertev.deallocate();
    diagv.deallocate();
    bv.deallocate();
    matrixposv.deallocate();
    // Fresh blocks replace all four, which empties their arrays and returns their element counts
    // to 0.
    curmatv = {};
}

namespace {
const run_state::registrar registered{reset_matrix};
}

} // namespace sq3::current

namespace sq3::current_3d {

array1<double> sa_1, sa_2, sa_3, sa_4;
array1<int> ija_1, ija_2, ija_3, ija_4;

array1<double>& sa(int k) {
    // The local table holds pointers, so the returned reference is to the global array and
    // outlives v; k = 1 gives sa_1.
    std::array<array1<double>*, 4> v{&sa_1, &sa_2, &sa_3, &sa_4};
    return *at1(v, k);
}

array1<int>& ija(int k) {
    std::array<array1<int>*, 4> v{&ija_1, &ija_2, &ija_3, &ija_4};
    return *at1(v, k);
}

namespace {
std::array<bool, 4> diffef_blocks{};
}

bool& built_as_diffef(int k) {
    return at1(diffef_blocks, k);
}

void reset() {
    for (int k = 1; k <= 4; ++k) {
        sa(k).deallocate();
        ija(k).deallocate();
    }
    // The flags go with the arrays: one left true would still mark its block as diffEF after the
    // matrix is gone.
    diffef_blocks = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::current_3d
