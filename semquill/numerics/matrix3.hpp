// A 3 x 3 matrix of doubles stored as nine consecutive values, row after row: entry (r, c) at position
// 3r + c, counted from 0 (72 bytes, no padding). Arrays of Matrix3 hold strain and rotation tensors per cell.
#pragma once

namespace semquill {

struct Matrix3 {
    double v[9];

    double& operator()(int r, int c) { return v[3 * r + c]; }
    double operator()(int r, int c) const { return v[3 * r + c]; }

    // M := R^T M R (first T := R^T M, then M := T R): a tensor turned between the crystal and the simulation
    // coordinate systems. R is not modified.
    void rotate(const Matrix3& R);
};

static_assert(sizeof(Matrix3) == 9 * sizeof(double));

} // namespace semquill
