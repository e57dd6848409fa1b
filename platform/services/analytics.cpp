/*
 * Keeps one process-wide session behind a mutex and writes its events to the log. A start counts
 * only while no session runs and an end only while one does, so a new session can follow
 * endSession(). logError() touches no session state and works with or without one.
 */
#include "platform/services/analytics.h"

#include <mutex>
#include <string>

#include "platform/base/log.h"

namespace services {

namespace {

struct Session {
  std::mutex mutex;
  bool started = false;
  std::string key;
  bool reportsOnClose = false;
};

Session& session() {
  static Session instance;
  return instance;
}

}  // namespace

void Analytics::startSession(std::string_view key) {
  Session& state = session();
  std::lock_guard lock(state.mutex);
  // A start during a running session keeps the first key, even when the new one differs.
  if (state.started) return;
  state.started = true;
  state.key = key;
  base::log(key.empty() ? "Analytics: session started without a key." : "Analytics: session started.");
}

void Analytics::setSessionReportsOnClose(bool reports) {
  Session& state = session();
  std::lock_guard lock(state.mutex);
  state.reportsOnClose = reports;
}

void Analytics::endSession() {
  Session& state = session();
  std::lock_guard lock(state.mutex);
  if (!state.started) return;
  // reportsOnClose is left alone, so the choice carries over to the next session.
  state.started = false;
  state.key.clear();
  if (state.reportsOnClose) base::log("Analytics: session reported.");
}

bool Analytics::isSessionStarted() {
  Session& state = session();
  std::lock_guard lock(state.mutex);
  return state.started;
}

std::string Analytics::sessionKey() {
  Session& state = session();
  std::lock_guard lock(state.mutex);
  return state.key;
}

void Analytics::logError(std::string_view name, std::string_view message, const base::UncaughtException& exception) {
  // Name A, message b and exception C with reason d give: Analytics: error "A": b (C: d). With an
  // empty reason the line ends in (C).
  std::string line = "Analytics: error \"" + std::string(name) + "\": " + std::string(message) + " (" + exception.name;
  if (!exception.reason.empty()) line += ": " + exception.reason;
  line += ")";
  base::log(line);
}

}  // namespace services
