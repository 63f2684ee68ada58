#include "input_parser/mod_labels.hpp"

namespace sq3::mod_labels {

bool warningflagl = true;

} // namespace sq3::mod_labels
