/*
 * Answers typed requests for database entries by sending each one, through a single template, to
 * input_parser::get_spec_data with the stepping position, the collected database input and the
 * database source filled in. The exported functions differ only in the type of the value they
 * deliver. They all pass the same position object, so requests for different types step through
 * one common place in the input. The collected input has to be filled by d_read_and_analyze_input
 * before the first request.
 */
#include "input_parser/d_get_spec_datab.hpp"

#include "common/run_state.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"

namespace sq3::d_common_nodes {

// Lives at namespace scope because it has to outlast the single call: stepping through repeated
// entries depends on what an earlier request left here.
input_parser::accessor_position position;

void reset() {
    position = {};
}

// Its constructor receives reset during static initialization, so nothing in this module has to be
// called by hand to get the position registered.
const run_state::registrar registered{reset};

} // namespace sq3::d_common_nodes

namespace sq3 {

namespace {

// T is deduced from the caller's value, so an accessor needs no explicit template argument. For
// the array accessors T is itself a pointer to a const vector, taken by reference: the call can
// redirect the caller's pointer, and the caller cannot change the list through it.
template <class T>
void database_family(std::string_view keyword, bool newl, std::string_view specifier, bool cont, T& value,
                     bool& present, int& line_number, bool& last) {
    input_parser::get_spec_data(d_common_nodes::position, d_common_queues::collected_input,
                                input_parser::database_source, keyword, newl, specifier, cont, value, present,
                                line_number, last);
}

} // namespace

void d_get_spec_datab_in(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         int& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_xs(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         float& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_xd(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         double& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_ca(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         std::string& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_lo(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                         bool& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_inar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<int>*& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_xsar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<float>*& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void d_get_spec_datab_xdar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                           const std::vector<double>*& value, bool& present, int& line_number, bool& last) {
    database_family(keyword, newl, specifier, cont, value, present, line_number, last);
}

} // namespace sq3
