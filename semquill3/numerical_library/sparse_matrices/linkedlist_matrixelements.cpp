#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"

namespace sq3::linkedlist_matrixelements {

sparse_tables::id_table<linkedlistinfo> linkedlistv;

void allocatelinkedlist(int first, int last) {
    linkedlistv.allocate(first, last, "allocatelinkedlist");
}

void deallocatelinkedlist() {
    linkedlistv.release("deallocatelinkedlist");
}

} // namespace sq3::linkedlist_matrixelements
