/*
 * Turns the doping and generation keys of a region into values for single cells. The constructors
 * bind keys to members with their units; the prepare steps then derive slopes, inverse widths and
 * peak values from what was read, so they must run before any evaluation. For doping, initIndex
 * must have resolved the species names as well, because a profile without a species number acts on
 * every species. Evaluation is a fold: a running value passes from one profile to the next, so
 * list order decides the result.
 */
#include "input/region_profiles.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/impurities_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/erf.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

const double pi = std::acos(-1.0);

// The mean of exp(-(k u)^2) over [d - h, d + h]. Away from the centre the difference of two erf values near
// 1 would lose its digits, so the complements are subtracted there.
double cellMean(double d, double h, double k) {
    // A cell without width would divide by zero below; the value at the point itself is the limit
    // of the mean.
    if (!(h > 0)) return std::exp(-(k * d) * (k * d));
    const double a = k * (d - h), b = k * (d + h);
    // Both forms equal erf(b) - erf(a); the second is the mirror image for the negative side. At a
    // = 6 and b = 7 both erf values round to 1 and their difference to 0, while erfc(6) is still
    // about 2e-17.
    const double difference = d > 0 ? erfc(a) - erfc(b) : erfc(-b) - erfc(-a);
    // The integral is sqrt(pi) / (2 k) times the difference, and dividing by the cell width 2 h
    // gives this factor. k must not be 0.
    return std::sqrt(pi) / (4 * k * h) * difference;
}

} // namespace

// An axis left out has 0 for both points and adds nothing to the direction, so a profile along x
// needs only the key x.
void LinearProfile::declarePoints(Group& group) {
    group.addRealVector("x", x, Units::nm, nullptr).setDefault({0, 0});
    group.addRealVector("y", y, Units::nm, nullptr).setDefault({0, 0});
    group.addRealVector("z", z, Units::nm, nullptr).setDefault({0, 0});
}

void LinearProfile::prepare(const std::string& message) {
    start = {x[0], y[0], z[0]};
    end = {x[1], y[1], z[1]};
    const Point3 d{end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Has to come before the divisions by length.
    if (length == 0) fatalError(message);
    direction = {d[0] / length, d[1] / length, d[2] / length};
    // Values 2 and 8 at points 30 apart give a slope of 0.2; ten units along the line at() then
    // returns 2 + 0.2 * 10 = 4.
    slope = (value[1] - value[0]) / length;
}

double LinearProfile::at(const Point3& p) const {
    // t is the distance from the first point along the line. Offsets at right angles to it drop
    // out, so the value is constant on planes across the line.
    double t = (p[0] - start[0]) * direction[0] + (p[1] - start[1]) * direction[1] +
               (p[2] - start[2]) * direction[2];
    if (!(t > 0)) t = 0;
    if (!(length > t)) t = length;
    return value[0] + slope * t;
}

void GaussianProfile::declareShape(Group& group) {
    const double nm = Units::nm;
    group.addReal("x", centre[0], nm).setDefault(0.0);
    group.addReal("y", centre[1], nm).setDefault(0.0);
    group.addReal("z", centre[2], nm).setDefault(0.0);
    // The flags tell an omitted sigma from one given as 0: prepare() rejects the second and takes
    // the first as an axis without variation.
    group.addReal("sigma_x", sigma[0], nm, &sigmaGiven[0]).setDefault(0.0);
    group.addReal("sigma_y", sigma[1], nm, &sigmaGiven[1]).setDefault(0.0);
    group.addReal("sigma_z", sigma[2], nm, &sigmaGiven[2]).setDefault(0.0);
}

void GaussianProfile::prepare(const std::string& message, const Group& group) {
    for (std::size_t i = 0; i < 3; ++i)
        if (sigmaGiven[i] && sigma[i] <= 0) {
            const std::string name = std::string("sigma_") + "xyz"[i];
            // Dividing by nm undoes the conversion on reading, so the message shows the number in
            // input units.
            fatalStop("\n" + message + "\nThe width is " +
                      group.itemLocation(name, formatG(sigma[i] / Units::nm)) + ".\n");
        }
    double volume = 1;
    for (std::size_t i = 0; i < 3; ++i) {
        // k = 0 marks an axis that cellFactor() skips. A sigma of 5 gives k = 0.1 and multiplies
        // volume by about 17.7.
        k[i] = sigmaGiven[i] ? 1 / (2 * sigma[i]) : 0;
        if (sigmaGiven[i]) volume *= 2 * std::sqrt(pi) * sigma[i];
    }
    // A given peak takes precedence and the dose is then ignored; with neither given the dose is 0
    // and the profile adds nothing.
    if (!concGiven) conc = dose / volume;
}

// The Gaussian is a product over the axes, so its mean over the cell is the product of the means
// per axis. Axes with k = 0 must be left out because cellMean() divides by k.
double GaussianProfile::cellFactor(const Point3& p, const Point3& w) const {
    double f = 1;
    for (std::size_t i = 0; i < 3; ++i)
        if (k[i] > 0) f *= cellMean(p[i] - centre[i], w[i] / 2, k[i]);
    return f;
}

RegionG::DopingG::DopingTypeG::DopingTypeG() {
    addItem(std::make_unique<StringItem>("name", name, false, &nameGiven));
}

void RegionG::DopingG::DopingTypeG::initIndex(const ImpuritiesIn& impurities) {
    // The number stays -1, which concentration() takes as a match for every species.
    if (!nameGiven) return;
    bool found = false;
    for (const auto* list : {&impurities.donors, &impurities.acceptors, &impurities.charges})
        for (const std::unique_ptr<ImpurityTypeIn>& species : *list)
            if (species->getName() == name) {
                // The break leaves only the current list, so a name found in two lists ends with
                // the index from the later one.
                speciesNumber = species->index;
                found = true;
                break;
            }
    if (!found)
        fatalError("ERROR: Unknown impurity '" + name + "' (RegionG::DopingG::DopingTypeG::initIndex)\nThe " +
                   itemLocation("name", name) + " names no impurity of the section 'impurities'.");
}

void RegionG::DopingG::DopingTypeG::warnHighDoping(const std::string& item, double itemValue,
                                                   double peak) const {
    const double perCm3 = peak * Units::cm3;
    if (!(perCm3 > dopingWarningLevel)) return;
    out::line("WARNING: A doping of " + formatG(perCm3) + " cm^-3 is more than " +
              formatG(dopingWarningLevel) +
              " cm^-3, about the highest density any dopant dissolves to; the solvers may not converge at "
              "it: " +
              itemLocation(item, formatG(itemValue)) + " (RegionG::DopingG)!");
}

RegionG::DopingG::ConstantG::ConstantG() {
    addReal("conc", conc, 1 / Units::cm3);
}

void RegionG::DopingG::ConstantG::doPrepare() {
    warnHighDoping("conc", conc * Units::cm3, conc);
}

RegionG::DopingG::LinearG::LinearG() {
    addRealVector("conc", profile.value, 1 / Units::cm3, nullptr);
    profile.declarePoints(*this);
}

void RegionG::DopingG::LinearG::doPrepare() {
    profile.prepare("ERROR: Identical starting and ending point in linear doping profile for dopant '" +
                    name + "'!");
    // at() never leaves the range between the two end values, so the larger one is the peak.
    const double peak = std::max(profile.value[0], profile.value[1]);
    warnHighDoping("conc", peak * Units::cm3, peak);
}

RegionG::DopingG::GaussianG::GaussianG(double doseFactor) : doseFactor_(doseFactor) {
    addReal("conc", profile.conc, 1 / Units::cm3, &profile.concGiven).setOptional();
    addReal("dose", profile.dose, doseFactor).setDefault(0.0);
    profile.declareShape(*this);
}

void RegionG::DopingG::GaussianG::doPrepare() {
    // Must run before the warning, since it derives conc from the dose when no peak was given.
    profile.prepare(
        "ERROR: sigma_x, sigma_y, and sigma_z must be positive (RegionG::DopingG::GaussianG::doPrepare)!",
        *this);
    // The peak is tested in both cases, but the message points to the key that set it, with its
    // value converted back to input units.
    if (profile.concGiven)
        warnHighDoping("conc", profile.conc * Units::cm3, profile.conc);
    else
        warnHighDoping("dose", profile.dose / doseFactor_, profile.conc);
}

// The dose units match one, two and three given sigmas: a dose per area over one length, per
// length over two, or a plain number over three is a density.
RegionG::DopingG::Gaussian1DG::Gaussian1DG() : GaussianG(1 / Units::cm2) {}
RegionG::DopingG::Gaussian2DG::Gaussian2DG() : GaussianG(1 / Units::cm) {}
RegionG::DopingG::Gaussian3DG::Gaussian3DG() : GaussianG(1.0) {}

// All keys fill the same list, so a "remove" clears only what earlier entries contributed.
RegionG::DopingG::DopingG() {
    addGroupList<RemoveG, DopingTypeG>("remove", profiles);
    addGroupList<ConstantG, DopingTypeG>("constant", profiles);
    addGroupList<LinearG, DopingTypeG>("linear", profiles);
    addGroupList<Gaussian1DG, DopingTypeG>("gaussian1D", profiles);
    addGroupList<Gaussian2DG, DopingTypeG>("gaussian2D", profiles);
    addGroupList<Gaussian3DG, DopingTypeG>("gaussian3D", profiles);
}

// Defined here because the list's unique_ptr needs the complete profile type to delete it.
RegionG::DopingG::~DopingG() = default;

void RegionG::DopingG::initIndex(const ImpuritiesIn& impurities) {
    for (const std::unique_ptr<DopingTypeG>& profile : profiles)
        profile->initIndex(impurities);
}

double RegionG::DopingG::concentration(const Point3& p, const Point3& w, int s, double start) const {
    double v = start;
    // Profiles of other species leave v untouched. Starting from 3, a constant 2, a "remove" and a
    // constant 5 give 5, 0 and 5.
    for (const std::unique_ptr<DopingTypeG>& profile : profiles)
        if (profile->speciesNumber == -1 || profile->speciesNumber == s) v = profile->evaluate(p, w, v);
    return v;
}

namespace {

const double rateUnit = 1 / (Units::cm3 * Units::s);

} // namespace

RegionG::GenerationG::ConstantG::ConstantG() {
    addReal("rate", rate, rateUnit);
}

RegionG::GenerationG::LinearG::LinearG() {
    addRealVector("rate", profile.value, rateUnit, nullptr);
    profile.declarePoints(*this);
}

void RegionG::GenerationG::LinearG::doPrepare() {
    profile.prepare("ERROR: Identical starting and ending point in linear generation profile!");
}

RegionG::GenerationG::GaussianG::GaussianG() {
    addReal("rate", profile.conc, rateUnit, &profile.concGiven).setOptional();
    addReal("dose", profile.dose, rateUnit).setDefault(0.0);
    profile.declareShape(*this);
}

void RegionG::GenerationG::GaussianG::doPrepare() {
    profile.prepare("ERROR: sigma_x, sigma_y, and sigma_z must be positive "
                    "(RegionG::GenerationG::GaussianG::doPrepare)!",
                    *this);
}

RegionG::GenerationG::GenerationG() {
    addGroupList<RemoveG, ProfileG>("remove", profiles);
    addGroupList<ConstantG, ProfileG>("constant", profiles);
    addGroupList<LinearG, ProfileG>("linear", profiles);
    // The three keys differ in name only; the sigmas given decide along how many axes the profile
    // varies.
    addGroupList<GaussianG, ProfileG>("gaussian1D", profiles);
    addGroupList<GaussianG, ProfileG>("gaussian2D", profiles);
    addGroupList<GaussianG, ProfileG>("gaussian3D", profiles);
}

RegionG::GenerationG::~GenerationG() = default;

double RegionG::GenerationG::rate(const Point3& p, const Point3& w, double start) const {
    double v = start;
    for (const std::unique_ptr<ProfileG>& profile : profiles)
        v = profile->evaluate(p, w, v);
    return v;
}

} // namespace semquill
