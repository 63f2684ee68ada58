// The strain step of the device set-up: the strain model chosen in the
// input decides where the strain comes from; then the elastic energy and
// the requested strain files.
#pragma once

#include <optional>

namespace sq3::mod_set_strain {

// `step`: the outer-sweep step, present only with an outer sweep; it
// numbers the strain files.
void set_strain(std::optional<int> step = std::nullopt);

} // namespace sq3::mod_set_strain
