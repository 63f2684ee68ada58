// The scalar-and-vector operations of the single-precision and mixed kinds on the first n of three
// elements, against the operation written out; the element past n stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kind_cast.hpp"
#include "numerics/scalar_vector_ops.hpp"

using namespace semquill;

namespace {

const complex8 data[3] = {complex8(1, -2), complex8(0.5, 3), complex8(-4, 0.25)};

// Applies op to the first two of the three data elements held as kind V and returns them widened.
template <class V> std::vector<complex8> applied(const std::function<void(int, V*)>& op) {
    std::vector<V> v = kind_test::asKinds<V>(data, 3);
    op(2, v.data());
    return kind_test::widened(v);
}

} // namespace

TEST(ScalarVectorKinds, FirstNElementsChanged) {
    const complex8 s(0.75, -1.5);
    const double r = -1.25;
    struct Case {
        std::string name;
        std::vector<complex8> got;
        std::function<complex8(complex8)> expected; // of one element (of its real part for real kinds)
        bool real;
        double tolerance;
    };
    const double single = 1e-5, dbl = 1e-14;
    const complex4 s4(s);
    const std::vector<Case> cases = {
        {"vec_add_z", applied<complex8>([&](int n, complex8* v) { vec_add_z(n, s, v); }),
         [&](complex8 z) { return z + s; }, false, dbl},
        {"vec_scale_zd", applied<complex8>([&](int n, complex8* v) { vec_scale_zd(n, r, v); }),
         [&](complex8 z) { return z * r; }, false, dbl},
        {"vec_set_c", applied<complex4>([&](int n, complex4* v) { vec_set_c(n, s4, v); }),
         [&](complex8) { return s; }, false, single},
        {"vec_add_c", applied<complex4>([&](int n, complex4* v) { vec_add_c(n, s4, v); }),
         [&](complex8 z) { return z + s; }, false, single},
        {"vec_scale_c", applied<complex4>([&](int n, complex4* v) { vec_scale_c(n, s4, v); }),
         [&](complex8 z) { return z * s; }, false, single},
        {"vec_conj_c", applied<complex4>([&](int n, complex4* v) { vec_conj_c(n, v); }),
         [&](complex8 z) { return std::conj(z); }, false, single},
        {"vec_square_c", applied<complex4>([&](int n, complex4* v) { vec_square_c(n, v); }),
         [&](complex8 z) { return z * z; }, false, single},
        {"vec_set_d", applied<double>([&](int n, double* v) { vec_set_d(n, r, v); }),
         [&](complex8) { return complex8(r); }, true, dbl},
        {"vec_add_s", applied<float>([&](int n, float* v) { vec_add_s(n, float(r), v); }),
         [&](complex8 z) { return complex8(z.real() + r); }, true, single},
        {"vec_scale_s", applied<float>([&](int n, float* v) { vec_scale_s(n, float(r), v); }),
         [&](complex8 z) { return complex8(z.real() * r); }, true, single},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i) {
            const complex8 original = c.real ? complex8(data[i].real()) : data[i];
            const complex8 expected = i < 2 ? c.expected(original) : original;
            EXPECT_NEAR(std::abs(c.got[i] - expected), 0.0, c.tolerance) << c.name << " " << i;
        }
}
