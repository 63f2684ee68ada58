// The root group of a semquill input file. open reads the validator "input.val" from the folder "syntax" of
// the installation folder, reads and validates the input file against it, binds it to the sections and
// prepares them. The sections register themselves in the constructor as they are added to the program.
#pragma once

#include <string>

#include "input/group.hpp"

namespace semquill {

class Input : public Group {
  public:
    Input() = default;

    // fileName: the input file; installPath: the installation folder as text.
    void open(const std::string& fileName, const std::string& installPath);
};

} // namespace semquill
