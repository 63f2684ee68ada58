// What differs between the two readers of the keyword language: the input
// file (against "keywords.in") and the material database (against
// "db_keys.in"). Both share one implementation of the line queue, the
// definition queue, the collected input, the line scan, the typed values and
// the accessors; this descriptor carries their widths and wording.
#pragma once

#include <string_view>

namespace sq3::input_parser {

struct parser_source {
    int line_width;                   // columns of a line: 987 input file, 267 database
    int text_width;                   // stored character values: 267 input file, 89 database
    std::string_view word;            // the file kind named in reports
    std::string_view definition_file; // the keyword-definition file
    bool macros;                      // macro lines, function parser and find-and-replace group

    // Wording of the few reports in which the two readers differ.
    std::string_view odd_count_text;        // keyword pass, odd number of keywords
    std::string_view add_specifier_routine; // definition file, bad specifier line
    std::string_view type_names_files;      // illegal type word when an entry is started
    bool legal_values_line;                 // value_to_queue report 1 points to the definition file
    std::string_view repeated_used_text;    // value_to_queue warning 5
    bool repeated_text_preamble;            // two extra lines before warning 5 for a text value
    std::string_view type_report_line3;     // type report, with its trailing blanks
    std::string_view type_report_with;      // type report, the text behind the value
    bool quote_echo_always;                 // echo quoted values always, or above debug level 3 only
    bool quote_report_whole_line;           // quote report shows the line as kept (else as blanked)
    std::string_view reading_header;        // the line that names the file being read
    std::string_view lo_heading;            // accessor report 3 of the logical accessor
    // A list specifier assigned again in one entry (an old line left above
    // its corrected copy) is warned: the database's entries are edited by
    // hand, line by line.
    bool repeated_list_warning;
};

inline constexpr parser_source input_file_source{
    987,
    267,
    "input file",
    "keywords.in",
    true,
    "Odd number of keywords in ",
    "add_specifier",
    "keywords and input_type_names",
    true,
    "Specifier used is ",
    true,
    "SUBROUTINE value_to_queue. Inconsistency of value for  ",
    " with ",
    true,
    true,
    " Reading in input file: '",
    ">>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>> ",
    false,
};

inline constexpr parser_source database_source{
    267,
    89,
    "database",
    "db_keys.in",
    false,
    "odd number of keywords in ",
    "d_add_specifier",
    "keywords.f90 and input_type_names.f90",
    false,
    "specifier used is ",
    false,
    "SUBROUTINE value_to_queue. Inconsistency of value for",
    " with        ",
    false,
    false,
    " Reading in database:   '",
    ">>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>",
    true,
};

} // namespace sq3::input_parser
