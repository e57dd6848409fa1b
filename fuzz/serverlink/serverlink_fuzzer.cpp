// The base-URL request's reply, which may name a new content-server link, and the link that
// the shell then stores and uses. A launch on a day with no accepted reply asks for the link
// and the loopback server answers with the input; the next launch, online, builds the
// catalogue screen on the stored link, which asks for a catalogue there.
//
// The stored link is the one the reply names, worked out here from the reply by the rule
// such a reply follows, or the one before when it names none; the link in use is the stored
// one, in this launch and the next. Every request goes where its address names: to the
// harness's own servers, or to the host and port of the catalogue address built on the
// link, as libcurl reads it (which may differ from the text: it reads "063.0.0.1" as
// 51.0.0.1, as browsers do, and writes a "%" in a host name as "%25" to a proxy); a
// catalogue address that the network layer refuses (no http address) sends no request
// anywhere else. When the catalogue address is a plain http one, which libcurl writes as it
// stands, exactly one request starts with it, and goes where it names.

#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/MindlarkAppDelegate.h"
#include "fuzz/support/fail.h"
#include "fuzz/support/fuzz_app.h"
#include "platform/base/text.h"
#include "platform/net/url.h"
#include "platform/store/environment.h"
#include "platform/xml/XMLNode.h"
#include "tests/support/raw_server.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::FuzzApp;
using fuzzsupport::kMenuPath;
using testsupport::RawServer;

constexpr const char* kBaseUrlPath = "/stackwell/omnideck_baseurl.php";
constexpr int kCancel = 1;

RawServer& server() {
  static RawServer server;
  return server;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Percent escapes undone until none is left: libcurl escapes a "%" of a host name once more
// when it names the host to a proxy. No machine has such a name, but its request still goes
// where its address names.
std::string unescapedFully(std::string text) {
  for (int round = 0; round < 8 && text.find('%') != std::string::npos; ++round) {
    int length = 0;
    char* unescaped = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (unescaped == nullptr) break;
    std::string next(unescaped, static_cast<std::size_t>(length));
    curl_free(unescaped);
    if (next == text) break;
    text = std::move(next);
  }
  return text;
}

// "host:port", lower-case, as libcurl reads the address; nothing when it reads none.
std::optional<std::string> destinationOf(const std::string& address) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  char* port = nullptr;
  std::optional<std::string> destination;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(url.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    destination = base::toLowerAscii(unescapedFully(host)) + ":" + port;
  }
  curl_free(host);
  curl_free(port);
  return destination;
}

// Through the proxy, a request names its whole address, or "host:port" to open a tunnel.
std::optional<std::string> destinationOf(const RawServer::Request& request) {
  if (request.method == "CONNECT") return base::toLowerAscii(unescapedFully(request.target));
  return destinationOf(request.target);
}

std::string storedLink() { return store::userDefaults().text(KEY_SERVER).value_or(""); }

// The link a reply names, by the rule of the base-URL reply: a UTF-8 text that holds
// "<server", with that case, and whose server element, found as the XML kit finds a root,
// has a root child with an attribute; the value of its first attribute, whatever its name,
// is the link. Nothing for a reply that names none, which leaves the link as it was.
std::optional<std::string> linkNamedBy(const base::Bytes& reply) {
  const std::optional<std::string> text = base::decodeUtf8(reply);
  if (!text || text->find("<server") == std::string::npos) return std::nullopt;
  const xml::XMLNode root = xml::XMLNode::parseString(*text, "server").childNode("root");
  if (root.attributeCount() == 0) return std::nullopt;
  return root.attributeValue(0);
}

// The address as libcurl names it to a proxy: read as it reads it, without its user,
// password and fragment, and without the scheme's own port. Nothing when it reads none.
std::optional<std::string> asCurlWritesIt(const std::string& address) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  char* written = nullptr;
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_URL, &written, CURLU_NO_DEFAULT_PORT) != CURLUE_OK) {
    return std::nullopt;
  }
  std::string text(written);
  curl_free(written);
  return text;
}

// The start of the catalogue address on the link, when that address is a plain http one
// that the network layer sends and libcurl writes as it stands, so that its request can be
// recognised by its text.
std::optional<std::string> plainCatalogueAddress(const std::string& link) {
  const std::string address = link + kMenuPath;
  const std::optional<net::Url> url = net::Url::parse(address);
  if (!url || url->scheme() != "http" || !url->isHttp() || url->hostNeverResolves() ||
      asCurlWritesIt(address) != address) {
    return std::nullopt;
  }
  return address;
}

// Where the catalogue request on the link goes; nothing when the network layer refuses its
// address.
std::optional<std::string> catalogueDestination(const std::string& link) {
  const std::string address = net::percentEscapeAddress(link + kMenuPath);
  const std::optional<net::Url> url = net::Url::parse(address);
  if (!url || !url->isHttp() || url->hostNeverResolves()) return std::nullopt;
  return destinationOf(address);
}

void expectRequestsWhereTheyPoint(const std::vector<RawServer::Request>& requests, const std::string& link) {
  const std::optional<std::string> catalogue = catalogueDestination(link);
  std::set<std::string> named = {*destinationOf(std::string(testsupport::kRefusingOrigin))};
  if (catalogue) named.insert(*catalogue);
  for (const RawServer::Request& request : requests) {
    const std::optional<std::string> destination = destinationOf(request);
    if (!destination || !named.contains(*destination)) fail("every request goes where its address names");
  }
  const std::optional<std::string> plain = plainCatalogueAddress(link);
  if (!plain) return;
  const auto onTheLink = [&](const RawServer::Request& request) { return request.target.starts_with(*plain); };
  const auto sent = std::ranges::find_if(requests, onTheLink);
  if (sent == requests.end() || std::count_if(sent, requests.end(), onTheLink) != 1 ||
      destinationOf(*sent) != catalogue) {
    fail("the catalogue screen built on the stored link asks for a catalogue there, once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp& app = FuzzApp::shared(server().origin());
  app.resetRandom();
  app.restoreStore();
  const base::Bytes reply(data, data + size);
  server().setReplier([reply = std::string(base::viewOf(reply))](const RawServer::Request& request) {
    if (request.target.find(kBaseUrlPath) == std::string::npos) return RawServer::reply(404, "Not Found");
    return RawServer::reply(200, reply);
  });
  const std::string link = linkNamedBy(reply).value_or(storedLink());

  app.relaunch();
  if (storedLink() != link) fail("the stored link is the one the reply names, or the one before when it names none");
  if (app.delegate().getServerLink() != link) fail("the link in use is the stored one");
  server().takeRequests();

  app.setNetwork(net::NetworkMode::on);
  app.relaunch();
  app.setNetwork(net::NetworkMode::off);
  app.answerAlert(kCancel);
  app.settle();
  if (app.delegate().getServerLink() != link || storedLink() != link) {
    fail("the next launch uses the link that was stored");
  }
  expectRequestsWhereTheyPoint(server().takeRequests(), link);
  return 0;
}
