// Threads of the linear-algebra library. The program runs no parallel loops
// of its own; the library's own thread pool would only compete for the cores
// in the short vector kernels of the iterative solvers, so it is held at one
// thread.
#pragma once

namespace semquill {

// Makes the linear-algebra library run its kernels on the calling thread.
void useOneBlasThread();
// The number of threads the linear-algebra library uses now.
int blasThreads();

} // namespace semquill
