#include "input_parser/elastic_constants/elastic_constants.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sq3 {

namespace bp = band_parameters;

namespace {

// Calls put(i, value) for every elastic constant (i from 0) of material n
// while i < limit; returns how many the material holds. x() gives the alloy
// content, asked only of a ternary.
template <class X, class Put> std::size_t each_elastic_constant(int n, std::size_t limit, X x, Put put) {
    return bp::by_kind(
        n,
        [&](int, const binary_record& r) {
            const auto& c = r.elastic_constants_values;
            for (std::size_t i = 0; i < c.size() && i < limit; ++i)
                put(i, c[i]);
            return c.size();
        },
        [&](int, const auto& t) {
            const auto& a = t.binary_x.elastic_constants_values;
            const auto& b = t.binary_1mx.elastic_constants_values;
            const auto& bow = t.bow_elastic_constants;
            const double content = x();
            if (b.size() < a.size() || bow.size() < a.size())
                bp::undefined_number("elastic_constants", n, "value", static_cast<int>(a.size()),
                                     "binary(1-x) or the bowing list holds fewer values than binary(x)");
            for (std::size_t i = 0; i < a.size() && i < limit; ++i)
                put(i, materialinterpolation::interpolateinclbowing(content, a[i], b[i], bow[i]));
            return a.size();
        },
        [](int) -> std::size_t {
            bp::unknown_model("elastic_constants", "Can`t use material model - not implemented yet");
        });
}

} // namespace

std::vector<double> elastic_constants(int n, const bp::alloy_content& alloyc) {
    std::vector<double> c;
    each_elastic_constant(
        n, static_cast<std::size_t>(-1), [&] { return bp::alloy_x("elastic_constants", n, alloyc); },
        [&](std::size_t, double v) { c.push_back(v); });
    checkelasticconstants(n, c);
    return c;
}

std::size_t elastic_constants_at(int n, double x, std::span<double, 5> c) {
    const std::size_t count = each_elastic_constant(
        n, c.size(), [x] { return x; }, [&](std::size_t i, double v) { c[i] = v; });
    if (count > c.size())
        bp::undefined_number("elastic_constants", n, "value", static_cast<int>(count),
                             "a material holds at most 5 elastic constants");
    checkelasticconstants(n, std::span<const double>(c.data(), count));
    return count;
}

void checkelasticconstants(int n, std::span<const double> c) {
    if (std::all_of(c.begin(), c.end(), [](double v) { return v == 0; })) return; // air
    if (c.size() != 3 && c.size() != 5) return;
    // Each condition is written as "holds", so that a NaN operand fails it.
    bool failed = false;
    if (c.size() == 3 && !(c[0] + 2 * c[1] > 0)) {
        out::print({"Error CheckElasticConstants: It must hold: c11 + 2 c12 > 0."});
        failed = true;
    }
    if (c.size() == 5 && !((c[0] + c[1]) * c[3] > 2 * c[2] * c[2])) {
        out::print({"Error CheckElasticConstants: It must hold: ( c11 + c12 ) c33 > 2 c13^2."});
        failed = true;
    }
    if (!(c.back() > 0)) {
        out::print({"Error CheckElasticConstants: It must hold: c44 > 0."});
        failed = true;
    }
    if (!(c[0] > std::abs(c[1]))) {
        out::print({"Error CheckElasticConstants: It must hold: c11 > |c12|."});
        failed = true;
    }
    if (!failed) return;
    std::string values = "elastic constants = [";
    for (double v : c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", v);
        values += buf;
    }
    values += " ] [GPa]";
    out::print({values});
    out::print({"material number   = ", n});
    std::string name = bp::material_name(n);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    out::print({"material name     = " + name});
    out::line(" The elastic constants stand at:");
    bp::place_record_value(n, "elastic-constants", "bow-elastic-constants");
    stop();
}

double bulkmodulus(double c11, double c12) {
    return (c11 + 2.0 * c12) / 3.0;
}

double shearmodulus(double c11, double c12, double c44) {
    return (c11 - c12 + 3.0 * c44) / 5.0;
}

double youngmodulus(double c11, double c12, double c44) {
    const double k = bulkmodulus(c11, c12), g = shearmodulus(c11, c12, c44);
    return 9.0 * k * g / (3.0 * k + g);
}

double poissonratio(double c11, double c12, double c44) {
    const double k = bulkmodulus(c11, c12);
    return (3.0 * k - youngmodulus(c11, c12, c44)) / (6.0 * k);
}

} // namespace sq3
