// The way main ends: the code of a planned or fatal stop (with the notes of the scopes it stops in), and a
// message with code -1 for an exception that no part of the program caught.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "driver/fatal.hpp"

using semquill::runGuarded;

namespace {

int endsWithThree(int, char**) {
    return 3;
}
int stopsWithUsageCode(int, char**) {
    semquill::endProgram(0);
}
int stopsFatally(int, char**) {
    semquill::fatalError("ERROR: Vector with norm zero (GlobalIn::doPrepare)");
}
int runsOutOfMemory(int, char**) {
    throw std::bad_alloc();
}
int failsInTheLibrary(int, char**) {
    throw std::out_of_range("basic_string::substr");
}
int throwsSomethingElse(int, char**) {
    throw 42;
}
// A stop inside two notes, one of them empty, and one after the inner note's scope ended.
int stopsInsideNotes(int, char**) {
    const semquill::StopNote outer("The field of line 15 is 1e+50 T.");
    { const semquill::StopNote inner("The region is 'bulk'."); }
    const semquill::StopNote empty("");
    const semquill::StopNote inner("The solve asks for 8 states.");
    semquill::fatalError("arpack_ch_inv: ERROR in znaupd, info = 3");
}

} // namespace

TEST(Fatal, MainEndsWithTheCodeOfEveryWayOut) {
    const struct {
        int (*body)(int, char**);
        int code;
        const char* printed;
    } cases[] = {
        {endsWithThree, 3, ""},
        {stopsWithUsageCode, 0, ""},
        {stopsFatally, -1, "ERROR: Vector with norm zero (GlobalIn::doPrepare)\n"},
        {runsOutOfMemory, -1, "\nERROR: Memory allocation failure!\n"},
        {failsInTheLibrary, -1, "\nERROR: basic_string::substr (main)!\n"},
        {throwsSomethingElse, -1, "\nERROR: Unknown exception (main)!\n"},
        {stopsInsideNotes, -1,
         "arpack_ch_inv: ERROR in znaupd, info = 3\nThe field of line 15 is 1e+50 T.\nThe solve asks for 8 "
         "states.\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const int code = runGuarded(c.body, 0, nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code) << c.printed;
        EXPECT_EQ(out, c.printed);
    }
}
