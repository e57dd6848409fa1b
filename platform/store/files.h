#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/bytes.h"

namespace store {

// A name that stays inside the folder it is joined to: not empty, not "." or "..", no "/", no
// NUL byte (which the system would take as the end of the name). Dots inside a name, as in
// "promo..png", are plain.
bool isPlainFileName(std::string_view name);

// The bytes of a regular file; nothing when it is missing, not a regular file or unreadable.
std::optional<base::Bytes> readFile(const std::filesystem::path& path);

// Writes a temporary file beside the target, flushes it to the disk and renames it over the
// target: readers see the old file whole or the new one whole, even after a power loss.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace store
