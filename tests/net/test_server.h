#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/net/exchange.h"
#include "tests/support/compression.h"

namespace net::testing {

// A new private key and a certificate for 127.0.0.1 that it signs itself.
class TestCertificate {
 public:
  TestCertificate() {
    if (!key_ || !certificate_) throw std::runtime_error("cannot make a key and a certificate");
    X509* certificate = certificate_.get();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 60 * 60);
    X509_set_pubkey(certificate, key_.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    addExtension(NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(NID_basic_constraints, "critical,CA:TRUE");
    if (X509_sign(certificate, key_.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");
  }

  X509* certificate() const { return certificate_.get(); }
  EVP_PKEY* key() const { return key_.get(); }
  std::string pem() const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(bio.get(), certificate_.get());
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
  }

 private:
  void addExtension(int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate_.get(), certificate_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(certificate_.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{EVP_EC_gen("P-256"), &EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> certificate_{X509_new(), &X509_free};
};

// Over tls the network layer trusts the server's certificate while the server lives; over
// untrustedTls it does not.
enum class Transport { plain, tls, untrustedTls };

// An HTTP server on 127.0.0.1 on a free port, serving the routes the tests need:
//   /text?body=B&status=S   the body B (default "hello") with status S (default 200); as
//                           text, compressed in whatever encoding the request accepts
//   /empty                  200 with no body
//   /chunks                 three chunks without a length
//   /bytes?n=N[&chunked]    N bytes, with a length unless chunked
//   /trickle?n=N&ms=M       N bytes without a length, one every M milliseconds
//   /encoded?as=E&n=N       N bytes compressed as E (gzip or deflate), whatever the request
//                           accepts
//   /header?name=H          the value of the request's header H
//   /redirect?to=URL[&n=N]  302 to URL, with a body of N bytes (default none)
//   /loop                   302 to itself
//   /held[?ms=M]            the headers and a first chunk, the rest once release() is called
//                           or after M milliseconds (default 20 s), whichever comes first
//   /wait?ms=M              the reply after M milliseconds or release(), whichever comes first
//   /echo                   the method, the content type, the header X-Probe and the body
class TestServer {
 public:
  explicit TestServer(Transport transport = Transport::plain) : server_(makeServer(transport)) {
    // One request per connection, so that stopping never waits for an idle kept-alive one.
    server_->set_keep_alive_max_count(1);
    // Without it the server's separate writes of headers and body wait for delayed
    // acknowledgements, tens of milliseconds a reply.
    server_->set_tcp_nodelay(true);
    addRoutes();
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    trusted_ = transport == Transport::tls;
    if (trusted_) net::detail::trustCertificatesForTests(certificate_->pem());
  }
  ~TestServer() {
    stop();
    if (trusted_) net::detail::stopTrustingCertificatesForTests(certificate_->pem());
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void stop() {
    release();
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string url(const std::string& target) const {
    return std::string(certificate_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + target;
  }

  // Lets every held and waiting reply go on.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    releasedChanged_.notify_all();
  }

  // The target (path and query) of the last request, as received.
  std::string lastTarget() const {
    std::lock_guard lock(mutex_);
    return lastTarget_;
  }

 private:
  void waitForRelease(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    releasedChanged_.wait_for(lock, limit, [this] { return released_; });
  }

  std::unique_ptr<httplib::Server> makeServer(Transport transport) {
    if (transport == Transport::plain) return std::make_unique<httplib::Server>();
    certificate_.emplace();
    return std::make_unique<httplib::SSLServer>(certificate_->certificate(), certificate_->key());
  }

  void addRoutes() {
    // Before the handler, so that the target is known by the time the reply arrives.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      lastTarget_ = request.target;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Get("/text", [](const httplib::Request& request, httplib::Response& response) {
      response.status = request.has_param("status") ? std::stoi(request.get_param_value("status")) : 200;
      response.set_content(request.has_param("body") ? request.get_param_value("body") : "hello", "text/plain");
    });
    server_->Get("/empty", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    server_->Get("/chunks", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
        for (const char* part : {"one,", "two,", "three"}) {
          sink.write(part, std::strlen(part));
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sink.done();
        return true;
      });
    });
    server_->Get("/bytes", [](const httplib::Request& request, httplib::Response& response) {
      const std::string body(std::stoul(request.get_param_value("n")), 'x');
      if (!request.has_param("chunked")) {
        response.set_content(body, "application/octet-stream");
        return;
      }
      response.set_chunked_content_provider("application/octet-stream", [body](std::size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size());
        sink.done();
        return true;
      });
    });
    server_->Get("/trickle", [](const httplib::Request& request, httplib::Response& response) {
      const std::size_t count = std::stoul(request.get_param_value("n"));
      const std::chrono::milliseconds pause(std::stoi(request.get_param_value("ms")));
      response.set_chunked_content_provider(
          "application/octet-stream", [count, pause](std::size_t offset, httplib::DataSink& sink) {
            if (offset == count) {
              sink.done();
              return true;
            }
            std::this_thread::sleep_for(pause);
            return sink.write("x", 1);
          });
    });
    server_->Get("/encoded", [](const httplib::Request& request, httplib::Response& response) {
      const auto compression = request.get_param_value("as") == "gzip" ? testsupport::Compression::gzip
                                                                        : testsupport::Compression::deflate;
      const std::string body(std::stoul(request.get_param_value("n")), 'x');
      response.set_header("Content-Encoding", testsupport::contentEncodingOf(compression));
      // A type that the server does not compress again.
      response.set_content(testsupport::compressed(body, compression), "application/octet-stream");
    });
    server_->Get("/header", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value(request.get_param_value("name").c_str()), "text/plain");
    });
    server_->Get("/redirect", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(request.get_param_value("to"));
      // A type that the server does not compress, so that the length is announced as it is.
      if (request.has_param("n")) {
        response.set_content(std::string(std::stoul(request.get_param_value("n")), 'x'), "application/octet-stream");
      }
    });
    server_->Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
    server_->Get("/held", [this](const httplib::Request& request, httplib::Response& response) {
      const std::chrono::milliseconds limit(request.has_param("ms") ? std::stoi(request.get_param_value("ms")) : 20'000);
      const auto firstThenRest = [this, limit](std::size_t, httplib::DataSink& sink) {
        sink.write("first,", 6);
        waitForRelease(limit);
        sink.write("rest", 4);
        sink.done();
        return true;
      };
      // A type that the server does not compress, so that the first chunk is not held back.
      response.set_chunked_content_provider("application/octet-stream", firstThenRest);
    });
    server_->Get("/wait", [this](const httplib::Request& request, httplib::Response& response) {
      waitForRelease(std::chrono::milliseconds(std::stoi(request.get_param_value("ms"))));
      response.set_content("waited " + request.get_param_value("ms"), "text/plain");
    });
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.method + "|" + request.get_header_value("Content-Type") + "|" +
                               request.get_header_value("X-Probe") + "|" + request.body,
                           "text/plain");
    };
    server_->Get("/echo", echo);
    server_->Post("/echo", echo);
  }

  std::optional<TestCertificate> certificate_;
  std::unique_ptr<httplib::Server> server_;
  bool trusted_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
  std::string lastTarget_;
};

inline sockaddr_in loopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Binds the socket to a free port on 127.0.0.1 and returns that port.
inline int bindToLoopback(int socket) {
  sockaddr_in address = loopbackAddress(0);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A port on 127.0.0.1 that refuses connections: bound, so no one else takes it, but not
// listening.
class RefusingPort {
 public:
  RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    port_ = bindToLoopback(socket_);
  }
  ~RefusingPort() { ::close(socket_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 whose connections never complete: it listens, but its queue of
// connections waiting to be accepted is full and nothing accepts them, so the system drops
// every further opening packet and a connect waits until its time-out.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    port_ = bindToLoopback(listener_);
    ::listen(listener_, 0);
    // Fills the queue.
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress(port_);
    ::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~SilentPort() {
    ::close(filler_);
    ::close(listener_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
  }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace net::testing
