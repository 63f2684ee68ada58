// SpectrumIntegrator: adds the spectral density of one optical transition, sum over k of weight times
// delta(E - (E_final - E_initial)), to a spectrum sampled at the energies n * step. Between the k points
// energies and weights are interpolated linearly: over triangles for a plane of k points
// (TriangleSpectrumIntegrator), over segments for a line of k points (LineSpectrumIntegrator).
//
// Vocabulary. The spectrum is a one-dimensional array over any index range lo..hi; entry n holds the density
// at energy n * step (eV). The two k axes are one-dimensional arrays from index 0 (1/nm); the line variant
// has a single entry on the first axis. The initial and final energies and the weights are two-dimensional
// arrays (first k index, second k index) from index 0. Every member is a view on an array the caller owns:
// the integrator never allocates, and the caller releases the views before it destroys the viewed arrays.
// integrate() only adds, so the caller zeroes the spectrum before each transition it wants on its own.
#pragma once

#include "numerics/array.hpp"

namespace semquill {

class SpectrumIntegrator {
  public:
    SpectrumIntegrator();
    virtual ~SpectrumIntegrator() noexcept(false);
    SpectrumIntegrator(const SpectrumIntegrator&) = delete;
    SpectrumIntegrator& operator=(const SpectrumIntegrator&) = delete;

    void setup(Array<double>& spectrum, Array<double>& firstKAxis, Array<double>& secondKAxis, double step);
    void setInitialEnergies(Array<double>& energies);
    void setFinalEnergies(Array<double>& energies);
    void setWeights(Array<double>& weights);
    void releaseInitialEnergies();
    void releaseFinalEnergies();
    void releaseWeights();
    void releaseAll();

    // Adds the spectrum of the current transition.
    virtual void integrate() = 0;

  protected:
    // Calls add(E, n) for every sample energy E = n * step in [a, b] (both ends included) whose index n lies
    // in the spectrum's range.
    template <class Add> void forEachSample(double a, double b, Add&& add) const;
    // Adds |density| to entry n, negative when the weight at the lowest-energy corner is negative.
    void addSigned(int n, double density, double lowestWeight);

    Array<double> spectrum_;
    Array<double> firstKAxis_;
    Array<double> secondKAxis_;
    double step_ = 0.0;
    Array<double> initial_;
    Array<double> final_;
    Array<double> weights_;
};

// A plane of n1 x n2 k points; the weights are divided by (2 pi)^2.
class TriangleSpectrumIntegrator : public SpectrumIntegrator {
  public:
    void integrate() override;

  private:
    struct Corner {
        double kx, ky, energy, weight;
    };
    void integrateTriangle(Corner p0, Corner p1, Corner p2);
};

// A line of k points along the second axis; the weights are divided by 2 pi.
class LineSpectrumIntegrator : public SpectrumIntegrator {
  public:
    void integrate() override;
};

} // namespace semquill
