#include "input/input.hpp"

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input_tree.hpp"
#include "input/keywords.hpp"

#include <ostream>

namespace semquill {

Input::Input() {
    addGroup("global", global);
    addGroup("run", run);
    addGroup("output", output);
    addGroup("grid", grid);
    addGroup("contacts", contacts);
    addGroup("impurities", impurities);
    addGroup("structure", structure);
    addGroup("strain", strain);
    addGroup("poisson", poisson);
    addGroup("currents", currents);
    addGroup("classical", classical);
    addGroup("quantum", quantum);
    addGroupList<CbrIn>("cbr", cbr);
    addGroup("optics", optics);
}

void Input::doPrepare() {
    const auto repeated = findDuplicateName(cbr.begin(), cbr.end(), true);
    if (repeated != cbr.end())
        fatalError("ERROR: Cbr region named '" + (*repeated)->getName() +
                   "' is duplicate (Input::doPrepare)!" + repeatedNameLocation(repeated, cbr.end(), true));
}

void Input::print() const {
    std::ostream& os = out::stream();
    os << "-----------" << std::endl << " Simulator " << std::endl << "-----------" << std::endl;
    global.print();
    contacts.print();
    impurities.print();
    grid.print();
    structure.print();
    strain.print();
    classical.print();
    poisson.print();
    currents.print();
    quantum.print();
    for (const std::unique_ptr<CbrIn>& region : cbr)
        region->print();
    run.print();
}

void Input::open(const std::string& fileName, const std::string& installPath) {
    const QualifiedName input(fileName);
    const QualifiedName validatorName(Path(Path(installPath), "syntax").str(), "input.val");
    if (validatorName.fileType() != 1)
        fatalStop("ERROR: Cannot find validator file '" + validatorName.toString() + "' (Input::open)!\n" +
                  foreignNameNote(validatorName.str()));
    if (input.fileType() != 1)
        fatalStop("ERROR: Cannot find input file '" + input.toString() + "' (Input::open)!\n" +
                  foreignNameNote(input.str()));

    out::line("Reading input validation file...");
    InputTree validator;
    InputTree::parse(validator, validatorName.str(), true);
    validator.makeValidator();

    out::line("Reading input file (" + input.str() + ")...");
    InputTree tree;
    InputTree::parse(tree, input.str(), false);
    tree.validate(validator);

    link(tree);
    prepare();
}

} // namespace semquill
