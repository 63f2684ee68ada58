/*
 * Gives a material's lattice constants at the global lattice temperature, and separately the
 * volume of a primitive cell. lattice_co and lattice_co3 share one loop, each_lattice_constant,
 * which walks the record and hands the values to a callback, so the two differ only in where they
 * store them and how many they accept. The temperature control and the lattice temperature are
 * globals read anew on each call, so both must be set before the first one. The two
 * latticeconsttemperaturedep forms apply the same shift to lists the caller supplies, at a
 * temperature the caller passes.
 */
#include "input_parser/band_parameters/lattice_constant.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include <algorithm>
#include <string>

namespace sq3 {

namespace bp = band_parameters;

namespace {

constexpr double reference_temperature = 300.0; // K, the temperature of the database constants

void require_coefficients(int n, const binary_record& r) {
    // Extra coefficients are accepted; only a list shorter than the lattice constants stops.
    if (r.lattice_constants_temp_coeff.size() < r.lattice_constants.size())
        bp::undefined_number("lattice_co", n, "temperature coefficient of lattice constant",
                             static_cast<int>(r.lattice_constants.size()),
                             r.binary_type + " gives " +
                                 std::to_string(r.lattice_constants_temp_coeff.size()) + " coefficients");
}

// Lattice constant i (from 0) of a binary at the lattice temperature; the
// caller has checked its temperature coefficients (checked_coefficients).
double shifted(const binary_record& r, std::size_t i) {
    if (!control_numeric::latticeconstantstempcoeffonl) return r.lattice_constants[i];
    // The sign follows the temperature: at 200 K a constant of 5.65 with coefficient 0.00004
    // becomes 5.65 - 100 * 0.00004 = 5.646.
    return r.lattice_constants[i] +
           (mod_global_parameters::lattice_temp - reference_temperature) * r.lattice_constants_temp_coeff[i];
}

const binary_record& checked_coefficients(int n, const binary_record& r) {
    // With the control off no coefficient is read, so a record without them is still usable.
    if (control_numeric::latticeconstantstempcoeffonl) require_coefficients(n, r);
    return r;
}

// Calls put(i, value) for the first `limit` lattice constants (i from 0) of
// material n, all of them when there are fewer; returns how many. x() gives
// the alloy content, asked only of a ternary.
template <class X, class Put> std::size_t each_lattice_constant(int n, std::size_t limit, X x, Put put) {
    return bp::by_kind(
        n,
        [&](int, const binary_record& r) {
            // The whole coefficient list is checked, even when limit asks for only some of the
            // constants.
            checked_coefficients(n, r);
            const std::size_t count = std::min(limit, r.lattice_constants.size());
            for (std::size_t i = 0; i < count; ++i)
                put(i, shifted(r, i));
            return count;
        },
        [&](int, const auto& t) {
            // Asked for before the length checks, so trouble with the alloy content shows up
            // first.
            const double content = x();
            // Binary(x) sets the number of constants; the other two lists must reach at least that
            // far, since the loop indexes all three with the same i.
            const std::size_t all = t.binary_x.lattice_constants.size();
            if (t.binary_1mx.lattice_constants.size() < all || t.bow_lattice_co.size() < all)
                bp::undefined_number("lattice_co", n, "lattice constant", static_cast<int>(all),
                                     "binary(1-x) or the bowing list holds fewer values than binary(x)");
            // Both end binaries must pass before the loop, because shifted indexes their
            // coefficients without a check of its own.
            const auto& bx = checked_coefficients(n, t.binary_x);
            const auto& b1mx = checked_coefficients(n, t.binary_1mx);
            const std::size_t count = std::min(limit, all);
            for (std::size_t i = 0; i < count; ++i)
                put(i, materialinterpolation::interpolateinclbowing(content, shifted(bx, i), shifted(b1mx, i),
                                                                    t.bow_lattice_co[i]));
            return count;
        },
        [](int) -> std::size_t {
            // The explicit return type is needed because this branch never returns a value from
            // which it could be deduced.
            out::print({"Can`t use material model - not implemented yet."});
            bp::trouble_banner("lattice_co");
            stop();
        });
}

} // namespace

void latticeconsttemperaturedep(double temperature, std::span<const double> coefficients,
                                std::span<double> lattice_constants) {
    // With the control off the lattice constants stay as they were and coefficients may even be
    // empty.
    if (!control_numeric::latticeconstantstempcoeffonl) return;
    for (std::size_t i = 0; i < lattice_constants.size(); ++i)
        lattice_constants[i] += (temperature - reference_temperature) * coefficients[i];
}

void latticeconsttemperaturedepp(double temperature, const std::vector<double>& coefficients,
                                 std::vector<double>& lattice_constants) {
    if (!control_numeric::latticeconstantstempcoeffonl) return;
    // Writing straight into lattice_constants would change later coefficients if both arguments
    // were the same vector.
    std::vector<double> next(lattice_constants.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = lattice_constants[i] + (temperature - reference_temperature) * coefficients[i];
    lattice_constants = std::move(next);
}

std::vector<double> lattice_co(int material_number, const bp::alloy_content& alloyc) {
    std::vector<double> latco;
    // Wrapped in a lambda so that a binary never has its alloy content looked up.
    const auto x = [&] { return bp::alloy_x("lattice_co", material_number, alloyc); };
    // The cast of -1 gives the largest size_t, so the minimum with the list length is the list
    // length: no limit.
    each_lattice_constant(material_number, static_cast<std::size_t>(-1), x,
                          [&](std::size_t, double v) { latco.push_back(v); });
    return latco;
}

std::array<double, 3> lattice_co3(int material_number, double x) {
    std::array<double, 3> latco{};
    // The limit of 3 also keeps i within the bounds of the array.
    const std::size_t count = each_lattice_constant(
        material_number, 3, [x] { return x; }, [&](std::size_t i, double v) { latco[i] = v; });
    // Without this stop the positions not filled would be returned as the zeros they started with.
    if (count < 3)
        bp::undefined_number("lattice_co", material_number, "lattice constant", 3,
                             "the material holds " + std::to_string(count) + " values");
    return latco;
}

double getprimitiveunitcellvolume(std::string_view crystaltypec, double a, double c) {
    // Trailing blanks are dropped, so a padded "zb   " matches. The empty test comes first because
    // back() needs at least one character.
    while (!crystaltypec.empty() && crystaltypec.back() == ' ')
        crystaltypec.remove_suffix(1);
    // The two last factors are sqrt(3) and 1/2: a = 2 and c = 3 give 12 * 0.8660 = 10.392.
    if (crystaltypec == "wurtzite" || crystaltypec == "wz") return a * a * c * 1.7320508075688772 * 0.5;
    // c is not read here: a = 4 gives 64 / 4 = 16.
    if (crystaltypec == "zb" || crystaltypec == "zincblende") return a * a * a * 0.25;
    stop("Error GetPrimitiveUnitCellVolume: CrystalTypeC ill-defined.");
}

} // namespace sq3
