// Runs semquill code that may stop the program and captures what it printed: a fatal stop throws
// semquill::ProgramExit, whose text and exit code the tests check in-process.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace test_support {

struct stop_result {
    bool stopped = false;
    int code = 0;
    std::string text; // what the stop printed
    std::string out;  // everything printed on standard output
};

template <class F> stop_result run_stopping(F&& f) {
    stop_result r;
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (const semquill::ProgramExit& e) {
        r.stopped = true;
        r.code = e.exitCode();
        r.text = e.text();
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// Runs semquill code that does not stop and returns what it printed, the output door flushed first.
template <class F> std::string printed(F&& f) {
    testing::internal::CaptureStdout();
    f();
    semquill::out::flush();
    return testing::internal::GetCapturedStdout();
}

} // namespace test_support
