// The keyword-definition file of a reader ("keywords.in" for the input file,
// "db_keys.in" for the database) and the definition queue built from it:
// which keywords a file may use, whether they are required, and for each its
// specifiers with type word and optional flag. The first specifier of a
// keyword is its separating specifier.
#pragma once

#include "input_parser/parser_source.hpp"
#include "input_parser/text_util.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_parser {

// The stop of a definition file that cannot be opened; it names the folder
// of the installation from which the data files are copied.
[[noreturn]] void definition_file_missing(const parser_source& src);
// The same for the material database that the definition file names.
[[noreturn]] void database_file_missing(std::string_view name);

// Names and type words in a definition file hold at most this many characters.
inline constexpr std::size_t definition_name_width = 89;

struct specifier_node {
    std::string specifier;
    std::string data_type;
    bool optional = false;
};

struct keyword_node {
    std::string keyword;
    bool required = false;
    std::vector<specifier_node> specifiers;
    string_map<int> specifier_index; // name -> first position in `specifiers`
};

// State of the stepping look-ups, kept between calls as the reader expects.
struct key_info_walk {
    bool first_entry = true;
    int keyword = -1;
    int next = 0;
};

struct keyword_queue {
    std::vector<keyword_node> keywords; // in file order
    string_map<int> index;              // name -> first position in `keywords`
    int specifier_cursor = -1;          // the one walk of get_specifier
    key_info_walk key_info;             // the walk of get_key_info
};

void init_keyword_queue(keyword_queue& queue);

// Empties the queue and fills it from the source's definition file in the
// working directory.
void keyword_queue_built_up(keyword_queue& queue, const parser_source& src);

// Analyses one line of the definition file (line_number for reports).
void add_keyword(keyword_queue& queue, std::string_view line, const parser_source& src, int line_number = 0);
void add_specifier(keyword_queue& queue, std::string_view line, const parser_source& src,
                   int line_number = 0);

// Keyword cursor: the position of a keyword in the queue.
void get_keyword(const keyword_queue& queue, std::string& name, bool& start, bool& last, int& cursor);
void get_specifier(keyword_queue& queue, std::string& name, std::string& type, bool& optional, bool& start,
                   bool& end, int keyword_cursor);
void check_keyword(const keyword_queue& queue, std::string_view name, bool& found, int& cursor);
void check_specifier(const keyword_queue& queue, std::string_view name, bool& found, std::string& type,
                     bool& optional, int keyword_cursor);
void get_key_info(keyword_queue& queue, std::string_view keyword, std::string& name, std::string& type,
                  bool& optional, bool& end);
void get_sep_spec(const keyword_queue& queue, std::string_view keyword, std::string& name, std::string& type,
                  bool& optional, bool& end);

// Whether `key` is a defined keyword. The key must begin with "$".
bool string_in_list(const keyword_queue& queue, std::string_view key);
// Whether `key` is defined and, if so, whether `spec` is one of its
// specifiers, with the specifier's type word and optional flag.
bool string_in_list(const keyword_queue& queue, std::string_view key, std::string_view spec, bool& spec_found,
                    std::string& type, bool& optional);

// The definition of a keyword, or nullptr.
const keyword_node* find_keyword(const keyword_queue& queue, std::string_view name);

} // namespace sq3::input_parser
