// Module table of the table of matrix-element lists, addressed by an integer id.
#pragma once

namespace sq3::linkedlist_matrixelements {

// Creates the table with ids first..last, all entries empty.
void allocatelinkedlist(int first, int last);
// Frees the table.
void deallocatelinkedlist();

} // namespace sq3::linkedlist_matrixelements
