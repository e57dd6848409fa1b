// The base-URL request's reply, which may name a new content-server link, and the link that
// the shell then stores and uses. A launch on a day with no accepted reply asks for the link
// and the loopback server answers with the input; the next launch, online, builds the
// catalogue screen on the stored link, which asks for a catalogue there.
//
// The link in use is the stored one, in this launch and the next. Every request goes where
// its address names: to the harness's own servers, or to the host and port that the
// catalogue address built on the link names, as the network layer reads it; a link that names
// no http address sends no request anywhere else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "Classes/UIViewMenu.h"
#include "Classes/Utility.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "fuzz/support/loopback_server.h"
#include "platform/base/text.h"
#include "platform/base/wall_clock.h"
#include "platform/net/url.h"
#include "platform/store/environment.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::FuzzApp;
using fuzzsupport::LoopbackServer;

constexpr const char* kBaseUrlPath = "/stackwell/omnideck_baseurl.php";
constexpr int kCancel = 1;

LoopbackServer& server() {
  static LoopbackServer server;
  return server;
}

// "host:port", lower-case, of an address the layer fetches; nothing for any other.
std::optional<std::string> hostAndPort(const std::string& address) {
  const std::optional<net::Url> url = net::Url::parse(address);
  if (!url || !url->isHttp()) return std::nullopt;
  return base::toLowerAscii(url->host()) + ":" + std::to_string(url->effectivePort().value_or(0));
}

// Through the proxy, a request names its whole address, or "host:port" to open a tunnel.
std::optional<std::string> destinationOf(const LoopbackServer::Request& request) {
  if (request.method == "CONNECT") return base::toLowerAscii(request.target);
  return hostAndPort(request.target);
}

std::string storedLink() { return store::userDefaults().text(KEY_SERVER).value_or(""); }

// The catalogue request's address, as the screen built on the link sends it.
std::optional<std::string> catalogueDestination(const UIViewMenu& screen) {
  return hostAndPort(Utility::timeStampedAddress(screen.linkMenu(), "", base::wallSecondsSince1970()));
}

void expectRequestsWhereTheyPoint(const std::vector<LoopbackServer::Request>& requests,
                                  const std::optional<std::string>& catalogue) {
  std::set<std::string> named = {*hostAndPort(testsupport::kRefusingOrigin)};
  if (catalogue) named.insert(*catalogue);
  for (const LoopbackServer::Request& request : requests) {
    const std::optional<std::string> destination = destinationOf(request);
    if (!destination || !named.contains(*destination)) fail("every request goes where its address names");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared(server().origin());
  app.resetRandom();
  app.restoreStore();
  server().setReplier([reply = std::string(reinterpret_cast<const char*>(data), size)](
                          const LoopbackServer::Request& request) {
    if (request.target.find(kBaseUrlPath) == std::string::npos) return LoopbackServer::reply(404, "Not Found");
    return LoopbackServer::reply(200, reply);
  });

  app.relaunch();
  const std::string link = app.delegate().getServerLink();
  if (storedLink() != link) fail("the link in use is the stored one");
  server().takeRequests();

  app.setNetwork(net::NetworkMode::on);
  app.relaunch();
  app.setNetwork(net::NetworkMode::off);
  app.answerAlert(kCancel);
  app.settle();
  if (app.delegate().getServerLink() != link || storedLink() != link) {
    fail("the next launch uses the link that was stored");
  }
  const UIViewMenu* screen = app.delegate().viewMenu();
  expectRequestsWhereTheyPoint(server().takeRequests(), screen ? catalogueDestination(*screen) : std::nullopt);
  return 0;
}
