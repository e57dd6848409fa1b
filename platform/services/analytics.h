#pragma once

#include <string>
#include <string_view>

#include "platform/base/uncaught.h"

namespace services {

// The usage-analytics client. This build has no analytics service to report to, so what it
// would send is written to the log. Safe from any thread: an uncaught exception may be
// reported from whichever thread it escaped on.
class Analytics {
 public:
  Analytics() = delete;

  // Starts the process's session; a second start changes nothing. The key names the
  // application to the service and is not logged.
  static void startSession(std::string_view key);
  // Whether the session is reported when the application closes (endSession).
  static void setSessionReportsOnClose(bool reports);
  // At the application's close.
  static void endSession();
  static bool isSessionStarted();
  // The key the running session was started with; empty when none runs.
  static std::string sessionKey();

  static void logError(std::string_view name, std::string_view message, const base::UncaughtException& exception);
};

}  // namespace services
