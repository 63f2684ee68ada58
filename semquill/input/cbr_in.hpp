// One "cbr" group: a contact block reduction transport calculation on the quantum region of the same name,
// with its leads, energy window and step and solver options. A bound of the window is absolute (eV) when
// its key was given, else relative.
#pragma once

#include <memory>
#include <vector>

#include "input/group.hpp"

namespace semquill {

class CbrIn : public NamedGroup {
  public:
    CbrIn();
    void print() const;

    double rel_min_energy = -0.01;
    double rel_max_energy = 1.01;
    // 0 unless given; the given counts tell whether they were.
    double abs_min_energy = 0;
    double abs_max_energy = 0;
    int absMinGiven = 0;
    int absMaxGiven = 0;
    double delta_energy = 0; // eV
    bool ildos = false;
    std::vector<double> options;
    std::vector<std::unique_ptr<NamedGroup>> leads;
};

} // namespace semquill
