// The material database: the root group of a database file, whose fourteen list groups (one per record
// kind and crystal structure) all fill one ordered list of material records. A record's position in the
// list is its material index. open reads the validator "database.val" from the folder "syntax" of the
// installation folder, reads, validates, binds and prepares the file, then checks that the names are unique
// and resolves the constituents of the alloys (ternaries first, then quaternaries).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/material_db.hpp"
#include "input/group.hpp"

namespace semquill {

class Database : public Group {
  public:
    Database();
    void open(const std::string& fileName, const std::string& installPath);
    void print() const;

    std::vector<std::unique_ptr<MaterialDb>> materials;

  protected:
    void doPrepare() override;
};

// The database file a run reads: databaseName relative to the folder of the input file when it is not
// empty, else "zincblende.in" or "wurtzite.in" (by crystal code) in the folder "syntax" of the installation.
std::string databaseFileName(const std::string& inputFile, const std::string& databaseName, int crystal,
                             const std::string& installPath);

} // namespace semquill
