#include "CBR/kp/kp_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"

#include <fstream>

namespace sq3::cbr_kp::common_routines {

std::string getfilename(int lead, std::string_view directoryc, std::string_view labelc) {
    return std::string(fortran_text::trim(directoryc)) + std::string(fortran_text::trim(labelc)) + "_lead" +
           zero_padded_integer::int_to_char9(lead) + "_kp.dat";
}

void append_line(const std::string& filename, const std::string& line) {
    std::ofstream f(directoryfileexist::native_path(filename), std::ios::app);
    f << line << '\n';
    if (!f) stop("Error: cannot write the file '" + filename + "'.");
}

} // namespace sq3::cbr_kp::common_routines
