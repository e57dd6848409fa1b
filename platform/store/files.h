#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/base/bytes.h"

namespace store {

// A name that stays inside the folder it is joined to: not empty, not "." or "..", no "/", no
// NUL byte (which the system would take as the end of the name). Dots inside a name, as in
// "promo..png", are plain.
bool isPlainFileName(std::string_view name);

// A name in double quotes for a log line, its quotes, backslashes and control characters
// (a NUL, a line break) escaped, so that the line shows every byte and stays one line.
std::string quotedName(std::string_view name);

// The bytes of a regular file; nothing when it is missing, not a regular file or unreadable,
// with the reason in error.
std::optional<base::Bytes> readFile(const std::filesystem::path& path, std::error_code& error);
std::optional<base::Bytes> readFile(const std::filesystem::path& path);
// As readFile, with a log line naming the path and the reason when the file cannot be read.
std::optional<base::Bytes> readFileOrLog(const std::filesystem::path& path);

// Writes a temporary file beside the target, flushes it to the disk and renames it over the
// target: readers see the old file whole or the new one whole, even after a power loss. The
// file gets the permissions of any new file under the process's umask (0644 under 022). It
// never waits for a sweep of leftovers, whatever process runs it. A failure is logged with the
// path and the reason.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Removes the temporary files that writes of writeFileAtomically into the folder left when
// the process was killed mid-write, each with a log line: only files of their name pattern, and
// none that a write still going on (in any process) holds. Safe from any thread; ends early
// once stop is requested.
void removeLeftoverTemporaries(const std::filesystem::path& folder, std::stop_token stop = {});

}  // namespace store
