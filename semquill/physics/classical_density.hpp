// Classical carrier statistics of the device. Built so far: the intrinsic density of every cell, the
// Fermi level at which its electron and hole densities are equal and sqrt(n p) there.
#pragma once

#include "numerics/array.hpp"
#include "physics/bisection.hpp"

namespace semquill {

class BandEdges;
class Global;

class ClassicalDensity : public BisectionFunction {
  public:
    ClassicalDensity(Global* global, BandEdges* bandEdges);
    ~ClassicalDensity() noexcept(false) override;
    ClassicalDensity(const ClassicalDensity&) = delete;
    ClassicalDensity& operator=(const ClassicalDensity&) = delete;

    // The residual of the intrinsic level for the cell the index's first three components name.
    double value(double x, const Array<int>& index) override;
    // True for cells outside the device.
    bool skip(const Array<int>& index) override;
    // p - n of cell (i, j, k) at the Fermi level x (eV), every band and valley with its own edge; stores
    // sqrt(n p) into intrinsicDensity.
    double intrinsicResidual(double x, int i, int j, int k);
    // intrinsicDensity of every cell, solved from mid-gap; border cells of periodic directions wrapped.
    void computeIntrinsicDensity();

    Global* global;
    BandEdges* bandEdges;
    Array<double> electronDensity;
    Array<double> holeDensity;
    Array<double> ionizedDonors;
    Array<double> ionizedAcceptors;
    Array<double> intrinsicDensity;
};

} // namespace semquill
