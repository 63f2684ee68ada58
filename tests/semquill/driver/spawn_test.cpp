// Starting a child and waiting for it: exit codes, signals, failed starts and the arguments as passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/spawn.hpp"
#include "run_program.hpp"

using semquill::spawnWait;

namespace {

// The first word is the script; sh takes those after it as $0, $1 and so on.
int shell(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"sh", "-c"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must be complete before this loop and
    // outlive the call.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return spawnWait("/bin/sh", argv.data());
}

// A child ended by a signal gives 128 plus its number, so kill -9 gives 137, while exit 255 gives
// the same -1 as a failed start.
TEST(SpawnWait, ExitCodesComeBackUnchanged) {
    const struct {
        std::string script;
        int code;
    } cases[] = {
        {"exit 0", 0},           {"exit 3", 3},
        {"exit 255", -1}, // a child ending with exit(-1)
        {"kill -9 $$", 128 + 9}, {"kill -15 $$", 128 + 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell({c.script}), c.code) << c.script;
}

TEST(SpawnWait, NoStartGivesMinusOne) {
    std::string name = "nothing";
    char* argv[] = {name.data(), nullptr};
    EXPECT_EQ(spawnWait("/nonexistent/program", argv), -1);
    EXPECT_EQ(spawnWait("no-such-program-on-the-path", argv), -1);
    EXPECT_EQ(spawnWait("", argv), -1);
    // Here the program exists, and the empty first argument alone makes the start fail.
    std::string empty;
    char* emptyFirst[] = {empty.data(), nullptr};
    EXPECT_EQ(spawnWait("/bin/sh", emptyFirst), -1);
    // Found through the search path.
    std::string sh = "sh", c = "-c", script = "exit 4";
    char* viaPath[] = {sh.data(), c.data(), script.data(), nullptr};
    EXPECT_EQ(spawnWait("sh", viaPath), 4);
}

TEST(SpawnWait, ArgumentsArriveWithoutQuotes) {
    const auto dir = test_support::fresh_dir("spawn_arguments");
    const std::string file = (dir / "seen.txt").string();
    // The second "sh" becomes $0, so "$@" holds only the last two words; splitting at the space
    // would give a|b.in|c| instead.
    EXPECT_EQ(shell({"printf '%s|' \"$@\" > '" + file + "'", "sh", "a b.in", "c"}), 0);
    EXPECT_EQ(test_support::read_file(file), "a b.in|c|");
}

} // namespace
