/*
 * Runs an Application through launch, memory warnings and termination, and through requests to
 * open addresses. A recording delegate and a replaced URL opener stand at its outer edges, so the
 * tests compare exactly what the application passed on and in which order. No browser or host is
 * needed.
 */
#include "platform/store/application.h"

#include <gtest/gtest.h>

#include <vector>

#include "build_settings.h"
#include "platform/base/log.h"

namespace store {
namespace {

class RecordingDelegate : public ApplicationDelegate {
 public:
  void applicationDidFinishLaunching(Application& application) override { record("launched", application); }
  void applicationDidReceiveMemoryWarning(Application& application) override { record("memory warning", application); }
  void applicationWillTerminate(Application& application) override { record("will terminate", application); }

  std::vector<std::string> calls;
  // Holds the application of the latest callback, which lets the test check that the delegate is
  // told who is calling.
  Application* from = nullptr;

 private:
  void record(const char* call, Application& application) {
    calls.emplace_back(call);
    from = &application;
  }
};

TEST(Application, SendsItsDelegateTheLifeOfTheRun) {
  Application application;
  application.receiveMemoryWarning();  // no delegate yet: nothing to tell
  RecordingDelegate delegate;
  application.setDelegate(&delegate);
  EXPECT_EQ(application.delegate(), &delegate);
  application.launch();
  // A second launch must not reach the delegate: the expected list has "launched" once, while both
  // memory warnings are passed on.
  application.launch();
  application.receiveMemoryWarning();
  application.receiveMemoryWarning();
  application.terminate();
  EXPECT_EQ(delegate.calls,
            (std::vector<std::string>{"launched", "memory warning", "memory warning", "will terminate"}));
  EXPECT_EQ(delegate.from, &application);
}

TEST(Application, TheDefaultDelegateCallbacksDoNothing) {
  Application application;
  // The base class can be instantiated and its callbacks have bodies, so a delegate may override
  // just those it needs.
  ApplicationDelegate delegate;
  application.setDelegate(&delegate);
  application.launch();
  application.receiveMemoryWarning();
  application.terminate();
}

TEST(Application, OpensOnlyWebAddresses) {
  // Accepted addresses have an http or https scheme in any letter case, followed by "//" and a
  // host. Spaces, line breaks and NUL bytes are refused, while the UTF-8 bytes of an accented
  // letter pass. The explicit length 26 keeps the part after the NUL: 20 characters, the NUL
  // itself and 5 more.
  const struct {
    std::string url;
    bool opened;
  } cases[] = {
      {"http://store.example/app/mindlark?id=100000000&mt=8", true},
      {"https://store.example/app", true},
      {"HTTP://STORE.EXAMPLE/APP", true},
      {"HttpS://store.example", true},
      {"http://store.example/caf\xc3\xa9", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://files.example/x", false},
      {"mailto:someone@example.com", false},
      {"", false},
      {"garbage", false},
      {"http", false},
      {"http://", false},
      {"http:store.example", false},
      {"http:///etc/passwd", false},
      {"httpx://store.example", false},
      {"xhttp://store.example", false},
      {" http://store.example", false},
      {"http://store.example/a b", false},
      {"http://store.example/\n; rm -rf ~", false},
      {std::string("http://store.example\0.evil", 26), false},
  };
  Application application;
  std::vector<std::string> opened;
  // The opener records instead of opening, and returns true so that openURL's result depends on
  // the address check alone.
  application.setUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  base::LogCapture log;
  std::vector<std::string> expected;
  for (const auto& test : cases) {
    EXPECT_EQ(application.openURL(test.url), test.opened) << test.url;
    if (test.opened) expected.push_back(test.url);
  }
  EXPECT_EQ(opened, expected);
  EXPECT_TRUE(log.contains("Refused to open an address that is not an http or https address."));
}

TEST(Application, ReportsAnOpenerThatFailed) {
  Application application;
  application.setUrlOpener([](const std::string&) { return false; });
  // The address itself is acceptable, so the false can come only from the opener.
  EXPECT_FALSE(application.openURL("https://store.example"));
}

TEST(Application, TheSharedObjectIsOneForTheProcess) {
  EXPECT_EQ(&Application::shared(), &Application::shared());
  EXPECT_EQ(applicationVersion(), build_settings::kVersion);
  EXPECT_FALSE(applicationVersion().empty());
}

}  // namespace
}  // namespace store
