/*
 * Reads donors, acceptors and charges into three lists that share one base type, then checks their
 * names and numbers them as a single sequence. The numbering relies on Group::prepare calling
 * doPrepare only once, because an index can be set a single time.
 */
#include "input/impurities_in.hpp"

#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/keywords.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

const KeywordMap<double>& chargeSignTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const KeywordMap<double> table{{"positive", 1.0}, {"negative", -1.0}};
    return table;
}

} // namespace

void ImpurityTypeIn::setIndex(int value) {
    // The value -1 marks an index not yet set, which is why negative values are refused below.
    if (index != -1) fatalStop("\nERROR: Index cannot be set twice (ImpurityTypeIn::setIndex)!\n");
    if (value < 0) fatalStop("\nERROR: Index cannot be negative (ImpurityTypeIn::setIndex)!\n");
    index = value;
}

IonisableImpurityIn::IonisableImpurityIn() {
    addInteger("degeneracy", degeneracy);
    addReal("energy", energy, Units::eV);
}

void IonisableImpurityIn::print() const {
    std::ostream& os = out::stream();
    os << "Name: " << getName() << std::endl;
    os << "Degeneracy: " << degeneracy << std::endl;
    os << "Energy: " << energy << std::endl;
    os << "Index: " << index << std::endl;
}

ChargeImpurityIn::ChargeImpurityIn() {
    addRealKeyword("type", value, chargeSignTable());
}

void ChargeImpurityIn::print() const {
    std::ostream& os = out::stream();
    os << "Name: " << getName() << std::endl;
    os << "Value: " << value << std::endl;
    os << "Index: " << index << std::endl;
}

ImpuritiesIn::ImpuritiesIn() {
    // Donors and acceptors are made as the same element type; only the list that holds them tells
    // them apart.
    addGroupList<IonisableImpurityIn, ImpurityTypeIn>("donor", donors);
    addGroupList<IonisableImpurityIn, ImpurityTypeIn>("acceptor", acceptors);
    addGroupList<ChargeImpurityIn, ImpurityTypeIn>("charge", charges);
}

void ImpuritiesIn::doPrepare() {
    // These pointers only borrow the species; the three lists keep ownership.
    std::vector<ImpurityTypeIn*> all;
    all.reserve(donors.size() + acceptors.size() + charges.size());
    for (const auto* list : {&donors, &acceptors, &charges})
        for (const std::unique_ptr<ImpurityTypeIn>& species : *list)
            all.push_back(species.get());
    // The search covers all three lists together, so a donor and an acceptor cannot share a name
    // either.
    const auto repeated = findDuplicateName(all.begin(), all.end(), true);
    if (repeated != all.end())
        fatalError("ERROR: Impurity named '" + (*repeated)->getName() +
                   "' is duplicate (ImpuritiesIn::doPrepare)!" +
                   repeatedNameLocation(repeated, all.end(), true));
    // Numbers run on from one list to the next: two donors, one acceptor and one charge get 0 and
    // 1, 2, and 3.
    int number = 0;
    for (ImpurityTypeIn* species : all)
        species->setIndex(number++);
}

void ImpuritiesIn::print() const {
    std::ostream& os = out::stream();
    os << "------------" << std::endl << " Impurities " << std::endl << "------------" << std::endl;
    // The table holds pointers because vectors of unique pointers cannot be copied.
    const std::pair<const char*, const std::vector<std::unique_ptr<ImpurityTypeIn>>*> lists[] = {
        {"Donors:", &donors}, {"Acceptors:", &acceptors}, {"Charges:", &charges}};
    for (const auto& [title, list] : lists) {
        os << title << std::endl;
        for (const std::unique_ptr<ImpurityTypeIn>& species : *list)
            species->print();
    }
}

} // namespace semquill
