// Which minima of one conduction band of one material are equivalent: those
// whose inverse effective-mass tensors in simulation axes agree.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <functional>
#include <vector>

namespace sq3::mod_equivalent_cb_valleys {

inline constexpr double tensor_tolerance = 1e-6;

// n x n logical matrix, addressed from 1.
class logical_matrix {
  public:
    logical_matrix() = default;
    explicit logical_matrix(int n, bool value = false) : v_(n, n, value ? 1 : 0) {}
    int size() const { return v_.rows(); }
    bool operator()(bounds::located_index i, bounds::located_index j) const { return v_(i, j) != 0; }
    void set(bounds::located_index i, bounds::located_index j, bool value) { v_(i, j) = value ? 1 : 0; }

  private:
    matrix<unsigned char> v_;
};

// What the test reads of the material database and the band parameters:
// the material's model kind (1 zincblende binary, 2 zincblende ternary,
// 3 wurtzite binary, 4 wurtzite ternary), the number of minima of a band in
// the material's parameter record, and cb_imxyz, the inverse mass tensor of
// one minimum in simulation axes at an alloy content.
struct cb_valley_data {
    std::function<int(int material)> material_model_number;
    std::function<int(int material, int band)> number_of_minima;
    std::function<matrix3(int material, int band, int minimum, double alloy_content)> cb_imxyz;
};

// Element (i, j) is true when all nine components of the tensors of minima i
// and j differ by at most 1e-6. An unknown model kind stops the run.
logical_matrix equivalent_cb_valleys(int material, int band, double alloy_content,
                                     const cb_valley_data& data);

} // namespace sq3::mod_equivalent_cb_valleys
