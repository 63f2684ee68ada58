/*
 * Screens the arguments of an iterative solve before it starts and supplies its zeroed work array;
 * conditions a caller can handle come back as codes, while the others end the run.
 */
#include "numerical_library/templates/revcom_driver.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cstddef>
#include <new>

namespace sq3::revcom_driver {

bool arguments_valid(int n, const std::vector<double>& xv, int iter, int& info, std::span<const double>& bv) {
    info = 0;
    if (n < 0) {
        info = -1;
        return false;
    }
    if (n == 0) {
        info = -2;
        return false;
    }
    if (iter <= 0) {
        info = -3;
        return false;
    }
    // The cast relies on the sign test above, since a negative n would become a huge unsigned
    // length. x must match n exactly.
    if (xv.size() != static_cast<std::size_t>(n)) {
        out::print({"error cg: xV has wrong size"});
        stop();
    }
    if (bv.size() < static_cast<std::size_t>(n)) {
        out::print({"error cg: bV has wrong size"});
        stop();
    }
    bv = bv.first(static_cast<std::size_t>(n));
    return true;
}

farray<double, 2> work_array(int n, int columns) {
    farray<double, 2> workm;
    try {
        workm.allocate({n, columns}, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"error cg: allocation failed"});
        stop();
    }
    return workm;
}

} // namespace sq3::revcom_driver
