// The multi-band k.p state update of one quantum cluster and carrier over
// its zone centre, superlattice and k-parallel vectors. The k.p solves are
// not part of this build: a cluster that reaches it ends the run.
#pragma once

#include <span>
#include <string_view>

namespace sq3::mod_update_kp {

[[noreturn]] void update_kp(int num_qc, std::span<const double> phiv, std::string_view chargec);

} // namespace sq3::mod_update_kp
