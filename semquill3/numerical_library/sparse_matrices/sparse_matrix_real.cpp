#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include "common/stop.hpp"

namespace sq3::sparse_matrix_real {

void allocatesparse_real(int /*first*/, int /*last*/) {
    not_available("allocatesparse_real");
}

void deallocatesparse_real() {
    not_available("deallocatesparse_real");
}

} // namespace sq3::sparse_matrix_real
