// Runs code that must end in a fatal stop and returns what it printed ("" when it did not stop).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/fatal.hpp"

template <class F> std::string stopText(F&& body) {
    testing::internal::CaptureStdout();
    bool stopped = false;
    try {
        body();
    } catch (const semquill::ProgramExit& stop) {
        stopped = stop.exitCode() == semquill::FATAL_EXIT_CODE;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    return stopped ? printed : std::string();
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
