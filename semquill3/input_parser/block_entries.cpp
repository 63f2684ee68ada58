#include "input_parser/block_entries.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "input_parser/get_spec_data.hpp"

namespace sq3::block_entries {

namespace {

// Width of the keyword and specifier texts of the readers.
constexpr std::size_t name_width = 89;

std::string name_text(std::string_view name, bool padded) {
    std::string s(name);
    if (padded && s.size() < name_width) s.resize(name_width, ' ');
    return s;
}

template <class T> void values_of(std::string_view label, const std::vector<T>& values) {
    std::vector<fortran_format::item> items;
    items.reserve(values.size() + 1);
    items.emplace_back(label);
    for (const T& v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

} // namespace

bool entries::next() {
    if (started_ && last_) return false;
    moving_ = true;
    return true;
}

template <class T, class F> bool entries::fetch(std::string_view specifier, T& value, F accessor) {
    bool newl = false;
    bool cont = false;
    if (moving_) {
        newl = !started_;
        cont = started_;
        started_ = true;
        moving_ = false;
    }
    bool present = false;
    bool last = false;
    int line = line_;
    accessor(keyword_, newl, specifier, cont, value, present, line, last);
    if (present) line_ = line;
    last_ = last;
    specifier_ = std::string(specifier);
    return present;
}

bool entries::get(std::string_view specifier, int& value) {
    return fetch(specifier, value, get_spec_data_in);
}
bool entries::get(std::string_view specifier, double& value) {
    return fetch(specifier, value, get_spec_data_xd);
}
bool entries::get(std::string_view specifier, std::string& value) {
    return fetch(specifier, value, get_spec_data_ca);
}
bool entries::get(std::string_view specifier, const std::vector<int>*& value) {
    return fetch(specifier, value, get_spec_data_inar);
}
bool entries::get(std::string_view specifier, const std::vector<double>*& value) {
    return fetch(specifier, value, get_spec_data_xdar);
}

std::optional<bool> yes_no(std::string_view value) {
    if (value == "yes" || value == "Yes" || value == "YES") return true;
    if (value == "no" || value == "No" || value == "NO") return false;
    return std::nullopt;
}

void place_lines(const entries& e, const place_labels& labels) {
    out::print({labels.line, e.line()});
    out::print({labels.keyword, name_text(e.keyword(), labels.padded)});
    out::print({labels.specifier, name_text(e.specifier(), labels.padded)});
}

void values_line(std::string_view label, const std::vector<int>& values) {
    values_of(label, values);
}
void values_line(std::string_view label, const std::vector<double>& values) {
    values_of(label, values);
}

} // namespace sq3::block_entries
