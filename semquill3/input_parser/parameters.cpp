/*
 * Defines the shared state of the input reader and registers one reset function per namespace with
 * the run state.
 */
#include "input_parser/parameters.hpp"

#include "common/run_state.hpp"

namespace sq3::parameters {

std::string input_filename_newc = "---";
bool input_filename_presentl = false;
std::string input_filenamec;
bool secondentry_specl = false;
bool secondentry_keyl = false;
bool secondentry_inputbuiltupl = false;

// These values repeat the initialisers above; change both together, or a reset no longer restores
// the starting state.
void reset() {
    input_filename_newc = "---";
    input_filename_presentl = false;
    input_filenamec.clear();
    secondentry_specl = false;
    secondentry_keyl = false;
    secondentry_inputbuiltupl = false;
}

const run_state::registrar registered{reset};

} // namespace sq3::parameters

namespace sq3::common_queues {

input_parser::keyword_queue keywords;
input_parser::input_key_queue collected_input;

// Assigning fresh queues discards all stored definitions and input.
void reset() {
    keywords = {};
    collected_input = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::common_queues
