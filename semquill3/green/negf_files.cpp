#include "green/negf_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <filesystem>

namespace sq3::negf_files {

std::ofstream replace_file(const std::string& name, std::string_view routine) {
    std::ofstream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error ", routine, ": Unable to create file: ", name});
        stop();
    }
    return f;
}

void create_empty(const std::string& name, std::string_view routine) {
    replace_file(name, routine);
}

std::ofstream append_file(const std::string& name, std::string_view routine) {
    const std::string path = directoryfileexist::native_path(name);
    std::error_code ec;
    std::ofstream f;
    if (std::filesystem::is_regular_file(path, ec)) f.open(path, std::ios::app);
    if (!f.is_open() || !f) {
        out::print({"Error ", routine, ": Unable to open file: ", name});
        stop();
    }
    return f;
}

std::ofstream append_or_create(const std::string& name, std::string_view routine) {
    std::ofstream f(directoryfileexist::native_path(name), std::ios::app);
    if (!f) {
        out::print({"Error ", routine, ": Unable to open file: ", name});
        stop();
    }
    return f;
}

void write_row(std::ofstream& f, std::span<const fortran_format::item> values, std::string_view format) {
    for (const std::string& record : fortran_format::render(format, values))
        f << record << '\n';
}

void write_row(std::ofstream& f, std::initializer_list<fortran_format::item> values) {
    write_row(f, std::span<const fortran_format::item>(values.begin(), values.size()));
}

} // namespace sq3::negf_files
