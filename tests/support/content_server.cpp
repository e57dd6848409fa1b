#include "tests/support/content_server.h"

#include <algorithm>
#include <chrono>

#include "platform/base/text.h"

namespace testsupport {

ContentServer::ContentServer() {
  // One request per connection, so that stopping never waits for an idle kept-alive one.
  server_.set_keep_alive_max_count(1);
  // Without it the server's separate writes of headers and body wait for delayed
  // acknowledgements, tens of milliseconds a reply.
  server_.set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ContentServer::~ContentServer() {
  {
    // Handlers waiting on held paths must be let go first, or the join below would wait for them
    // forever.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_.stop();
  thread_.join();
}

std::string ContentServer::Received::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (base::equalsIgnoringCase(key, name)) return value;
  }
  return {};
}

std::string ContentServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ContentServer::serve(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void ContentServer::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  held_[path] = true;
}

void ContentServer::release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    held_[path] = false;
  }
  // All paths share one condition variable, so every waiting handler wakes and checks its own path
  // again.
  released_.notify_all();
}

std::vector<ContentServer::Received> ContentServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<ContentServer::Received> ContentServer::receivedFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<Received> matching;
  for (const Received& request : received_) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

void ContentServer::clearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

void ContentServer::handle(const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(mutex_);
  Received received{request.path, {}, {}, request.method, request.body, {}};
  for (const auto& [name, value] : request.headers) received.headers.emplace(name, value);
  const auto question = request.target.find('?');
  if (question != std::string::npos) received.query = request.target.substr(question + 1);
  for (const auto& [name, value] : request.params) received.parameters[name] = value;
  received_.push_back(std::move(received));

  released_.wait(lock, [&] { return stopping_ || !held_[request.path]; });
  const auto reply = replies_.find(request.path);
  if (reply == replies_.end()) {
    response.status = 404;
    response.set_content("<html><body>Not Found</body></html>", "text/html");
    return;
  }
  response.status = reply->second.status;
  if (!reply->second.cutOffHalfway) {
    sendBody(reply->second, response);
    return;
  }
  const std::string half = reply->second.body.substr(0, reply->second.body.size() / 2);
  response.set_chunked_content_provider(reply->second.contentType, [half](std::size_t, httplib::DataSink& sink) {
    sink.write(half.data(), half.size());
    return false;
  });
}

void ContentServer::sendBody(const Reply& reply, httplib::Response& response) {
  if (!reply.contentEncoding.empty()) response.set_header("Content-Encoding", reply.contentEncoding);
  // The server would never end a reply whose provider has no bytes to give.
  if (reply.body.empty()) {
    response.set_content("", reply.contentType);
    return;
  }
  // A body given with its length goes as it is, byte for byte: the server compresses only
  // what it sends at once or in chunks, whenever the request accepts an encoding.
  response.set_content_provider(
      reply.body.size(), reply.contentType,
      [this, body = reply.body, pace = reply.bytesPerSecond](std::size_t offset, std::size_t length,
                                                             httplib::DataSink& sink) {
        // A tenth of a second's worth at a time.
        const std::size_t slice = pace > 0 ? std::max<std::size_t>(1, pace / 10) : length;
        const std::size_t size = std::min(slice, length);
        if (!sink.write(body.data() + offset, size)) return false;
        if (pace == 0) return true;
        std::unique_lock lock(mutex_);
        const std::chrono::duration<double> pause(static_cast<double>(size) / static_cast<double>(pace));
        return !released_.wait_for(lock, pause, [this] { return stopping_; });
      });
}

}  // namespace testsupport
