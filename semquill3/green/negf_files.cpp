#include "green/negf_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::negf_files {

namespace {
constexpr const char* row_format = "(3000(1X,E12.6))";
} // namespace

std::ofstream replace_file(const std::string& name) {
    std::ofstream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error scattered_green: Unable to create file: ", name});
        stop();
    }
    return f;
}

void create_empty(const std::string& name) {
    replace_file(name);
}

void write_row(std::ofstream& f, std::span<const fortran_format::item> values) {
    for (const std::string& record : fortran_format::render(row_format, values))
        f << record << '\n';
}

void write_row(std::ofstream& f, std::initializer_list<fortran_format::item> values) {
    write_row(f, std::span<const fortran_format::item>(values.begin(), values.size()));
}

} // namespace sq3::negf_files
