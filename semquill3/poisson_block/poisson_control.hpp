// Two run-wide switches of the Poisson block: classl (true: the classical
// equation; false: the predictor-corrector Schroedinger-Poisson iteration)
// and built_inl (true while the built-in potential is computed: the Poisson
// clusters then skip Fermi and Fermi-linear contacts and give ohmic and
// Schottky contacts their built-in values).
#pragma once

namespace sq3::poisson_control {

extern bool classl;
extern bool built_inl;

void reset();

} // namespace sq3::poisson_control
