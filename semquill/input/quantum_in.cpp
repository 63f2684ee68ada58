/*
 * Describes the quantum settings of the input: constructors tie keys to members and defaults, the
 * doPrepare methods check and complete what was read, and the print methods write it out. The
 * quantum section owns a list of regions, and a region owns one list of models for all its bands.
 * A model reaches its band constants through band(), and the checks and headings work on the type
 * number found there. The checks rely on the counts of given values, so they make sense only once
 * the input has been read. Extents are held in internal units and divided by nm again wherever
 * they are shown.
 */
#include "input/quantum_in.hpp"

#include <algorithm>
#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/keywords.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// The table is a function-local static, so it is built on the first call and is ready for
// whichever constructor asks first.
const KeywordMap<int>& preconditionerTable() {
    static const KeywordMap<int> table{{"polynomial", 0}, {"chebyshev", 1}, {"legendre", 2}};
    return table;
}

const KeywordMap<int>& symmetryTable() {
    static const KeywordMap<int> table{{"no", 1}, {"C2", 2}, {"full", 3}};
    return table;
}

// No keyword maps to 0: that code is the default set in ExchangeCorrelationIn and is printed as
// "none".
const KeywordMap<int>& exchangeCorrelationTable() {
    static const KeywordMap<int> table{{"lda", 1}, {"lsda", 2}};
    return table;
}

// The band's name as the region's print heads its model with it.
const char* bandName(int type) {
    switch (type) {
    case 1:
        return "Gamma";
    case 2:
        return "X or Delta";
    case 4:
        return "L";
    case 8:
        return "HH";
    case 16:
        return "LH";
    case 32:
        return "SO";
    case 56:
        return "kp6Band";
    case 57:
        return "kp8Band";
    default:
        // Callers must allow for null: the repeat check writes "?", the region's print drops the
        // heading, and the overlap warning leaves the band out.
        return nullptr;
    }
}

} // namespace

ModelLinearSolverIn::ModelLinearSolverIn() {
    addInteger("iterations", iterations).setDefault(500);
    // Registers the same key once for each element of the array, so each simulation dimension has
    // an item and a default of its own.
    for (double& accuracy : abs_accuracy)
        addReal("abs_accuracy", accuracy).setDefault(1e-8);
    addReal("rel_accuracy", rel_accuracy).setDefault(1e-8);
}

KIntegrationIn::KIntegrationIn() {
    addReal("relative_size", relative_size).setDefault(1.0);
    addInteger("num_points", num_points).setDefault(10);
    addInteger("num_subpoints", num_subpoints).setDefault(5);
    addEnum("max_symmetry", max_symmetry, symmetryTable()).setDefault(3);
}

QuantumModelIn::QuantumModelIn() {
    using Units::eV;
    addInteger("num_ev", num_ev).setDefault(0);
    addInteger("num_electrons", num_electrons).setDefault(0);
    addInteger("num_holes", num_holes).setDefault(0);
    addReal("accuracy", accuracy[0]).setDefault(1e-10);
    addReal("accuracy", accuracy[1]).setDefault(1e-7);
    addInteger("iterations", iterations).setDefault(500);
    // Defaults of energies are written in internal units, hence 0.3 * eV, while the unit argument
    // eV belongs to the number in the input.
    addReal("cutoff", cutoff, eV).setDefault(0.3 * eV);
    // The default 0.0 alone could not tell a missing abs_cutoff from a given zero; absCutoffGiven
    // keeps the two apart. The same holds for abs_shift below.
    addReal("abs_cutoff", abs_cutoff, eV, &absCutoffGiven).setDefault(0.0);
    addReal("shift", shift, eV).setDefault(0.1 * eV);
    addReal("abs_shift", abs_shift, eV, &absShiftGiven).setDefault(0.0);
    addInteger("order_polynomial", order_polynomial).setDefault(15);
    addInteger("order_chebyshev", order_chebyshev).setDefault(20);
    addInteger("order_legendre", order_legendre).setDefault(20);
    addEnum("preconditioner", preconditioner, preconditionerTable()).setDefault(1);
    addYesNo("full_band_density", full_band_density).setDefault(false);
    addReal("shift_min_CB", shift_min_CB, eV).setDefault(0.0);
    addReal("shift_max_VB", shift_max_VB, eV).setDefault(0.0);
    // This item is built by hand because it takes a list of values and must be made optional
    // before the group gets it. After the move the group owns the item and the local pointer is
    // null.
    auto spurious =
        std::make_unique<RealListItem>("spurious_handling", spurious_handling, 1.0, &spuriousGiven);
    spurious->makeOptional();
    addItem(std::move(spurious));
    // These two groups are plain Group objects without items of their own here; doPrepare looks
    // only at whether the input links them.
    addGroup("lapack", lapack);
    addGroup("arpack_inv", arpack_inv);
    addGroup("linear_solver", linear_solver);
    addGroup("k_integration", k_integration);
}

// Calls band(), which is pure virtual in this class, so the work cannot move into the constructor:
// only a complete QuantumModel supplies the band.
void QuantumModelIn::doPrepare() {
    // With both switches the dense eigensolver wins.
    const int choice = lapack.isLinked() ? 1 : 2;
    // One choice fills all three dimensions. With lapack absent it is 2, whether or not arpack_inv
    // is given.
    eigensolver = {choice, choice, choice};
    // After this step an empty list means that the input gave no values, whatever the item left in
    // it.
    if (spuriousGiven == 0) spurious_handling.clear();
    // The method groups choose how the states of electrons and holes are solved together; a band of one
    // kind of carrier always takes the solver of its own kind, so the run says that it takes no part of
    // them.
    if (band().carrier != -1)
        for (const Group* method : {&lapack, &arpack_inv})
            if (method->isLinked())
                out::line("WARNING: The " + method->groupLocation() +
                          " chooses the eigensolver of the electrons and holes of an 8-band solver; the " +
                          groupLocation() + " solves one kind of carrier and takes no part of it.");
}

void QuantumModelIn::print() const {
    band().print();
    std::ostream& os = out::stream();
    os << "num_ev = " << num_ev << std::endl;
    os << "cutoff = " << cutoff << std::endl;
    os << "abs_cutoff = " << abs_cutoff << std::endl;
    os << "accuracy = " << accuracy[0] << std::endl;
    os << "iterations = " << iterations << std::endl;
    os << "order = (" << order_polynomial << "," << order_chebyshev << "," << order_legendre << ")"
       << std::endl;
    os << "preconditioner = " << preconditioner << std::endl;
    // The k-space settings have defaults even without their group, so they are printed only when
    // the input gives it.
    if (k_integration.isLinked()) {
        os << "k_integration: " << std::endl;
        os << "relative_size = " << k_integration.relative_size << std::endl;
        os << "num_points = " << k_integration.num_points << std::endl;
        os << "num_subpoints = " << k_integration.num_subpoints << std::endl;
        os << "max_symmetry = " << k_integration.max_symmetry << std::endl;
    }
}

// Sets the constants of the band directly and registers no items for them. The type 56 equals 8 +
// 16 + 32, the codes of HH, LH and SO, but comparisons here test for equality, so a kp_6band group
// does not count as a repeat of an HH group.
Kp6BandIn::Kp6BandIn() {
    type = 56;
    carrier = 1;
    numberOfBands = 6;
    degeneracy = 1;
    first = false;
    zoneCentre = false;
    num_unique_valleys = 1;
}

Kp8BandIn::Kp8BandIn() {
    type = 57;
    // The value -1 marks electrons and holes solved together; QuantumModelIn::doPrepare tests for
    // it and gives no warning about the eigensolver groups for such a model.
    carrier = -1;
    numberOfBands = 8;
    degeneracy = 1;
    first = false;
    zoneCentre = false;
    num_unique_valleys = 1;
}

QuantumBoundaryIn::QuantumBoundaryIn() {
    addEnum("x", x, boundaryAssignmentTable()).setDefault(2);
    addEnum("y", y, boundaryAssignmentTable()).setDefault(2);
    addEnum("z", z, boundaryAssignmentTable()).setDefault(2);
}

DispersionIn::DispersionIn() {
    addInteger("num_points", num_points).setDefault(10);
    addReal("relative_size", relative_size).setDefault(1.0);
}

ExchangeCorrelationIn::ExchangeCorrelationIn() {
    addEnum("type", type, exchangeCorrelationTable()).setDefault(0);
    addReal("initial_spin_pol", initial_spin_pol).setDefault(0.0);
    addGroup("output_spin_polarization", output_spin_polarization);
    addGroup("output_exchange_correlation", output_exchange_correlation);
}

QuantumRegionIn::QuantumRegionIn() {
    const double nm = Units::nm;
    // Each extent records how many values were given: 0 means the axis was left out, 1 an
    // incomplete pair, 2 a full one. Only y and z have a default here, which lets an input of
    // lower dimension omit them.
    addRealVector("x", x, nm, &extentGiven[0]);
    addRealVector("y", y, nm, &extentGiven[1]).setDefault({0, 0});
    addRealVector("z", z, nm, &extentGiven[2]).setDefault({0, 0});
    addGroup("boundary", boundary);
    // All nine band keys append to the same vector, so later code does not see the key itself and
    // tells models apart by band().type. A new band key needs a type of its own, and a name in
    // bandName if messages are to show it.
    addGroupList<QuantumModel<GammaBandIn>, QuantumModelIn>("Gamma", models);
    addGroupList<QuantumModel<XBandIn>, QuantumModelIn>("X", models);
    addGroupList<QuantumModel<DeltaBandIn>, QuantumModelIn>("Delta", models);
    addGroupList<QuantumModel<LBandIn>, QuantumModelIn>("L", models);
    addGroupList<QuantumModel<HeavyHoleBandIn>, QuantumModelIn>("HH", models);
    addGroupList<QuantumModel<LightHoleBandIn>, QuantumModelIn>("LH", models);
    addGroupList<QuantumModel<SplitOffBandIn>, QuantumModelIn>("SO", models);
    addGroupList<QuantumModel<Kp6BandIn>, QuantumModelIn>("kp_6band", models);
    addGroupList<QuantumModel<Kp8BandIn>, QuantumModelIn>("kp_8band", models);
    addGroup("calculate_dispersion", calculate_dispersion);
    addGroup("output_wavefunctions", output_wavefunctions);
    addYesNo("no_density", no_density).setDefault(false);
}

QuantumRegionIn::~QuantumRegionIn() = default;

std::string QuantumRegionIn::extentLocation(int d) const {
    const std::array<double, 2>& r = d == 0 ? x : d == 1 ? y : z;
    std::string value(1, '[');
    value += formatG(r[0] / Units::nm);
    // A single given value is shown alone, so an incomplete extent reads as "[20]" and a full one
    // as "[0, 20]". The error in doPrepare quotes the first form.
    if (extentGiven[d] != 1) value += ", " + formatG(r[1] / Units::nm);
    value += ']';
    static const char* const names[] = {"x", "y", "z"};
    return itemLocation(names[d], value);
}

void QuantumRegionIn::doPrepare() {
    // The region's solvers are its band groups: without one it solves nothing, and its extent, boundaries
    // and output groups take no part in the run.
    if (models.empty())
        out::line("WARNING: Quantum region '" + getName() + "', " + groupLocation() +
                  ", gives no band group (Gamma, X, Delta, L, HH, LH, SO, kp_6band or kp_8band) and solves "
                  "nothing (QuantumRegionIn::doPrepare)!");
    // A count of 0 passes, since an axis may be left out; only a lone bound stops the run.
    for (int d = 0; d < 3; ++d)
        if (extentGiven[d] == 1)
            fatalError("ERROR: The extent of quantum region '" + getName() +
                       "' takes two values, its lower and its upper bound: " + extentLocation(d) +
                       " (QuantumRegionIn::doPrepare)!");
    // A region solves each band once: its solver is named after the region and the band, and a second group
    // of the band (or of a key of the same band, X and Delta) would make a second solver of that name,
    // whose states replace the first's in its files.
    for (std::size_t i = 0; i < models.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            // With j below i each pair is compared once, and the message names the later group as
            // the one that repeats the earlier. X and Delta groups share type 2, so one of each in
            // a region counts as a repeat.
            const int type = models[i]->band().type;
            if (models[j]->band().type != type) continue;
            // The name may be null, and adding a null pointer to a string is undefined, hence the
            // "?" in the message.
            const char* band = bandName(type);
            fatalError("ERROR: Quantum region '" + getName() + "' gives the band " + (band ? band : "?") +
                       " twice: " + models[i]->groupLocation() + " repeats " + models[j]->groupLocation() +
                       "; a region solves each band once (QuantumRegionIn::doPrepare)!");
        }
}

void QuantumRegionIn::print() const {
    std::ostream& os = out::stream();
    os << " Region: " << getName() << std::endl;
    os << "no_density = " << no_density << std::endl;
    // Divides by nm so that the printed bounds are in the unit of the input; an axis left out
    // prints as (0,0).
    const auto range = [&os](const char* label, const std::array<double, 2>& r) {
        os << label << "(" << r[0] / Units::nm << "," << r[1] / Units::nm << ")" << std::endl;
    };
    range("x = ", x);
    range("y = ", y);
    range("z = ", z);
    os << "boundary_x = " << toText(KeywordTable::BoundaryAssignment, boundary.x) << std::endl;
    os << "boundary_y = " << toText(KeywordTable::BoundaryAssignment, boundary.y) << std::endl;
    os << "boundary_z = " << toText(KeywordTable::BoundaryAssignment, boundary.z) << std::endl;
    for (const std::unique_ptr<QuantumModelIn>& model : models) {
        if (const char* band = bandName(model->band().type)) os << band << ": " << std::endl;
        model->print();
    }
}

QuantumIn::QuantumIn() {
    addInteger("debuglevel", debuglevel).setDefault(2);
    // Regions are held by pointer, each a separate object owned by this list.
    addGroupList<QuantumRegionIn>("region", regions);
    addGroup("exchange_correlation", exchange_correlation);
}

QuantumIn::~QuantumIn() = default;

void QuantumIn::doPrepare() {
    // The end iterator means that no name repeats; it must be ruled out before the iterator is
    // dereferenced for the message.
    const auto repeated = findDuplicateName(regions.begin(), regions.end(), true);
    if (repeated != regions.end())
        fatalError("ERROR: Quantum region named '" + (*repeated)->getName() +
                   "' is duplicate (Input::doPrepare)!" +
                   repeatedNameLocation(repeated, regions.end(), true));
    // Each region adds the density of its states: where two regions that solve the same band overlap, the
    // density of that band there is the sum of both. Said once for each such pair; an axis a region gives
    // no extent along counts as covered.
    const auto overlap = [](const QuantumRegionIn& a, const QuantumRegionIn& b, int d) {
        if (a.extentGiven[d] == 0 || b.extentGiven[d] == 0) return true;
        const std::array<double, 2>& p = d == 0 ? a.x : d == 1 ? a.y : a.z;
        const std::array<double, 2>& q = d == 0 ? b.x : d == 1 ? b.y : b.z;
        // The comparisons are strict, so regions that only touch do not overlap: for [0, 10] and
        // [10, 20] the test 10 < 10 fails, while for [0, 10] and [8, 20] both 0 < 20 and 8 < 10
        // hold.
        return p[0] < q[1] && q[0] < p[1];
    };
    for (std::size_t i = 0; i < regions.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            // The region earlier in the list is a, so the warning names the two in list order.
            const QuantumRegionIn &a = *regions[j], &b = *regions[i];
            // Regions are boxes and share space only if they overlap along all three axes. A
            // region with no_density adds nothing to a sum, so its pairs are skipped.
            if (a.no_density || b.no_density || !overlap(a, b, 0) || !overlap(a, b, 1) || !overlap(a, b, 2))
                continue;
            std::string bands;
            for (const auto& m : b.models) {
                const int type = m->band().type;
                const bool shared = std::any_of(a.models.begin(), a.models.end(),
                                                [type](const auto& n) { return n->band().type == type; });
                const char* name = bandName(type);
                if (shared && name && bands.find(name) == std::string::npos)
                    bands += (bands.empty() ? "" : ", ") + std::string(name);
            }
            // Regions that overlap but have no band in common to name need no warning.
            if (bands.empty()) continue;
            std::string extents;
            for (const QuantumRegionIn* r : {&a, &b}) {
                extents += extents.empty() ? "" : " and ";
                extents += "quantum region '" + r->getName() + "' (";
                // Tracks whether an extent has been written yet: it places the "; " between axes
                // and, if still true after the loop, shows that no axis was given, so the location
                // of the group stands in for the extents.
                bool first = true;
                for (int d = 0; d < 3; ++d)
                    if (r->extentGiven[d] != 0) {
                        extents += (first ? "" : "; ") + r->extentLocation(d);
                        first = false;
                    }
                if (first) extents += r->groupLocation();
                extents += ")";
            }
            out::line("WARNING: The extents of " + extents + " overlap, and both solve " + bands +
                      ": where they overlap, the density of " +
                      (bands.find(',') == std::string::npos ? "that band" : "those bands") +
                      " is the sum of both regions' (QuantumIn::doPrepare)!");
        }
}

void QuantumIn::print() const {
    std::ostream& os = out::stream();
    os << "---------" << std::endl << " Quantum " << std::endl << "---------" << std::endl;
    os << "debuglevel = " << debuglevel << std::endl;
    const char* functionals[] = {"none", "LDA", "LSDA"};
    const int type = exchange_correlation.type;
    // The range check keeps the index inside the three-element array; its order must follow the
    // codes 0, 1 and 2 of the type.
    os << "Exchange correlation: " << (type >= 0 && type <= 2 ? functionals[type] : "none") << std::endl;
    if (exchange_correlation.initial_spin_pol != 0)
        os << "Initial spin polarization: " << exchange_correlation.initial_spin_pol << std::endl;
    for (const std::unique_ptr<QuantumRegionIn>& region : regions)
        region->print();
}

} // namespace semquill
