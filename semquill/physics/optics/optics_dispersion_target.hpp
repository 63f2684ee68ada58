// OpticsKDisperionTarget (the name of its message): the band character of the optics states. For every state
// and every point of the in-plane k map it records the weight of each angular-momentum component (s, hh, lh,
// so, each with both spin projections along the quantization axis, the k grid's reference direction). At
// the end the spin-degenerate partners are merged and the weights at k = 0 are written as a table.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "numerics/array.hpp"
#include "physics/optics/optics_splines.hpp"

namespace semquill {

class OpticsDispersionComponent {
  public:
    OpticsDispersionComponent(const OpticsKGrid& grid, int states);
    OpticsDispersionComponent(const OpticsDispersionComponent&) = delete;
    OpticsDispersionComponent& operator=(const OpticsDispersionComponent&) = delete;
    ~OpticsDispersionComponent() noexcept(false);

    // (k1First..k1Last, k2First..k2Last, 1..states)
    Array<double> values;
    OpticsKGrid grid;
    int states;
};

class OpticsKDisperionTarget {
  public:
    // The components, in the order in which they are stored.
    enum Component { S_UP, HH_UP, LH_UP, SO_UP, S_DOWN, HH_DOWN, LH_DOWN, SO_DOWN };

    OpticsKDisperionTarget() = default;
    OpticsKDisperionTarget(const OpticsKDisperionTarget&) = delete;
    OpticsKDisperionTarget& operator=(const OpticsKDisperionTarget&) = delete;
    virtual ~OpticsKDisperionTarget() noexcept(false) = default;

    // N states over the k map of grid; prints the quantization axis.
    virtual void init(const OpticsKGrid& grid, int states);
    // The eight weights of psi (state n at k-map point (i, j); w the box factors of its grid). Wave vectors
    // of neither 6 nor 8 components are ignored.
    virtual void put(int n, int i, int j, const Array<complex8>& psi, const Array<double>& w);
    // Keeps one state of each spin-degenerate pair and adds the - weights to the + ones.
    virtual void finish();
    // The table of the weights at k = 0, one row per state, into tableName.
    virtual void write(const std::string& pattern, const std::string& tableName);

    OpticsKGrid grid;
    std::array<double, 3> axis{0, 0, 1};
    std::array<std::unique_ptr<OpticsDispersionComponent>, 8> components;
    bool merged = false;
};

} // namespace semquill
