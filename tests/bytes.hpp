// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#pragma once

#include <gtest/gtest.h>

#include <string>

// Shows bytes both escaped and in hex, so that a failure tells exactly which
// byte differs, line feeds and zero bytes included. Long runs are cut short.
inline std::string showBytes(std::string const& bytes)
{
    constexpr std::size_t shown = 64;
    constexpr unsigned char firstPrintable = 0x20;
    constexpr unsigned char lastPrintable = 0x7e;
    constexpr unsigned nibble = 4;
    constexpr unsigned nibbleMask = 0xf;
    char const* const digits = "0123456789abcdef";

    std::string text = "\"";
    std::string hex;
    for (char const raw : bytes.substr(0, shown)) {
        auto const byte = static_cast<unsigned char>(raw);
        std::string const code = {digits[byte >> nibble], digits[byte & nibbleMask]};
        if (byte == '\n') {
            text += "\\n";
        } else if (byte == '\r') {
            text += "\\r";
        } else if (byte < firstPrintable || byte > lastPrintable) {
            text += "\\x" + code;
        } else {
            text += static_cast<char>(byte);
        }
        hex += (hex.empty() ? "" : " ") + code;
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
    return testing::AssertionFailure()
        << "\n  expected " << showBytes(expected) << "\n  actual   " << showBytes(actual);
}
