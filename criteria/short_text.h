// The 255-character working texts of the condition builder: UTF-8 text cut to its first 255
// characters, never in the middle of a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters a short text holds at most.
constexpr size_t ShortTextMax = 255;

// The first MaxChars characters (UTF-8 code points) of Text; Text itself when it is shorter.
std::string Utf8Prefix(std::string_view Text, size_t MaxChars = ShortTextMax);
