// The ranges of the values that the material records hold once the
// database and the input's overrides are read: the same ranges the
// overrides are held to (override_ranges.cpp), now also for the values the
// database gives. An override outside its range stops where it is read; a
// database value outside it stops here, before anything reads the record,
// naming the material, the entry and its database line.
#pragma once

namespace sq3::material_models {

// Checks the records of every material of the input, binaries and the end
// binaries of ternaries. Not checked here: the nonparabolicities, the
// dielectric constants and the Kane energies, whose own stops in the set-up
// name the value and its place.
void check_record_ranges();

} // namespace sq3::material_models
