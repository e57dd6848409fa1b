/*
 * Starts the two analytics services a configuration can name. The session service starts on the
 * calling thread and then gets uncaught exceptions as logged errors, while the application-open
 * report runs on its own thread, works on copies and does not touch the engine. One flag per
 * service blocks a second start until resetState clears it.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "KestrinAdLibrary/Advertisements.h"
#include "platform/base/uncaught.h"
#include "platform/net/fetch.h"
#include "platform/runloop/run_loop.h"
#include "platform/services/analytics.h"
#include "platform/store/device_identity.h"
#include "platform/store/environment.h"

namespace {

constexpr std::string_view kReportMarker = "admob_app_open";
constexpr std::string_view kReportPath = "/f0";

void Flurry_uncaughtExceptionHandler(const base::UncaughtException& exception) {
  services::Analytics::logError("Uncaught", "Crash!", exception);
}

// The key comes from the ad server: escaped, it stays one query value whatever it holds.
std::string escapedQueryValue(std::string_view value) {
  // Works on unsigned bytes: '&' (0x26) becomes %26, and the UTF-8 pair C3 A9 becomes %C3%A9. The
  // buffer holds the percent sign, two digits and the terminating zero.
  std::string escaped;
  for (unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    }
  }
  return escaped;
}

// On a thread of its own: tells the report host once per installation that the application
// was started, and leaves the marker once a report was delivered.
void reportAppOpenToAdMob(const std::string& key, bool appStoreForm) {
  const store::DocumentsFolder& documents = store::documents();
  if (documents.exists(kReportMarker)) return;
  net::Request request;
  request.url = store::settings().reportHost() + std::string(kReportPath) +
                "?isu=" + store::deviceIdentity(store::userDefaults()) + (appStoreForm ? "&app_id=" : "&site_id=") +
                escapedQueryValue(key);
  const net::FetchResult result = net::fetch(request);
  // An error, a status other than 200 or an empty body leaves no marker, so a later start reports
  // again.
  if (!result.error && result.status == 200 && !result.body.empty()) documents.createEmpty(kReportMarker);
}

}  // namespace

void Advertisements::initFlurryAnalytic(const std::string& key) {
  if (flurryAnalyticEnabled_) return;
  services::Analytics::setSessionReportsOnClose(true);
  services::Analytics::startSession(key);
  flurryAnalyticEnabled_ = true;
  base::setUncaughtExceptionHandler(Flurry_uncaughtExceptionHandler);
}

void Advertisements::initAdmobAnalytic(const std::string& key) {
  if (admobAnalyticEnabled_) return;
  admobAnalyticKey_ = key;
  // The key and the form are copied here, so admobAnalyticAppStore_ must be set before this call.
  runloop::RunLoop::main().startThread(
      [key, appStoreForm = admobAnalyticAppStore_] { reportAppOpenToAdMob(key, appStoreForm); });
  admobAnalyticEnabled_ = true;
}
