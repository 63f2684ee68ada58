// Parsing and validating a large input: 10,000 region groups, each with a few items, expressions, a list and
// a nested group, checked against a validator with bounds, choices and constraints. Prints the time of each
// stage (best of five runs).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/input_tree.hpp"

using semquill::InputTree;

namespace {

// An argument above 100,000 groups exceeds MAXITEMS. Any key that makeInput writes needs an entry
// here, and a change to one text has to be matched in the other.
const char* const validatorText = R"(
$maxRegions = 100000
region {
    TYPE = group  MINITEMS = 1  MAXITEMS = $maxRegions
    name     { TYPE = string }
    material { TYPE = choice  VAL = "GaAs AlGaAs InAs" }
    x        { TYPE = vector  DIM = 2 }
    doping   { TYPE = real  MIN = 0  OPT = yes }
    index    { TYPE = int  MIN = 0 }
    contact  { TYPE = group  OPT = yes  MAXITEMS = 1  voltage { TYPE = real } }
    ?COND_ONE { TARGETS = "doping" COND = "contact" }
}
)";

// The text depends only on the group count, so runs are comparable. Group 1 gets GaAs and x = [1 *
// $width, (1 + 1) * $width], which is 2.5 to 5; $width has to come before the groups that use it.
std::string makeInput(int groups) {
    std::string text = "$width = 2.5\n";
    text.reserve(static_cast<std::size_t>(groups) * 140);
    for (int i = 0; i < groups; ++i) {
        text += "region {\n";
        text += "    name = \"r" + std::to_string(i) + "\"  material = " + (i % 2 ? "GaAs" : "AlGaAs") + "\n";
        text += "    x = [" + std::to_string(i) + " * $width, (" + std::to_string(i) + " + 1) * $width]\n";
        text += "    index = " + std::to_string(i) + "  # running number\n";
        // Doping and contact appear together or not at all, as the ?COND_ONE entry ties them. With
        // 10,000 groups, 3334 have both.
        if (i % 3 == 0) text += "    doping = 1e18 * 2\n    contact { voltage = -0.5 }\n";
        text += "}\n";
    }
    return text;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv) {
    // The number of groups may be given as the argument (default 10,000).
    const int groups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const auto dir = std::filesystem::temp_directory_path() / ("semquill_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string validatorFile = (dir / "input.val").string();
    const std::string inputFile = (dir / "input.in").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is parsed.
    std::ofstream(validatorFile) << validatorText;
    const std::string input = makeInput(groups);
    std::ofstream(inputFile) << input;

    double best[4] = {1e30, 1e30, 1e30, 1e30};
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        InputTree validator;
        InputTree::parse(validator, validatorFile, true);
        validator.makeValidator();
        const auto t1 = std::chrono::steady_clock::now();
        // Held by pointer so that reset() can free the tree inside the timed span. The validator
        // lives until the end of the loop body, so freeing it is not counted.
        auto tree = std::make_unique<InputTree>();
        InputTree::parse(*tree, inputFile, false);
        const auto t2 = std::chrono::steady_clock::now();
        tree->validate(validator);
        const auto t3 = std::chrono::steady_clock::now();
        tree.reset();
        const auto t4 = std::chrono::steady_clock::now();
        // The last entry spans all stages and the freeing of the tree. Each minimum is taken on
        // its own and may come from a different run, so the stages need not add up to the total.
        const double times[4] = {seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), seconds(t0, t4)};
        for (int k = 0; k < 4; ++k)
            best[k] = std::min(best[k], times[k]);
    }
    std::filesystem::remove_all(dir);

    std::printf("semquill input: %d groups, %zu bytes\n", groups, input.size());
    std::printf("  validator parse + check : %8.3f ms\n", best[0] * 1e3);
    std::printf("  input parse             : %8.3f ms\n", best[1] * 1e3);
    std::printf("  validation              : %8.3f ms\n", best[2] * 1e3);
    std::printf("  total (with tree freed) : %8.3f ms\n", best[3] * 1e3);
    return 0;
}
