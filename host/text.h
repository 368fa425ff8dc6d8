// Conversions between the UTF-8 of files and command lines and the UTF-16 texts that
// cross into the add-in.
#pragma once

#include <string>
#include <string_view>

std::string to_utf8(std::u16string_view text);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string from_utf8(std::string_view text);
