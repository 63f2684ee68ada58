// The typed accessors through which every input reader takes its settings
// out of the collected input. A call names a keyword (with its "$") and a
// specifier and returns the value in the current entry, whether the entry
// gave it, the line it came from and whether the entry is the keyword's last.
//
// Stepping: `newl` true starts at the keyword's first entry (`cont` is then
// ignored); `newl` false with `cont` true moves to the next entry; both false
// read the current entry again. The usual walk: first call newl = true,
// cont = false, then newl = false, cont = true until `last` comes back true.
// All accessors of one family share one position, so one entry may be read
// through accessors of different kinds. A keyword the input does not hold
// gives present false, line_number -1 and last true. Misuse of the stepping
// flags, or a specifier that the definition does not give for the accessor's
// kind, ends the run with a framed report.
//
// Only a present value is written into `value`; the text accessor blanks it
// first. The array accessors point `value` at the array kept in the store (no
// copy; it stays valid for the whole run) or clear it when the entry does not
// give the specifier.
#pragma once

#include "input_parser/collected_input.hpp"
#include "input_parser/parser_source.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_parser {

// Where a walk of one accessor family stands.
struct accessor_position {
    const input_key_node* a1 = nullptr; // the current keyword
    std::size_t b1 = 0;                 // the current entry of a1
    bool first_entry = true;            // no call with newl set has happened yet
    std::string last_key;               // keyword of the last newl call that found its keyword
};

// One implementation per value kind serves both families (input file and
// database): they differ in their position, their store and their wording.
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, int& value,
                   bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, float& value,
                   bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, double& value,
                   bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   std::string& value, bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, bool& value,
                   bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<int>*& value, bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<float>*& value, bool& present, int& line_number, bool& last);
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<double>*& value, bool& present, int& line_number, bool& last);

} // namespace sq3::input_parser

namespace sq3::common_nodes {

// The position of the input-file accessors.
extern input_parser::accessor_position position;

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::common_nodes

namespace sq3 {

void get_spec_data_in(std::string_view keyword, bool newl, std::string_view specifier, bool cont, int& value,
                      bool& present, int& line_number, bool& last);
void get_spec_data_xs(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      float& value, bool& present, int& line_number, bool& last);
void get_spec_data_xd(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      double& value, bool& present, int& line_number, bool& last);
void get_spec_data_ca(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      std::string& value, bool& present, int& line_number, bool& last);
void get_spec_data_lo(std::string_view keyword, bool newl, std::string_view specifier, bool cont, bool& value,
                      bool& present, int& line_number, bool& last);
void get_spec_data_inar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<int>*& value, bool& present, int& line_number, bool& last);
void get_spec_data_xsar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<float>*& value, bool& present, int& line_number, bool& last);
void get_spec_data_xdar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<double>*& value, bool& present, int& line_number, bool& last);

} // namespace sq3
