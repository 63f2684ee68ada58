// Two printing routines that show how a real value is passed where a real or
// a complex number is expected.
#pragma once

namespace sq3::testclasses {

// "   real number = " x, then "complex number = " x.
void checkrealorcomplex(double x);
// x alone, then "   real number = " x.
void checkrealorcomplexsimple(double x);

} // namespace sq3::testclasses
