/*
 * Fills one list of material records from a database file and makes the alloys among them ready
 * for parameter lookups. Opening goes one way: parse the validator, parse the file, validate the
 * tree, bind it to the records, then prepare. Preparation turns the constituent names of alloys
 * into pointers to other records of the same list, so a record must stay alive as long as an alloy
 * that refers to it is in use.
 */
#include "database/database.hpp"

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input_tree.hpp"
#include "input/keywords.hpp"

namespace semquill {

Database::Database() {
    addGroupList<MaterialRecord<ZincblendeDb, BinaryDb>, MaterialDb>("binary_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, BinaryDb>, MaterialDb>("binary_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, BowingDb>, MaterialDb>("bowing_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, BowingDb>, MaterialDb>("bowing_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, TernaryDb>, MaterialDb>("ternary_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, TernaryDb>, MaterialDb>("ternary_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, Ternary2Db>, MaterialDb>("ternary2_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, Ternary2Db>, MaterialDb>("ternary2_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, Quaternary3Db>, MaterialDb>("quaternary_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, Quaternary3Db>, MaterialDb>("quaternary_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, Quaternary4Db>, MaterialDb>("quaternary4_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, Quaternary4Db>, MaterialDb>("quaternary4_wz", materials);
    addGroupList<MaterialRecord<ZincblendeDb, Quinternary32Db>, MaterialDb>("quinternary32_zb", materials);
    addGroupList<MaterialRecord<WurtziteDb, Quinternary32Db>, MaterialDb>("quinternary32_wz", materials);
}

void Database::open(const std::string& fileName, const std::string& installPath) {
    const QualifiedName database(fileName);
    const QualifiedName validatorName(Path(Path(installPath), "syntax").str(), "database.val");
    if (validatorName.fileType() != 1)
        fatalError("ERROR: Cannot find validator file '" + validatorName.toString() + "' (Database::open)!");
    // Both files are looked for before any parsing, so a missing database is reported without
    // reading the validator first.
    if (database.fileType() != 1)
        fatalError("ERROR: Cannot find database file '" + database.toString() + "' (Database::open)!");

    out::line("Reading database validation file...");
    InputTree validator;
    InputTree::parse(validator, validatorName.str(), true);
    validator.makeValidator();

    out::line("Reading database file (" + database.str() + ")...");
    InputTree tree;
    InputTree::parse(tree, database.str(), false);
    tree.validate(validator);

    // Binding follows validation, so the records are filled from a tree that has already been
    // checked against the validator.
    link(tree);
    prepare();
}

void Database::doPrepare() {
    // setDependencies takes the first record that has the name it looks for; with a repeated name
    // the file order would decide which one an alloy uses.
    const auto repeated = findDuplicateName(materials.begin(), materials.end(), true);
    if (repeated != materials.end())
        fatalError("ERROR: More than one material named '" + (*repeated)->getName() +
                   "' (Database::doPrepare)!" + repeatedNameLocation(repeated, materials.end(), true));
    // A quaternary takes over the model masks and the band choice of its ternaries and looks into
    // their constituents, so the ternaries must be resolved first. The passes test kind as a bit
    // mask, not for equality.
    for (const int pass : {KindTernary, KindQuaternary3})
        for (const std::unique_ptr<MaterialDb>& record : materials)
            if (record->kind & pass) dynamic_cast<CompMaterialDb&>(*record).setDependencies(materials);
}

void Database::print() const {
    for (const std::unique_ptr<MaterialDb>& record : materials)
        record->print();
}

std::string databaseFileName(const std::string& inputFile, const std::string& databaseName, int crystal,
                             const std::string& installPath) {
    // A name without a folder lies beside the input file; a folder in the name is joined to the
    // input's folder. With input runs/a.in, the name db/my.in leads to my.in in the folder db
    // below runs.
    if (!databaseName.empty()) {
        const QualifiedName input(inputFile);
        const QualifiedName named(databaseName);
        const std::string folder = named.getPath().str();
        const Path path = folder.empty() ? input.getPath() : Path(input.getPath(), folder);
        return QualifiedName(path.str(), named.getFilename().toString()).str();
    }
    return QualifiedName(Path(Path(installPath), "syntax").str(),
                         crystal == CrystalWurtzite ? "wurtzite.in" : "zincblende.in")
        .str();
}

} // namespace semquill
