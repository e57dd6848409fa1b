/*
 * Passes the host's life-cycle calls on to a delegate and opens web addresses. openURL() checks
 * the address first, then gives it to the installed opener or, when there is none, to xdg-open in
 * a child process. The life-cycle calls do nothing to the delegate when none is set.
 */
#include "platform/store/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "build_settings.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

extern char** environ;

namespace store {

namespace {

// An address of the web: "http://" or "https://" and a host, with no blank or control
// character anywhere (a real address has them escaped).
bool isWebAddress(std::string_view url) {
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // the cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
  const std::size_t schemeEnd = url.find("://");
  if (!clean || schemeEnd == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, schemeEnd);
  const std::string_view rest = url.substr(schemeEnd + 3);
  const bool webScheme = base::equalsIgnoringCase(scheme, "http") || base::equalsIgnoringCase(scheme, "https");
  return webScheme && !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

bool openWithSystem(const std::string& url) {
  // Local, writable copies, because argv takes pointers to non-const characters.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number itself, which is why strerror() gets result and not
  // errno. Success means only that the child was started; its exit status does not reach the
  // caller.
  const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (result != 0) {
    base::log(std::string("Could not start xdg-open: ") + std::strerror(result));
    return false;
  }
  // Reaped aside, so that the main thread never waits on the browser's start.
  std::thread([child] {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; a child never waited for would remain as
    // a zombie. The thread captures just the process id, by value, and so can outlive this call.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

Application& Application::shared() {
  static Application application;
  return application;
}

void Application::launch() {
  if (launched_) return;
  // Set before the callback, so a launch() made from inside it returns at once. The call counts
  // even without a delegate, so the delegate has to be set first.
  launched_ = true;
  if (delegate_) delegate_->applicationDidFinishLaunching(*this);
}

void Application::receiveMemoryWarning() {
  if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
}

void Application::terminate() {
  if (delegate_) delegate_->applicationWillTerminate(*this);
}

bool Application::openURL(std::string_view url) {
  if (!isWebAddress(url)) {
    base::log("Refused to open an address that is not an http or https address.");
    return false;
  }
  const std::string address(url);
  return opener_ ? opener_(address) : openWithSystem(address);
}

std::string_view applicationVersion() { return build_settings::kVersion; }

}  // namespace store
