#include "input_parser/parameters.hpp"

namespace sq3::parameters {

std::string input_filename_newc = "---";
bool input_filename_presentl = false;
std::string input_filenamec;
bool secondentry_specl = false;
bool secondentry_keyl = false;
bool secondentry_inputbuiltupl = false;

} // namespace sq3::parameters

namespace sq3::common_queues {

input_parser::keyword_queue keywords;
input_parser::input_key_queue collected_input;

} // namespace sq3::common_queues
