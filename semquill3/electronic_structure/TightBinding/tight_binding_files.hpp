// The line fields of the band-structure files of the built-in tight-binding
// models: an index field "(6X,I7)" and value fields "(1X,E14.6)", appended
// to a line buffer that the writer reuses; and the opening of a file in the
// output folder, replacing earlier contents.
#pragma once

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"

#include <fstream>
#include <string>
#include <string_view>

namespace sq3::tightbinding::files {

inline result_stream open_output(std::string_view routine, std::string_view folder, std::string_view name) {
    const std::string path = directoryfileexist::join_path(folder, name);
    result_stream f(directoryfileexist::native_path(path), std::ios::out | std::ios::trunc);
    if (!f) {
        out::print({"Error " + std::string(routine) + ": cannot open the file " + path});
        stop();
    }
    return f;
}

inline void index_field(std::string& line, int n) {
    line.assign(6, ' ');
    line += fortran_format::format_i(n, 7);
}

inline void value_field(std::string& line, double v) {
    line += ' ';
    line += fortran_format::format_e(v, 14, 6);
}

} // namespace sq3::tightbinding::files
