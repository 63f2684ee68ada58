/*
 * Reads the database file into a queue of numbered lines and turns these into the collected input
 * in two passes, one over the keywords and one over the values. The file name is settled first,
 * then the lines and the keyword definitions are loaded, since both passes work on them. The
 * results stay in the global queues after the call, while the line queue is local and ends with
 * it.
 */
#include "input_parser/d_read_and_analyze_input.hpp"

#include "common/charactermanipulation.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/input_file_reading.hpp"
#include "input_parser/keyword_definitions.hpp"
#include "input_parser/line_scan.hpp"
#include "input_parser/text_util.hpp"

#include <fstream>
#include <vector>

namespace sq3::d_parameters {

bool input_filename_presentl = false;
std::string input_filename_newc = "---";
std::string input_filenamec;

// These values repeat the initializers above, so a changed default has to be changed in both
// places.
void reset() {
    input_filename_presentl = false;
    input_filename_newc = "---";
    input_filenamec.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::d_parameters

namespace sq3::d_common_queues {

input_parser::keyword_queue keywords;
input_parser::input_key_queue collected_input;

void reset() {
    keywords = {};
    collected_input = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::d_common_queues

namespace sq3::input_parser {

// Resolves the file name before touching the file, because the name is also what the later passes
// and progress messages use.
void d_queue_built_up(queue_type& queue) {
    using system_specific_module::debuglevel;
    init_queue(queue);
    d_parameters::input_filenamec = getinputfilename(database_source, d_parameters::input_filename_presentl,
                                                     d_parameters::input_filename_newc);
    const std::string& name = d_parameters::input_filenamec;
    // Opening a temporary stream serves as the existence test, so a file that exists but cannot be
    // opened for reading is reported as missing too.
    if (!std::ifstream(directoryfileexist::native_path(rtrim(name)))) database_file_missing(rtrim(name));

    const int count = directoryfileexist::countlinesinfile(name);
    if (debuglevel > 4) out::print({"NumberOfLines = ", count});
    std::vector<std::string> lines(static_cast<size_t>(count));
    directoryfileexist::readfileandstorelines(name, lines);
    // An empty file gives a count of 0 and an empty vector, on which front() would be undefined.
    if (!lines.empty()) skip_byte_order_mark(lines.front());
    // Lines are kept whole here: the line scan stops on one whose text runs
    // past the database's line width instead of losing its tail.
    for (size_t i = 0; i < lines.size(); ++i) {
        charactermanipulation::replacetab(lines[i]);
        // The number pushed is the line's place in the file, counted from 1, so reports still
        // point to the right line after comments and empty lines have been dropped.
        push(queue, lines[i], static_cast<int>(i) + 1, "!");
    }
    if (debuglevel > 4) out::print({"Reading in database: done"});
}

} // namespace sq3::input_parser

namespace sq3 {

void d_read_and_analyze_input(std::string_view database_name, bool database_given) {
    using namespace input_parser;
    // Trailing blanks do not count towards the limit: a name of 987 characters passes and one of
    // 988 ends the run.
    if (database_given && rtrim(database_name).size() > d_parameters::filename_width) {
        out::print({"Error d_read_and_analyze_input: The name of the database may hold at most " +
                    std::to_string(d_parameters::filename_width) + " characters, but holds " +
                    std::to_string(rtrim(database_name).size()) + "."});
        stop();
    }
    d_parameters::input_filename_presentl = database_given;
    // Both values must be set before d_queue_built_up, which resolves the file name from them.
    d_parameters::input_filename_newc =
        database_given ? std::string(trim(database_name)) : std::string("---");

    queue_type lines;
    d_queue_built_up(lines);

    keyword_queue_built_up(d_common_queues::keywords, database_source);

    reader_family fam{database_source, d_common_queues::keywords, d_common_queues::collected_input,
                      d_parameters::input_filenamec};
    // The database is read once per run: its store starts empty at the
    // first keyword and is never started afresh.
    bool start_afresh = false;
    const keyword_pass_result pass = keyword_pass(fam, lines, start_afresh);
    // The verdict on the keywords comes before the value pass, which takes the result of the
    // keyword pass as its input.
    keyword_pass_verdict(fam, lines, pass);

    const std::string name(trim(d_parameters::input_filenamec));
    out::print({name + ": Build up input queue for all database entries."});
    value_pass(fam, lines, pass);
    out::print({name + ": Build up input queue for all database entries. (finished)"});

    // Both checks look at the finished store, so they can only follow the value pass.
    check_presence(d_common_queues::collected_input, d_parameters::input_filenamec);
    check_required_keywords(fam);
}

} // namespace sq3
