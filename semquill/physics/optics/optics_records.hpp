// The records the optics keeps per light polarization: the normalised polarization vector (three complex
// components in simulation axes), its name from the input and the refractive index that the spectra of
// this polarization use. The records live for the whole run; a bias step only refills what it computes.
#pragma once

#include <array>
#include <string>

#include "numerics/scalar.hpp"

namespace semquill {

class OpticsPolarization {
  public:
    OpticsPolarization(const std::array<complex8, 3>& vector, std::string name, double refractiveIndex)
        : vector(vector), name(std::move(name)), refractiveIndex(refractiveIndex) {}

    std::array<complex8, 3> vector;
    std::string name;
    double refractiveIndex;
};

} // namespace semquill
