// The count of log lines written through the output layer: a caller that
// keeps a computed value for reuse can tell whether computing it printed
// anything.
#pragma once

namespace sq3::out {

unsigned long long lines_written();

} // namespace sq3::out
