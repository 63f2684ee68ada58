#include "input/contacts_in.hpp"

#include <ostream>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/keywords.hpp"
#include "numerics/units.hpp"

namespace semquill {

ContactIn::ContactIn() {
    addReal("barrier", barrier, Units::eV).setDefault(0.0);
    addRealVector("bias", bias, 1.0, &biasGiven).setDefault({0.0, 0.0});
    addInteger("steps", steps).setDefault(1);
}

long long ContactIn::biasPoints() const {
    const double first = bias[0], last = biasGiven > 1 ? bias[1] : bias[0];
    return biasGiven == 0 || first == last ? 1 : (long long)steps + 1;
}

void ContactIn::print() const {
    std::ostream& os = out::stream();
    os << "name = " << getName() << std::endl;
    os << "steps = " << steps << std::endl;
    os << "bias = (" << bias[0] << "," << bias[1] << ") V" << std::endl;
}

ContactsIn::ContactsIn() {
    addGroupList<ContactOfKind<SchottkyContact>, ContactIn>("schottky", contacts);
    addGroupList<ContactOfKind<OhmicContact>, ContactIn>("ohmic", contacts);
    addGroupList<ContactOfKind<ChargeNeutralContact>, ContactIn>("charge_neutral", contacts);
    addGroupList<ContactOfKind<FermiContact>, ContactIn>("fermi", contacts);
}

void ContactsIn::doPrepare() {
    const auto repeated = findDuplicateName(contacts.begin(), contacts.end(), true);
    if (repeated != contacts.end())
        fatalError("ERROR: Contact named '" + (*repeated)->getName() +
                   "' is duplicate (ContactsIn::doPrepare)!" +
                   repeatedNameLocation(repeated, contacts.end(), true));
    int index = 0;
    for (const std::unique_ptr<ContactIn>& contact : contacts)
        contact->index = index++;
    // Every combination of the contacts' biases is a step; the product is formed in 64 bits and stops at
    // the contact that takes it past the limit, before it could overflow.
    long long product = 1;
    for (const std::unique_ptr<ContactIn>& contact : contacts) {
        product *= contact->biasPoints();
        if (product > maxBiasSteps)
            fatalError("ERROR: The bias sweep has more than " + std::to_string(maxBiasSteps) +
                       " steps (the product of steps + 1 over the contacts): " +
                       contact->itemLocation("steps", std::to_string(contact->steps)) +
                       " (ContactsIn::doPrepare)!");
    }
}

void ContactsIn::print() const {
    std::ostream& os = out::stream();
    os << "----------" << std::endl << " Contacts " << std::endl << "----------" << std::endl;
    for (const std::unique_ptr<ContactIn>& contact : contacts)
        contact->print();
}

} // namespace semquill
