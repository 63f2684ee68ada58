/*
 * Opens the text files that results go to and writes table rows into them, ending the run with a
 * message when a file does not open. Two of the openers share one helper and differ in mode and
 * wording; the appending one checks for the file itself. The caller owns the returned stream and
 * passes it to write_row.
 */
#include "green/negf_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"

#include <filesystem>

namespace sq3::negf_files {

namespace {

// The file opened in `mode`, or a stop naming the routine, what failed and the file.
result_stream open_or_stop(const std::string& name, std::ios::openmode mode, std::string_view failed,
                           std::string_view routine) {
    result_stream f(directoryfileexist::native_path(name), mode);
    if (!f) {
        out::print({"Error ", routine, failed, name});
        stop();
    }
    return f;
}

} // namespace

result_stream replace_file(const std::string& name, std::string_view routine) {
    return open_or_stop(name, std::ios::trunc, ": Unable to create file: ", routine);
}

void create_empty(const std::string& name, std::string_view routine) {
    replace_file(name, routine);
}

result_stream append_file(const std::string& name, std::string_view routine) {
    const std::string path = directoryfileexist::native_path(name);
    std::error_code ec;
    result_stream f;
    // Append mode alone would create a missing file, so existence is tested first. With the
    // error_code a failed lookup counts as false instead of throwing, which leaves f closed for
    // the check below.
    if (std::filesystem::is_regular_file(path, ec)) f.open(path, std::ios::app);
    if (!f.is_open() || !f) {
        out::print({"Error ", routine, ": Unable to open file: ", name});
        stop();
    }
    return f;
}

result_stream append_or_create(const std::string& name, std::string_view routine) {
    return open_or_stop(name, std::ios::app, ": Unable to open file: ", routine);
}

void write_row(result_stream& f, std::span<const fortran_format::item> values, std::string_view format) {
    // One call can give several lines, since each rendered record gets its own newline.
    for (const std::string& record : fortran_format::render(format, values))
        f << record << '\n';
}

void write_row(result_stream& f, std::initializer_list<fortran_format::item> values) {
    write_row(f, std::span<const fortran_format::item>(values.begin(), values.size()));
}

} // namespace sq3::negf_files
