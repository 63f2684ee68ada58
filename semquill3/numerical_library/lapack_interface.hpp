// The LAPACK C interface with the complex types of C++, so that
// std::complex<double> arrays are passed to the drivers directly.
#pragma once

#include <complex>

#ifndef lapack_complex_float
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif

#include <lapacke.h>
