// The alloy content of a material at a position: see
// input_parser/treat_profiles/mod_alloy.hpp, where `alloy` now lives.
#pragma once

#include "input_parser/treat_profiles/mod_alloy.hpp"
