// The run-wide state one reader of the keyword language works on: its
// source descriptor, its definition queue, its collected input and the name
// of the file being read (for reports).
#pragma once

#include "input_parser/collected_input.hpp"
#include "input_parser/keyword_definitions.hpp"
#include "input_parser/parser_source.hpp"

#include <string>

namespace sq3::input_parser {

struct reader_family {
    const parser_source& src;
    keyword_queue& keywords;
    input_key_queue& collected;
    const std::string& file_name;

    // The keyword of the last value stored, its definition and its node:
    // consecutive values of one block need no look-up of their keyword.
    struct keyword_cache {
        std::string keyword;
        const keyword_node* definition = nullptr;
        input_key_node* node = nullptr;
    };
    keyword_cache last{};
};

} // namespace sq3::input_parser
