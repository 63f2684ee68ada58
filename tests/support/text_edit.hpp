// Edits of input texts that the tests of both programs make.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// The text with its first `from` replaced by `to`; a `from` not found fails
// the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

} // namespace test_support
