#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace store {

class Application;

// The application's callbacks from the application object; all optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching(Application& /*application*/) {}
  virtual void applicationDidReceiveMemoryWarning(Application& /*application*/) {}
  virtual void applicationWillTerminate(Application& /*application*/) {}
};

// Hands an address to whatever shows it; true when it was handed over.
using UrlOpener = std::function<bool(const std::string& url)>;

// The application object: the host drives its life through it, and the application reaches
// its delegate and opens addresses through it. Main thread only.
class Application {
 public:
  // The process's application object.
  static Application& shared();

  // Held without ownership: the delegate must outlive its place here.
  void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
  ApplicationDelegate* delegate() const { return delegate_; }

  // Sends did-finish-launching; only the first call of a run does.
  void launch();
  void receiveMemoryWarning();
  void terminate();

  // Opens only http and https addresses (in any letter case); anything else is refused
  // with a log line. Returns whether the address was handed to the opener and it took it.
  bool openURL(std::string_view url);

  // The system opener runs xdg-open with the address as its one argument, through no shell.
  // Tests and the headless driver put their own in place; an empty one restores the system's.
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

 private:
  ApplicationDelegate* delegate_ = nullptr;
  UrlOpener opener_;
  bool launched_ = false;
};

// The application's version, as the build gives it.
std::string_view applicationVersion();

}  // namespace store
