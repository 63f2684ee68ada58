// Setters of the quasi-Fermi levels on a region or quantum cluster, for the contacts
// that fix them (levels in eV). Not part of this build: a call ends the run.
#pragma once

#include <string_view>

namespace sq3::modify_fermi_level {

// Carrier "el", "hl", or empty for both.
[[noreturn]] void applyfermitoregioncluster(int cluster, double level, std::string_view carrier = "");
// A level that runs linearly from `left` to `right` across the cluster along `direction`.
[[noreturn]] void applyfermitoregionclusterlinear(int cluster, double left, double right, int direction);
// The level of one carrier ("el" or "hl") on quantum cluster `cluster`; mode
// "quantum-Fermi-level".
[[noreturn]] void applyfermitoquantumcluster(int cluster, std::string_view carrier, double level,
                                             std::string_view mode);

} // namespace sq3::modify_fermi_level
