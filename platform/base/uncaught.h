#pragma once

#include <functional>
#include <string>

namespace base {

struct UncaughtException {
  std::string name;    // the exception's type
  std::string reason;  // its what(), or empty
};

using UncaughtExceptionHandler = std::function<void(const UncaughtException&)>;

// The one process-wide slot: setting a handler replaces the one before. When an exception
// escapes, the handler in the slot is called once and the process then ends as usual (abort).
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler uncaughtExceptionHandler();

// Describes the exception being handled; for the terminate hook and its tests.
UncaughtException describeCurrentException();

}  // namespace base
