#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"

#include "common/stop.hpp"

namespace sq3::linkedlist_matrixelements {

void allocatelinkedlist(int /*first*/, int /*last*/) {
    not_available("allocatelinkedlist");
}

void deallocatelinkedlist() {
    not_available("deallocatelinkedlist");
}

} // namespace sq3::linkedlist_matrixelements
