// The band masses that the material records hold once the database and the
// input's overrides are read. The overrides are held to their ranges where
// they are read (override_ranges.cpp); a mass the database gives is held
// here to the sign those ranges ask for, before anything reads the record.
// A mass of 0 or below has no band: the levels of a quantum run come out at
// thousands of eV below the well, or the eigen solve fails on a complex
// state, and a classical run takes a density of states that is no
// material's, each at exit 0 or far from the cause. The other values of the
// database are not bounded here: where one beyond its range leaves a run
// unsound, the set-up's own stop names it and where it stands.
#pragma once

namespace sq3::material_models {

// Stops, naming the material, the entry and its database line, at the first
// band mass of 0 or below (or not a number) of a material of the input:
// binaries and the end binaries of ternaries.
void check_band_masses();

} // namespace sq3::material_models
