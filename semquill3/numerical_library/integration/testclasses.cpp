/*
 * Prints a double through out::print under fixed labels; the first routine shows the same value
 * under both.
 */
#include "numerical_library/integration/testclasses.hpp"

#include "common/output.hpp"

namespace sq3::testclasses {

void checkrealorcomplex(double x) {
    out::print({"   real number = ", x});
    out::print({"complex number = ", x});
}

void checkrealorcomplexsimple(double x) {
    out::print({x});
    out::print({"   real number = ", x});
}

} // namespace sq3::testclasses
