#include "common/memorymanagement.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <string>

namespace sq3::memorymanagement {

namespace {

int bytes_per_element(std::string_view elementtype) {
    const std::string_view type = fortran_text::trim(elementtype);
    if (type == "COMPLEX") return 16;
    if (type == "REAL") return 8;
    stop("Error GetRequiredMemory: Only 'REAL' or 'COMPLEX' are supported.");
}

} // namespace

void getrequiredmemory(std::int64_t arraysize, std::string_view elementtype, double& megabytes) {
    megabytes =
        static_cast<double>(bytes_per_element(elementtype)) * static_cast<double>(arraysize) / 1048576.0;
}

void printrequiredmemory(std::int64_t arraysize, std::string_view elementtype, std::string_view description) {
    if (arraysize < 0) {
        out::print({"Warning PrintRequiredMemory: ArraySize < 0"});
        out::print({"ArraySize = ", arraysize, ". It must be larger than zero."});
        out::print({"For values larger than 2,147,483,647, please use INTEGER(8)"});
    }
    double megabytes = 0.0;
    getrequiredmemory(arraysize, elementtype, megabytes);
    const int level = system_specific_module::debuglevel;
    const double threshold = level <= 0 ? 10.0 : (level <= 5 ? 5.0 : 1.0);
    if (!(megabytes > threshold)) return;
    const std::string_view type = fortran_text::trim(elementtype);
    const int bytes = bytes_per_element(elementtype);
    out::write("(A,A)", {" ", fortran_text::trim(description)});
    if (megabytes < 1000.0)
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A)", {" Memory needed [", type, "(8)]: ", bytes, " byte * ",
                                                   arraysize, " = ", megabytes, " MB (MiB)"});
    else
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A,F12.3,A)",
                   {" Memory needed [", type, "(8)]: ", bytes, " byte * ", arraysize, " = ", megabytes,
                    " MB (MiB) = ", megabytes / 1024.0, " GB (GiB)"});
}

} // namespace sq3::memorymanagement
