// The LAPACK C interface with the complex types of C++: its complex arguments
// are std::complex<double> (the same layout as the C type), so that complex8
// arrays go to the drivers directly and no C99 complex type enters the C++
// sources.
#pragma once

#include <complex>

#ifndef lapack_complex_float
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif

#include <lapacke.h>
