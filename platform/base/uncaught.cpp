/*
 * Keeps one mutex-guarded handler for the process and a terminate hook that describes the escaping
 * exception, hands it to the handler and aborts. The hook is installed whenever a handler is set,
 * so before the first call the runtime's own termination applies.
 */
#include "platform/base/uncaught.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace base {

namespace {

std::mutex& slotMutex() {
  static std::mutex mutex;
  return mutex;
}

UncaughtExceptionHandler& slot() {
  static UncaughtExceptionHandler handler;
  return handler;
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

[[noreturn]] void onTerminate() {
  if (std::current_exception()) {
    const UncaughtException exception = describeCurrentException();
    // The getter returns a copy and has released the lock by now, so a handler that reads or sets
    // the slot does not deadlock.
    if (UncaughtExceptionHandler handler = uncaughtExceptionHandler()) handler(exception);
  }
  std::abort();
}

}  // namespace

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
  std::lock_guard lock(slotMutex());
  slot() = std::move(handler);
  std::set_terminate(onTerminate);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
  std::lock_guard lock(slotMutex());
  return slot();
}

UncaughtException describeCurrentException() {
  UncaughtException described;
  if (!std::current_exception()) return described;
  std::type_info* type = abi::__cxa_current_exception_type();
  described.name = type ? demangle(type->name()) : "unknown";
  // Rethrowing is how what() is reached; a thrown int, for example, keeps an empty reason.
  try {
    throw;
  } catch (const std::exception& exception) {
    described.reason = exception.what();
  } catch (...) {
  }
  return described;
}

}  // namespace base
