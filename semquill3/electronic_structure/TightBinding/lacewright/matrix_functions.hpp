// Dense real matrices of the engine's cell geometry: transpose, determinant
// by cofactor expansion and inverse by the adjugate. They are meant for the
// 3 x 3 matrices of cell vectors and orientations (the cost grows as n!).
// Elements are addressed from 1: m(i, j) is row i, column j.
#pragma once

#include "common/one_based.hpp"

#include <initializer_list>
#include <vector>

namespace sq3::lacewright {

struct real_matrix {
    int rows = 0;
    int cols = 0;
    std::vector<double> a; // by columns

    real_matrix() = default;
    real_matrix(int r, int c)
        : rows(r), cols(c), a(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
    // A matrix given by its rows.
    real_matrix(std::initializer_list<std::initializer_list<double>> by_rows);
    double& operator()(int i, int j) { return at1(a, (j - 1) * rows + i); }
    double operator()(int i, int j) const { return at1(a, (j - 1) * rows + i); }
    friend bool operator==(const real_matrix&, const real_matrix&) = default;
};

real_matrix transp(const real_matrix& m);
// Stops the run for a matrix that is not square; 0 for a 0 x 0 matrix.
double determinant(const real_matrix& m);
// Stops the run for a matrix that is not square or whose determinant is
// within emach of zero.
real_matrix inverse(const real_matrix& m);

} // namespace sq3::lacewright
