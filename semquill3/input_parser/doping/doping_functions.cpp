/*
 * Computes what one doping function contributes at a point. doping_concentration first applies the
 * cuts by region and material, then takes either the imported file value, the plain concentration,
 * or the product of base functions scaled to a reference position. That product comes from
 * base_doping_func, called once per direction for the reference and once for the point. The
 * records are only read here, so they must be complete before the first query.
 */
#include "input_parser/doping/doping_functions.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/doping_reports.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::doping_functions {

namespace {

using mod_para_doping_func::para_doping_func;

// The Gaussian flank of centre c and width w.
double flank(double x, double c, double w) {
    // Gives 1 at the centre and about 0.607 one width away on either side. The width must not be
    // zero, as it is the divisor.
    const double t = (x - c) / w;
    return std::exp(-0.5 * t * t);
}

} // namespace

int num_doping_functions() {
    return para_doping_func ? static_cast<int>(para_doping_func->size()) : 0;
}

int doping_functions_impnum(int n) {
    return para_doping_func ? at1(*para_doping_func, n).impurity_number : 0;
}

// Needs the input to have been read, because the optional is dereferenced without a test; n and d
// count from 1.
double base_doping_func(int n, int d, double x) {
    const type_doping_function& f = at1(*para_doping_func, n);
    const int b = at1(f.base_functionv, d);
    const std::vector<double>& p = at1(f.base_paramsv, d).paramsv;
    auto v = [&p](int k) { return at1(p, k); };
    switch (b) {
    case base_function::constant:
        return 1.0;
    case base_function::gauss_1d:
        return v(3) + (v(4) - v(3)) * flank(x, v(1), v(2));
    case base_function::step_1d:
        // The higher side is flat and the lower side falls off as a Gaussian, and both meet at
        // v(1), where the flank is 1. With parameters 0, 5, 1, 3 the value is 3 from x = 0 on, and
        // 1 + 2 * 0.607 = 2.21 at x = -5.
        if (v(4) >= v(3)) return x >= v(1) ? v(4) : v(3) + (v(4) - v(3)) * flank(x, v(1), v(2));
        return x < v(1) ? v(3) : v(4) + (v(3) - v(4)) * flank(x, v(1), v(2));
    case base_function::well_1d:
        if (x <= v(1)) return v(3) + (v(4) - v(3)) * flank(x, v(1), v(2));
        // Reached only for v(1) < x < v(5), so the divisor is positive; with v(1) equal to v(5)
        // this branch is never taken.
        if (x < v(5)) return v(4) + (v(7) - v(4)) * (x - v(1)) / (v(5) - v(1));
        return v(8) + (v(7) - v(8)) * flank(x, v(5), v(6));
    case base_function::linear: {
        double value;
        if (x <= v(1)) {
            value = v(3);
        } else if (x >= v(2)) {
            value = v(4);
        } else {
            // Parameters 0, 10, 2, 4 give 2 + 2 * 5 / 10 = 3 at x = 5. Equal end coordinates never
            // get here, since one of the outer branches takes every x.
            return v(3) + (v(4) - v(3)) * (x - v(1)) / (v(2) - v(1));
        }
        if (value < 0.0) stop("Error base_doping_func: Internal error");
        return value;
    }
    default:
        doping_reports::frame("! Got troubles in FUNCTION base_doping_func.", 62);
        out::print({"Base doping function no. ", b, " not defined yet in"});
        out::print({"this routine. No plan - you too, I guess."});
        // This path returns no value, so it relies on stop() not coming back.
        stop();
    }
}

double doping_concentration(int n, int q, std::span<const double> x, int m) {
    if (n <= 0 || n > num_doping_functions()) return 0.0;
    const type_doping_function& f = at1(*para_doping_func, n);
    const int dim = static_cast<int>(f.base_functionv.size());
    if (static_cast<int>(x.size()) != dim) doping_reports::doping_concentration_error(dim);
    if (f.only_regionv) {
        const std::vector<double>& r = *f.only_regionv;
        // Direction k uses entries 2k - 1 and 2k, so direction 2 reads the third and fourth.
        // Points on a bound count as inside.
        for (int k = 1; k <= dim; ++k)
            if (at1(x, k) < at1(r, 2 * k - 1) || at1(x, k) > at1(r, 2 * k)) return 0.0;
    }
    if (f.exclude_materialsv && std::find(f.exclude_materialsv->begin(), f.exclude_materialsv->end(), m) !=
                                    f.exclude_materialsv->end())
        return 0.0;
    // Looked up before the flag is tested, so each doping function needs a record here, with or
    // without a file.
    const doping_file_info_type& file = at1(mod_doping_file::doping_file_infov, n);
    if (file.read_in_filel) {
        // The doping set-up imports the file before anything asks for it.
        if (!file.doping_datam.allocated()) stop("Error doping_concentration: doping file not read in.");
        // The file value is returned as it is, without scaling by the concentration, but the
        // region and material cuts above have already been applied.
        return file.doping_datam(q, 1);
    }
    if (!f.positionv) return f.concentration;

    double refval = 1.0;
    for (int k = 1; k <= dim; ++k)
        refval *= base_doping_func(n, k, at1(*f.positionv, k));
    if (refval == 0.0) stop("Error doping_concentration: refval = 0. Division by zero.");
    // Makes the result equal f.concentration at the reference position. With a concentration of 2
    // and a reference product of 0.5 the factor is 4, so a point whose product is 0.25 gets 1.
    double c = f.concentration * (1.0 / refval);
    for (int k = 1; k <= dim; ++k)
        c *= base_doping_func(n, k, at1(x, k));
    return c;
}

} // namespace sq3::doping_functions
