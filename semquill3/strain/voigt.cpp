/*
 * Converts symmetric tensors to six components and back, doubling the shears one way and halving
 * them the other, so a round trip restores them.
 */
#include "strain/voigt.hpp"

namespace sq3::voigt {

void convert_tensor_to_voigt(const matrix3& tensor, voigt_vector& vector) {
    vector = {tensor[0][0],       tensor[1][1],       tensor[2][2],
              2.0 * tensor[1][2], 2.0 * tensor[0][2], 2.0 * tensor[0][1]};
}

void convert_voigt_to_tensor(const voigt_vector& vector, matrix3& tensor) {
    tensor[0][0] = vector[0];
    tensor[1][1] = vector[1];
    tensor[2][2] = vector[2];
    // A component of 0.02 puts 0.01 in both mirrored elements, leaving the result symmetric
    // whatever the tensor held before.
    tensor[1][2] = tensor[2][1] = vector[3] * 0.5;
    tensor[0][2] = tensor[2][0] = vector[4] * 0.5;
    tensor[0][1] = tensor[1][0] = vector[5] * 0.5;
}

void initializevoigtnotation(voigt_index_table& map_tensor_to_voigtm) {
    map_tensor_to_voigtm = voigt_index;
}

} // namespace sq3::voigt
