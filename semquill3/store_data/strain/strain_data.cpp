/*
 * Defines the shared strain results and work data and registers one reset that returns them all to
 * their empty state.
 */
#include "store_data/strain/strain_data.hpp"

#include "common/run_state.hpp"

namespace sq3::strain_data {

array4<double> um;
array2<double> eps_gridm;
array1<double> b_strainv;
std::unique_ptr<linkedlist_matrixelements::element> head;
linkedlist_matrixelements::element* tail = nullptr;
linkedlist_matrixelements::element* current_matr_el = nullptr;
array1<double> elasticenergydensityv;
bool straintensorzerol = false;
std::array<std::array<int, 3>, 3> map_tensor_to_voigtm{};

void reset() {
    um.deallocate();
    eps_gridm.deallocate();
    b_strainv.deallocate();
    // head owns the list and the two raw pointers only refer to its nodes, so they are nulled with
    // it.
    head.reset();
    tail = current_matr_el = nullptr;
    elasticenergydensityv.deallocate();
    straintensorzerol = false;
    map_tensor_to_voigtm = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::strain_data
