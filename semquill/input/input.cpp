#include "input/input.hpp"

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input_tree.hpp"

namespace semquill {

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
