#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Shows bytes both escaped and in hex, so that a failure tells exactly which
// byte differs, line feeds and zero bytes included.
inline std::string showBytes(std::string const& bytes)
{
    constexpr std::size_t shown = 64;
    std::string text = "\"";
    std::string hex;
    for (unsigned char const c : bytes.substr(0, shown)) {
        char buf[8];
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            text += buf;
        } else {
            text += static_cast<char>(c);
        }
        std::snprintf(buf, sizeof buf, hex.empty() ? "%02x" : " %02x", c);
        hex += buf;
    }
    if (bytes.size() > shown) {
        text += "...";
        hex += " ...";
    }
    return text + "\" [" + std::to_string(bytes.size()) + " bytes: " + hex + "]";
}

inline testing::AssertionResult sameBytes(std::string const& expected, std::string const& actual)
{
    if (expected == actual) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "\n  expected " << showBytes(expected)
                                       << "\n  actual   " << showBytes(actual);
}
