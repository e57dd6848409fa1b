#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace base {

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated
// sequences make the whole text invalid.
bool isValidUtf8(std::string_view text);
std::optional<std::string> decodeUtf8(const Bytes& bytes);

bool isAsciiSpace(char c);
std::string_view trim(std::string_view text);
std::string toLowerAscii(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Equal for texts that equalsIgnoringCase finds equal: for hash tables keyed so.
std::size_t hashIgnoringCase(std::string_view text);
bool contains(std::string_view text, std::string_view part);

}  // namespace base
