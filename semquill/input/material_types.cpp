/*
 * Registers the keys of the material groups and turns their two-point input into numbers that can
 * be evaluated at a point. The protected constructors pass the kind mask up to MaterialTypeG while
 * every level of the hierarchy adds its own keys. doPrepare derives origin, direction and slopes
 * or amplitudes, which linear, angular and trumpet only read, so the varying profiles need it
 * before their contents are asked for. On the database side initIndex must come first, then
 * checkMaterial, which narrows mask to the record's code and runs the checkAlloy of the actual
 * class.
 */
#include "input/material_types.hpp"

#include <cmath>
#include <utility>

#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// Keeps an exponent within the range of exp.
double boundedExponent(double u) {
    // Negated comparisons let NaN leave as 650 instead of passing through. The limits keep exp
    // finite and above 0: -1000 becomes -650, and exp(-650) is about 5e-283, where exp(-1000)
    // would underflow to 0.
    if (!(u < 650)) return 650;
    if (!(u > -650)) return -650;
    return u;
}

} // namespace

RegionG::MaterialTypeG::MaterialTypeG(int kindMask) : mask(kindMask) {
    addString("name", name);
}

void RegionG::MaterialTypeG::initIndex(const MaterialList& materials) {
    // The value -1 marks a group not looked up yet; checkMaterial relies on the same mark.
    if (materialNumber != -1)
        fatalStop("\nERROR: Index already initialized (RegionG::MaterialTypeG::initIndex)!\n");
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i]->getName() == name) {
            // The first record of that name wins. Its position in the list is stored, so
            // checkMaterial has to get the list in the same order.
            materialNumber = static_cast<int>(i);
            return;
        }
    // An empty list has no front() to ask for a file name; the message then leaves it out.
    const std::string database = materials.empty() ? std::string() : materials.front()->fileName();
    fatalError("ERROR: Unknown material '" + name + "' (RegionG::MaterialTypeG::initIndex)\nThe region's " +
               itemLocation("name", "\"" + name + "\"") + " is the name of no material of the database" +
               (database.empty() ? std::string() : " " + database) +
               " (names are compared with their letter case).");
}

void RegionG::MaterialTypeG::checkMaterial(const MaterialList& materials) {
    if (materialNumber == -1)
        fatalStop("\nERROR: Index not yet initialized (RegionG::MaterialTypeG::checkMaterial)!\n");
    const int kind = materials[static_cast<std::size_t>(materialNumber)]->kind;
    if ((kind & mask) == 0)
        fatalError("ERROR: Compound type of material '" + name +
                   "' is incompatible to the compound type of the material type group in the input file "
                   "(RegionG::MaterialTypeG::checkIndex)!");
    // Must precede checkAlloy: the sum rules compare mask for equality with one kind, so they need
    // the record's code and not the bit set the group accepts.
    mask = kind;
    checkAlloy();
}

void RegionG::MaterialTypeG::checkQuaternarySum(double x, double y) const {
    // The third binary's share is 1 - x - y and must not become negative: 0.6 and 0.5 give 1.1 and
    // are refused.
    if (mask == KindQuaternary3 && x + y > 1)
        fatalError("ERROR: Quaternary material '" + name + "' requires alloy_x + alloy_y <= 1!");
}

RegionG::TernaryConstantG::TernaryConstantG() : TernaryConstantG(KindTernary) {}

RegionG::TernaryConstantG::TernaryConstantG(int kindMask) : MaterialTypeG(kindMask) {
    addReal("alloy_x", alloy_x);
}

RegionG::QuaternaryConstantG::QuaternaryConstantG() : QuaternaryConstantG(KindQuaternary3) {}

RegionG::QuaternaryConstantG::QuaternaryConstantG(int kindMask) : TernaryConstantG(kindMask) {
    addReal("alloy_y", alloy_y);
}

void RegionG::QuaternaryConstantG::checkAlloy() {
    checkQuaternarySum(alloy_x, alloy_y);
}

RegionG::QuinternaryConstantG::QuinternaryConstantG() : QuaternaryConstantG(KindQuinternary) {
    addReal("alloy_z", alloy_z);
}

void RegionG::QuinternaryConstantG::checkAlloy() {
    // Tested directly, since checkQuaternarySum does nothing unless mask is KindQuaternary3.
    if (mask == KindQuinternary && alloy_x + alloy_y > 1)
        fatalError("ERROR: Quinternary material '" + name + "' requires alloy_x + alloy_y <= 1!");
}

RegionG::TernaryLinearG::TernaryLinearG() : TernaryLinearG(KindTernary) {}

RegionG::TernaryLinearG::TernaryLinearG(int kindMask) : MaterialTypeG(kindMask) {
    addRealVector("alloy_x", alloy_x, 1.0, nullptr);
    addRealVector("x", x, Units::nm, nullptr);
    // With y and z at 0 for both points, a profile along the x axis needs only the pair x.
    addRealVector("y", y, Units::nm, nullptr).setDefault({0, 0});
    addRealVector("z", z, Units::nm, nullptr).setDefault({0, 0});
}

void RegionG::TernaryLinearG::doPrepare() {
    start = {x[0], y[0], z[0]};
    end = {x[1], y[1], z[1]};
    const Point3 d{end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0)
        fatalError("ERROR: Identical starting and ending point in ternary/quaternary linear "
                   "alloy profile for material '" +
                   name + "'!");
    direction = {d[0] / length, d[1] / length, d[2] / length};
    // Content change per length: 0.2 to 0.4 over 10 nm gives 0.02 per nm. The zero length refused
    // above would divide by zero here and in direction.
    slope = (alloy_x[1] - alloy_x[0]) / length;
}

double RegionG::TernaryLinearG::linear(double s, double rate, const Point3& p) const {
    // Signed distance from start along the axis; offsets perpendicular to it drop out, so the
    // content is constant on planes normal to the axis. With 0.2 and 0.02 per nm, t = 5 gives 0.3,
    // while t = 50 gives 1.2 and is cut to 1.
    const double t = (p[0] - start[0]) * direction[0] + (p[1] - start[1]) * direction[1] +
                     (p[2] - start[2]) * direction[2];
    const double v = s + rate * t;
    if (!(v > 0)) return 0;
    if (v >= 1) return 1;
    return v;
}

RegionG::QuaternaryLinearG::QuaternaryLinearG() : TernaryLinearG(KindQuaternary3) {
    addRealVector("alloy_y", alloy_y, 1.0, nullptr);
}

void RegionG::QuaternaryLinearG::doPrepare() {
    // The base sets length, by which slope_y is divided.
    TernaryLinearG::doPrepare();
    slope_y = (alloy_y[1] - alloy_y[0]) / length;
}

void RegionG::QuaternaryLinearG::checkAlloy() {
    // Between the two points x + y varies linearly, so its largest value there is at one of the
    // ends.
    checkQuaternarySum(alloy_x[0], alloy_y[0]);
    checkQuaternarySum(alloy_x[1], alloy_y[1]);
}

RegionG::TernaryPyramidG::TernaryPyramidG() : TernaryPyramidG(KindTernary) {}

RegionG::TernaryPyramidG::TernaryPyramidG(int kindMask) : TernaryLinearG(kindMask) {}

void RegionG::TernaryPyramidG::doPrepare() {
    start = {x[0], y[0], z[0]};
    // The second values are already a direction, so nothing is subtracted as in
    // TernaryLinearG::doPrepare. Only their ratio matters: (0, 0, 2) and (0, 0, 1) give the same
    // axis.
    const Point3 d{x[1], y[1], z[1]};
    length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0)
        fatalError("ERROR: Vanishing direction vector in ternary pyramid/trumpet "
                   "alloy profile for material '" +
                   name + "'!");
    direction = {d[0] / length, d[1] / length, d[2] / length};
    amplitude = alloy_x[1] - alloy_x[0];
}

double RegionG::TernaryPyramidG::angular(double s, double a, const Point3& p) const {
    const Point3 c{p[0] - start[0], p[1] - start[1], p[2] - start[2]};
    const double c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    // At the apex the angle is undefined and the quotient below would be 0 / 0; the mean of the
    // two contents is returned.
    if (!(c2 > 0)) return s + a / 2;
    const double along = c[0] * direction[0] + c[1] * direction[1] + c[2] * direction[2];
    // The quotient is the squared cosine, equal on both sides of the apex. With contents 0.1 and
    // 0.5, a point at 60 degrees gets 0.1 + 0.4 * 0.25 = 0.2.
    return s + a * along * along / c2;
}

RegionG::QuaternaryPyramidG::QuaternaryPyramidG() : TernaryPyramidG(KindQuaternary3) {
    addRealVector("alloy_y", alloy_y, 1.0, nullptr);
}

void RegionG::QuaternaryPyramidG::doPrepare() {
    // Has to run first: direction starts as zeros, and norm would then be 0.
    TernaryPyramidG::doPrepare();
    const double norm =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    amplitude_y = (alloy_y[1] - alloy_y[0]) / norm;
}

void RegionG::QuaternaryPyramidG::checkAlloy() {
    // x and y share the same squared cosine, between 0 and 1, so x + y stays between these two
    // sums.
    checkQuaternarySum(alloy_x[0], alloy_y[0]);
    checkQuaternarySum(alloy_x[1], alloy_y[1]);
}

RegionG::TernaryTrumpetG::TernaryTrumpetG() : TernaryTrumpetG(KindTernary) {}

RegionG::TernaryTrumpetG::TernaryTrumpetG(int kindMask) : TernaryPyramidG(kindMask) {
    addReal("z0", z0, Units::nm);
    addReal("rho0", rho0, Units::nm);
}

void RegionG::TernaryTrumpetG::doPrepare() {
    TernaryPyramidG::doPrepare();
    const std::pair<const char*, double> scales[] = {{"z0", z0}, {"rho0", rho0}};
    for (const auto& [item, value] : scales)
        if (!(value > 0 && std::isfinite(value)))
            fatalError("ERROR: The length scales of a trumpet alloy profile must be positive: " +
                       itemLocation(item, formatG(value / Units::nm)) +
                       " (RegionG::TernaryTrumpetG::doPrepare)!");
}

double RegionG::TernaryTrumpetG::trumpet(double s, double a, const Point3& p) const {
    const Point3 c{p[0] - start[0], p[1] - start[1], p[2] - start[2]};
    const double h = std::abs(c[0] * direction[0] + c[1] * direction[1] + c[2] * direction[2]);
    // On or next to the axis rounding can make |c|^2 - h^2 slightly negative: such a point is on the axis.
    const double r2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - h * h;
    const double r = r2 > 0 ? std::sqrt(r2) : 0;
    // The narrowing with height: for z0 = 10, rho0 = 5 and r = 5, h = 0 gives g = 1 and f = 0.37,
    // while h = 10 gives g = 0.37 and f = 0.69. The profile thus widens away from the apex.
    const double g = std::exp(boundedExponent(-h / z0));
    const double f = std::exp(boundedExponent(-g * r / rho0));
    return s + a * f;
}

RegionG::QuaternaryTrumpetG::QuaternaryTrumpetG() : TernaryTrumpetG(KindQuaternary3) {
    addRealVector("alloy_y", alloy_y, 1.0, nullptr);
}

void RegionG::QuaternaryTrumpetG::doPrepare() {
    TernaryTrumpetG::doPrepare();
    const double norm =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    amplitude_y = (alloy_y[1] - alloy_y[0]) / norm;
}

void RegionG::QuaternaryTrumpetG::checkAlloy() {
    // The decay factor f is common to x and y and lies between 0 and 1, so these two sums bound x
    // + y everywhere.
    checkQuaternarySum(alloy_x[0], alloy_y[0]);
    checkQuaternarySum(alloy_x[1], alloy_y[1]);
}

} // namespace semquill
