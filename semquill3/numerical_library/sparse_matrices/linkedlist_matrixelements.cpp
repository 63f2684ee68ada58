#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"

#include "common/run_state.hpp"

namespace sq3::linkedlist_matrixelements {

sparse_tables::id_table<linkedlistinfo> linkedlistv;

void allocatelinkedlist(int first, int last) {
    linkedlistv.allocate(first, last, "allocatelinkedlist");
}

void deallocatelinkedlist() {
    linkedlistv.release("deallocatelinkedlist");
}

void reset() {
    linkedlistv = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::linkedlist_matrixelements
