/*
 * Formats numbers as fixed-width text lines and puts the CBR output directory in front of file
 * names.
 */
#include "CBR/selfconsistent/dgfet_files.hpp"

#include "CBR/cbr_data.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"

namespace sq3::dgfet_files {

std::string e14_line(std::span<const double> values) {
    std::string s;
    s.reserve(15 * values.size());
    for (double v : values) {
        s += ' ';
        s += fortran_format::format_e(v, 14, 6);
    }
    return s;
}

std::string in_directory(const std::string& name) {
    // No separator is inserted, so the directory string must already end with one.
    return std::string(fortran_text::trim(control_cbr::cbr_directoryc)) + name;
}

} // namespace sq3::dgfet_files
