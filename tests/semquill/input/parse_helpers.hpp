// Parsing of texts in memory for the input-language tests.
#pragma once

#include <memory>
#include <string>

#include "input/input_tree.hpp"
#include "semquill_stop.hpp"

namespace sq_test {

// Parses text as a file named "input.in".
inline std::unique_ptr<semquill::InputTree> parsed(const std::string& text, bool validator = false) {
    auto tree = std::make_unique<semquill::InputTree>();
    semquill::InputTree::parseText(*tree, text, "input.in", validator);
    return tree;
}

// The stop that parsing text ends with (stopped is false when it parses).
inline test_support::stop_result parseStop(const std::string& text, bool validator = false) {
    return test_support::run_stopping([&] {
        semquill::InputTree tree;
        semquill::InputTree::parseText(tree, text, "input.in", validator);
    });
}

inline std::string inputError(const std::string& message, int line) {
    return message + " in input.in, line " + std::to_string(line) + ".\n";
}

} // namespace sq_test
