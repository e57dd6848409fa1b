#pragma once

namespace host {

// The process's exit statuses.
inline constexpr int kExitSuccess = 0;
// The window could not be opened.
inline constexpr int kExitFailure = 1;
// A bad command line, or a script with a bad line or a command that failed.
inline constexpr int kExitBadInput = 2;
// A script's settle ran out of time.
inline constexpr int kExitNeverSettled = 3;
// SIGINT or SIGTERM ended the run: this plus the signal's number, as a shell reports a
// process that a signal ended.
inline constexpr int kExitSignalBase = 128;

}  // namespace host
