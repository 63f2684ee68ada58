/*
 * Drives one complete reading of the input file. The name and the entry flags go into the shared
 * parameters first, since queue_built_up is handed nothing but the queue to fill. The lines then
 * pass through a keyword pass, its verdict and a value pass, all working on one reader_family,
 * before the presence checks close the reading.
 */
#include "input_parser/read_and_analyze_input.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/input_file_reading.hpp"
#include "input_parser/line_scan.hpp"
#include "input_parser/parameters.hpp"

namespace sq3 {

void read_and_analyze_input(std::string_view input_filename, bool name_given, bool second_entry) {
    using namespace input_parser;
    // Blanks beyond the width do not count: with a width of 5, "abcde  " is accepted and "abcdef"
    // stops the run.
    if (name_given && input_filename.size() > parameters::filename_width &&
        !is_blank(input_filename.substr(parameters::filename_width))) {
        out::print({"Error read_and_analyze_input: The name of the input file may hold at most " +
                    std::to_string(parameters::filename_width) + " characters, but holds " +
                    std::to_string(rtrim(input_filename).size()) + "."});
        stop();
    }
    parameters::input_filename_newc = name_given ? std::string(trim(input_filename)) : std::string("---");
    parameters::input_filename_presentl = name_given;
    parameters::secondentry_specl = second_entry;
    parameters::secondentry_keyl = second_entry;
    parameters::secondentry_inputbuiltupl = second_entry;

    queue_type lines;
    queue_built_up(lines);

    // The definitions are read once per run; a later reading reuses them.
    if (!second_entry || common_queues::keywords.keywords.empty())
        keyword_queue_built_up(common_queues::keywords, input_file_source);

    reader_family fam{input_file_source, common_queues::keywords, common_queues::collected_input,
                      parameters::input_filenamec};
    const keyword_pass_result pass = keyword_pass(fam, lines, parameters::secondentry_inputbuiltupl);
    keyword_pass_verdict(fam, lines, pass);
    // On a second entry these two flags are set during the keyword pass and lowered before the
    // value pass; secondentry_inputbuiltupl keeps its value.
    parameters::secondentry_specl = false;
    parameters::secondentry_keyl = false;
    value_pass(fam, lines, pass);
    check_presence(common_queues::collected_input, parameters::input_filenamec);
    check_required_keywords(fam);
}

} // namespace sq3
