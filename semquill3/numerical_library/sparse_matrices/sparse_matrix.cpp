#include "numerical_library/sparse_matrices/sparse_matrix.hpp"

#include "common/stop.hpp"

namespace sq3::sparse_matrix {

void allocatesparse(int /*first*/, int /*last*/) {
    not_available("allocatesparse");
}

void deallocatesparse() {
    not_available("deallocatesparse");
}

} // namespace sq3::sparse_matrix
