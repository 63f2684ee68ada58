// The row of one shipped example in "ExampleHeaders.NamesEveryWarningKind": the kinds of warning and Error
// lines of the example's run (its logs in the run folder of its example test, parse.log and run.log) against
// the kinds that the "Warnings:" note of its header names (support/warning_kinds.hpp). Fails, naming them,
// when the run prints a kind that the note does not name, or the note names a kind that the run does not
// print (unless the note says the kind is printed on some processors only).
//
// Usage: check_warning_kinds INPUT RUN_FOLDER
#include "warning_kinds.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wk = test_support::warning_kinds;

namespace {

bool read(const std::filesystem::path& p, std::string& text) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: check_warning_kinds INPUT RUN_FOLDER\n";
        return 2;
    }
    const std::filesystem::path input = argv[1], folder = argv[2];
    std::string header, log;
    if (!read(input, header)) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    bool logs = false;
    for (const char* name : {"parse.log", "run.log"}) {
        std::string text;
        if (read(folder / name, text)) {
            log += text + "\n";
            logs = true;
        }
    }
    if (!logs) {
        std::cerr << folder << ": no run.log (the example's own test makes it)\n";
        return 1;
    }
    const std::vector<std::string> phrases = wk::named_kinds(header);
    const std::vector<bool> some = wk::kinds_on_some_processors(header);
    std::map<std::string, int> unnamed;
    std::vector<int> used(phrases.size(), 0);
    for (const std::string& line : wk::warning_lines(log)) {
        bool named = false;
        for (std::size_t k = 0; k < phrases.size(); ++k)
            if (wk::names(phrases[k], line)) {
                ++used[k];
                named = true;
            }
        if (!named) ++unnamed[line];
    }
    int faults = 0;
    for (const auto& [line, count] : unnamed) {
        if (faults++ == 0)
            std::cout << input.string()
                      << ": the run prints kinds of warning that the header's \"Warnings:\" "
                      << "note does not name:\n";
        std::cout << "  " << count << " x \"" << line << "\"\n";
    }
    bool stale = false;
    for (std::size_t k = 0; k < phrases.size(); ++k)
        if (used[k] == 0 && !(k < some.size() && some[k])) {
            if (!stale)
                std::cout << input.string() << ": the header's \"Warnings:\" note names kinds that the run "
                          << "does not print:\n";
            stale = true;
            std::cout << "  \"" << phrases[k] << "\"\n";
            ++faults;
        }
    if (faults > 0) return 1;
    std::cout << input.string() << ": " << phrases.size() << " kinds named, every warning line of the run "
              << "of one of them\n";
    return 0;
}
