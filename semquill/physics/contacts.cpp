/*
 * Turns the contact records into boundary conditions for the solvers and steps the bias sweep.
 * setup must run first: it fills contacts, contactIndex and contactKind, which the later steps
 * read, and stops on layouts that leave no free point. findDirichletPoints then marks the fixed
 * points through pointContacts, setFermiDirichletValues gives them their levels, and
 * setSchottkyDirichletValues builds potentials on those levels. Levels and potentials belong to
 * one bias step, so they are out of date once nextBiasStep moves the sweep on.
 */
#include "physics/contacts.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/contacts_in.hpp"
#include "physics/global.hpp"
#include "physics/structure.hpp"

namespace semquill {

// With no bias given, both ends stay 0; a single value serves as both ends, so voltageStep comes
// out 0 whatever the number of points. step is still 0 here, so bias starts at startBias.
Contact::Contact(const ContactIn& group)
    : index(group.index), name(group.getName()), kind(group.kind), barrier(group.barrier),
      location(group.groupLocation()) {
    if (group.biasGiven > 0) {
        startBias = group.bias[0];
        endBias = group.biasGiven > 1 ? group.bias[1] : group.bias[0];
    }
    // At most maxBiasSteps, which the section checked.
    numSteps = static_cast<int>(group.biasPoints());
    // The range has one interval fewer than it has points: 0 to 1 V in 5 points gives 0.25, and
    // step 4 lands on 1. The guard keeps a single point from dividing by zero.
    voltageStep = numSteps < 2 ? 0.0 : (endBias - startBias) / double(numSteps - 1);
    bias = appliedBias();
}

Contacts::Contacts(Global* g) : global(g) {}

Contacts::~Contacts() noexcept(false) {
    neighbours_.reset();
    ivFile.close();
    ivElectronsFile.close();
    ivHolesFile.close();
    contacts.clear();
    contactIndex.undefine();
    contactKind.undefine();
}

void Contacts::setup(const ContactsIn& section, Structure& structure) {
    outputPath = global->output.createPath();
    contactIndex.pointsTo(structure.contactIndex);
    contactKind.allocate(global->cellRange);
    for (std::size_t i = 0; i < section.contacts.size(); ++i) {
        // Cells refer to contacts by number, so a record's position in the vector has to equal its
        // index; contacts[contactIndex(x, y, z)] would otherwise fetch another contact.
        if (section.contacts[i]->index != int(i))
            fatalError("ERROR: Indices of contacts are not dense and are not sorted (Contacts::setup)!");
        contacts.push_back(std::make_unique<Contact>(*section.contacts[i]));
    }
    const int* n = global->nPoints;
    for (int z = 0; z <= n[2]; ++z)
        for (int y = 0; y <= n[1]; ++y)
            for (int x = 0; x <= n[0]; ++x) {
                const int c = contactIndex(x, y, z);
                // Kind 0 stands for a cell without a contact. Every bit test on it fails, so the
                // point routines can test the kind and then look up the record without checking
                // for a negative index.
                contactKind(x, y, z) = c < 0 ? 0 : contacts[c]->kind;
            }
    checkContactCells(section);
}

// A contact acts through the cells it owns: one that owns none beside contacts that do would be ignored,
// and one that owns every cell of the device leaves no device between its contacts (the solvers have no
// free point then). A contact that no region names keeps its record and the run goes on with the contacts
// that own cells, with a warning. When no contact owns a cell, findDirichletPoints stops with the
// Fermi-level error.
void Contacts::checkContactCells(const ContactsIn& section) {
    std::vector<long long> owned(contacts.size(), 0);
    long long cells = 0;
    forInnerCells(*global, [&](int x, int y, int z) {
        ++cells;
        const int c = contactIndex(x, y, z);
        if (c >= 0 && c < int(owned.size())) ++owned[std::size_t(c)];
    });
    const bool anyOwned = std::any_of(owned.begin(), owned.end(), [](long long n) { return n > 0; });
    for (std::size_t c = 0; c < contacts.size(); ++c) {
        Contact& contact = *contacts[c];
        // namedAt has to be complete before ownershipText is called, which prints it and also
        // picks its message by whether it is empty.
        for (const std::string& at : section.contacts[c]->namedAt) {
            if (!contact.namedAt.empty()) contact.namedAt += ", ";
            contact.namedAt += at;
        }
        contact.ownsCells = owned[c] > 0;
        // Of 100 cells, a count of 100 stops the run. A count of 0 stops it only when another
        // contact owns cells and some region names this one; without a name it just warns.
        if (owned[c] == 0 && anyOwned && contact.namedAt.empty())
            out::line("WARNING: " + ownershipText(contact, false) +
                      "; the run goes on without it (Contacts::setup)!");
        else if ((owned[c] == 0 && anyOwned) || owned[c] == cells)
            fatalError("ERROR: " + ownershipText(contact, owned[c] > 0) + " (Contacts::setup)!");
    }
    // Contacts that fix the potential at every point between them leave the device no free point.
    bool anyFree = !anyOwned;
    // pointContacts reads contactKind, so this check has to follow the loop in setup that fills
    // it.
    forPoints(*global,
              [&](int x, int y, int z) { anyFree = anyFree || !pointContacts(x, y, z).poissonFixed; });
    if (anyFree) return;
    std::string named;
    for (const auto& c : contacts) {
        if (!named.empty()) named += ", ";
        named += "contact '" + c->name + "' (" + c->location + ")";
    }
    fatalError(
        "ERROR: The contacts fix the potential at every grid point, so that no point is left free for the "
        "device: " +
        named + " (Contacts::setup)!");
}

std::string Contacts::ownershipText(const Contact& c, bool everyCell) {
    const std::string contact = "Contact '" + c.name + "' (" + c.location + ")";
    if (c.namedAt.empty())
        return contact + " is named by no region of the structure: a contact takes the cells of the regions "
                         "whose group 'contact' names it";
    if (!everyCell)
        return contact + " owns no cell of the grid: the regions that name it (" + c.namedAt +
               ") hold no cell centre, for they have no width, lie between two grid lines or outside the "
               "device, or later regions take their cells";
    return contact + " covers every cell of the device (named by " + c.namedAt +
           "): no cell is left for the device between its contacts";
}

namespace {

// Calls visit(x, y, z, cx, cy, cz) for every grid point and each of its 2^nDim cells.
template <class Visit> void forPointCells(const Global& g, int x, int y, int z, Visit&& visit) {
    for (int b = 1; b <= g.nCenterNeighbors; ++b)
        visit(x + g.centerNeighbors(1, b), y + g.centerNeighbors(2, b), z + g.centerNeighbors(3, b));
}

template <class T> void allocateOnPoints(Array<T>& a, const Global& g) {
    // Existing storage is kept without a look at its range, so an array that comes in allocated
    // must already cover pointRange.
    if (!a.hasData()) a.allocate(g.pointRange);
}

} // namespace

// One touching cell with FixedPotential or FixedFermiLevel is enough to fix that quantity, but
// Ohmic fixes the potential only when it holds all around the point. With four cells of non-zero
// volume in 2D, four ohmic cells fix it and three leave it free.
Contacts::PointContacts Contacts::pointContacts(int x, int y, int z) const {
    const Global& g = *global;
    int m = 0, ohmic = 0;
    PointContacts p;
    forPointCells(g, x, y, z, [&](int cx, int cy, int cz) {
        const int kind = contactKind(cx, cy, cz);
        // Cells of zero volume are left out of m. A point with no volume and no ohmic cell around
        // it ends with 0 == 0 and m == 0, and so counts as fixed in both masks.
        if (g.gridVol(cx, cy, cz) != 0) ++m;
        if (kind & Ohmic) ++ohmic;
        p.potential = p.potential || (kind & FixedPotential);
        p.fermi = p.fermi || (kind & FixedFermiLevel);
    });
    p.poissonFixed = p.potential || ohmic == m;
    p.fermiFixed = p.fermi || m == 0;
    return p;
}

void Contacts::findDirichletPoints(Array<int>& poissonFree, Array<int>& fermiFree) const {
    out::text("Determine dirichlet points from contacts...\n");
    const Global& g = *global;
    allocateOnPoints(poissonFree, g);
    allocateOnPoints(fermiFree, g);
    bool anyPotential = false, anyFermi = false;
    for (int z = 1; z <= g.nPoints[2]; ++z)
        for (int y = 1; y <= g.nPoints[1]; ++y)
            for (int x = 1; x <= g.nPoints[0]; ++x) {
                const PointContacts p = pointContacts(x, y, z);
                poissonFree(x, y, z) = p.poissonFixed ? 0 : 1;
                fermiFree(x, y, z) = p.fermiFixed ? 0 : 1;
                // Takes p.potential and not poissonFixed, so points fixed by ohmic cells alone
                // still lead to the warning, after which the run goes on. Missing Fermi-level
                // points end it.
                anyPotential = anyPotential || p.potential;
                anyFermi = anyFermi || p.fermi;
            }
    if (!anyPotential) out::text("WARNING: No Poisson dirichlet point was found!\n");
    if (!anyFermi) {
        // No contact owns a cell: each says why.
        std::string why = contacts.empty() ? "The section 'contacts' gives no contact." : "";
        for (const auto& c : contacts) {
            if (!why.empty()) why += '\n';
            why += ownershipText(*c, false) + ".";
        }
        fatalError("ERROR: No dirichlet points for Fermi levels were found!\n" + why);
    }
}

// Uses the biases of the current step, so it has to run again after nextBiasStep, with the mask
// from findDirichletPoints.
void Contacts::setFermiDirichletValues(const Array<int>& fermiFree, Array<double>& fermiValues) const {
    out::text("Determine Fermi level dirichlet values in contacts...\n");
    const Global& g = *global;
    allocateOnPoints(fermiValues, g);
    double sum = 0;
    int count = 0;
    // Each contact with fixed levels counts once, whatever its size: 0 V and 0.5 V give a mean of
    // 0.25 V.
    for (const auto& c : contacts)
        if (c->kind & FixedFermiLevel) {
            sum += c->appliedBias();
            ++count;
        }
    const double mean = count > 0 ? sum / count : 0.0;
    for (int z = 1; z <= g.nPoints[2]; ++z)
        for (int y = 1; y <= g.nPoints[1]; ++y)
            for (int x = 1; x <= g.nPoints[0]; ++x) {
                if (fermiFree(x, y, z) == 1) {
                    fermiValues(x, y, z) = mean;
                    continue;
                }
                // A point whose cells all lie in contacts of one bias takes that bias itself: the weighted
                // mean of equal biases can differ from them in the last place, and the levels that the
                // currents take from a contact's own frame (the bias subtracted) must be exactly 0 there.
                double weight = 0, value = 0;
                double common = 0;
                bool oneBias = true, first = true;
                forPointCells(g, x, y, z, [&](int cx, int cy, int cz) {
                    const double v = g.gridVol(cx, cy, cz);
                    if (v == 0 || !(contactKind(cx, cy, cz) & FixedFermiLevel)) return;
                    const double bias = contacts[contactIndex(cx, cy, cz)]->appliedBias();
                    // common holds the bias of the preceding cell, and one mismatch clears oneBias
                    // for good: 0, 1, 1 fails at the second cell and stays failed although the
                    // third matches.
                    oneBias = oneBias && (first || bias == common);
                    common = bias;
                    first = false;
                    weight += v;
                    value += v * bias;
                });
                // Unequal biases are weighted by cell volume: volume 1 at 0 V and volume 3 at 1 V
                // give 0.75 V. The weight is 0 at fixed points with no volume around them, which
                // take the mean.
                fermiValues(x, y, z) = weight > 0 ? (oneBias ? common : value / weight) : mean;
            }
}

// Needs the fermiValues of the same bias step, because the level is added to the potential.
void Contacts::setSchottkyDirichletValues(const Array<double>& fermiValues,
                                          const Array<double>& conductionEdge, const Array<int>& poissonFree,
                                          Array<double>& potential) const {
    out::text("Determine Potential dirichlet values in Schottky contacts...\n");
    const Global& g = *global;
    constexpr double elementaryCharge = 1.0; // internal units
    for (int z = 1; z <= g.nPoints[2]; ++z)
        for (int y = 1; y <= g.nPoints[1]; ++y)
            for (int x = 1; x <= g.nPoints[0]; ++x) {
                if (poissonFree(x, y, z) != 0) continue;
                double s = 0, t = 0;
                bool schottky = false;
                forPointCells(g, x, y, z, [&](int cx, int cy, int cz) {
                    const double v = g.gridVol(cx, cy, cz);
                    const int kind = contactKind(cx, cy, cz);
                    if (v == 0 || !(kind & FixedPotential)) return;
                    s += v;
                    if (kind & SchottkyBarrier) {
                        // With one Schottky cell, an edge of 1.0, a barrier of 0.7 and a level of
                        // 0.5 give 0.3 + 0.5 = 0.8, whatever the cell's volume.
                        t += (conductionEdge(cx, cy, cz) - contacts[contactIndex(cx, cy, cz)]->barrier) * v;
                        schottky = true;
                    }
                });
                // s is 0 where no fixed-potential cell with volume touches the point, as inside an
                // ohmic contact; the level itself is then the potential. Fixed-potential cells
                // without a Schottky barrier match neither branch, and the potential keeps the
                // value it came with.
                if (schottky && s > 0)
                    potential(x, y, z) = t / (s * elementaryCharge) + fermiValues(x, y, z);
                else if (s == 0)
                    potential(x, y, z) = fermiValues(x, y, z);
            }
}

void Contacts::printVoltages() const {
    std::ostream& os = out::stream();
    for (const auto& c : contacts)
        os << c->name << ' ' << c->appliedBias() << " V   ";
    os << '\n';
}

// Contacts with a single point are left out of the name: counts of 3, 1 and 2 at steps 2, 0 and 1
// give "sweep_002_001".
std::string Contacts::sweepDirectory() const {
    long long product = 1;
    for (const auto& c : contacts)
        product *= c->numSteps;
    if (contacts.empty() || product <= 1) return "";
    std::string name = "sweep";
    char number[16];
    for (const auto& c : contacts)
        if (c->numSteps > 1) {
            std::snprintf(number, sizeof number, "_%03i", c->step);
            name += number;
        }
    return name;
}

// Counts like an odometer. With 2 and 3 points the steps run (0,0), (1,0), (0,1), (1,1), (0,2),
// (1,2); the sixth call wraps both contacts to 0 and returns true. Without contacts the first call
// returns true.
bool Contacts::nextBiasStep() {
    bool finished = true;
    for (auto& c : contacts) {
        ++c->step;
        if (c->step < c->numSteps) {
            // pinnedBias hands out the address of this field, so it has to change together with
            // step, here and at the wrap below.
            c->bias = c->appliedBias();
            finished = false;
            break;
        }
        c->step = 0;
        c->bias = c->appliedBias();
    }
    ++stepCounter;
    return finished;
}

// The pointer leads into the contact's record, so it follows the sweep and lasts as long as that
// record. Null means that no contact owns the cell or that its kind equals FermiContact as a whole
// code, not merely in one bit.
const double* Contacts::pinnedBias(int x, int y, int z) const {
    const int c = contactIndex(x, y, z);
    if (c < 0 || contactKind(x, y, z) == FermiContact) return nullptr;
    return &contacts[c]->bias;
}

} // namespace semquill
