#include "platform/net/connection.h"

#include <cassert>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/exchange.h"
#include "platform/net/network_thread.h"
#include "platform/runloop/run_loop.h"

namespace net {

void ConnectionDelegate::connectionDidReceiveResponse(const Connection&, const Response&) {}
void ConnectionDelegate::connectionDidReceiveData(const Connection&, const base::Bytes&) {}
void ConnectionDelegate::connectionDidFinishLoading(const Connection&) {}
void ConnectionDelegate::connectionDidFail(const Connection&, const Error&) {}

namespace detail {

struct Finished {};
struct LogLine {
  std::string text;
};
using Event = std::variant<Response, base::Bytes, Finished, Error, LogLine>;

// The main thread's side of a connection. Events from the network thread are posted to the
// main loop and delivered here, where cancellation and the delegate's lifetime are judged.
class ConnectionState {
 public:
  ConnectionState(std::weak_ptr<ConnectionDelegate> delegate, runloop::Activity activity)
      : delegate_(std::move(delegate)), activity_(std::move(activity)) {}

  static void deliver(const std::shared_ptr<ConnectionState>& self, const Event& event);
  void cancel();
  void setTransferId(std::uint64_t id) { transferId_ = id; }

 private:
  std::weak_ptr<ConnectionDelegate> delegate_;
  runloop::Activity activity_;
  // Stays empty when the address was refused, since no transfer was then added.
  std::optional<std::uint64_t> transferId_;
  // Set once, by the last event or by cancel(), so activity_ is ended by one of them and not both.
  bool ended_ = false;
};

namespace {

// The connections that have not ended, for cancelAll. Main thread only.
std::unordered_map<ConnectionState*, std::weak_ptr<ConnectionState>>& pendingConnections() {
  static std::unordered_map<ConnectionState*, std::weak_ptr<ConnectionState>> pending;
  return pending;
}

void post(runloop::RunLoop& loop, std::shared_ptr<ConnectionState> state, Event event) {
  // The closure owns the state, which therefore outlives every handle until the event is
  // delivered.
  loop.post([state = std::move(state), event = std::move(event)] { ConnectionState::deliver(state, event); });
}

class ConnectionTransfer final : public Transfer, private Exchange::Receiver {
 public:
  ConnectionTransfer(const Request& request, std::shared_ptr<ConnectionState> state)
      : state_(std::move(state)), exchange_(request, *this) {}

  CURL* easy() const override { return exchange_.easy(); }

  // One posted chunk per round of curl's work rather than one per curl callback.
  void flush() override {
    // Callbacks of 16, 16 and 4 bytes within one round become a single chunk of 36.
    if (!chunk_.empty()) post(loop_, state_, std::exchange(chunk_, {}));
  }

  void done(CURLcode code) override {
    // Before the failure's log line, which belongs next to the delegate's own about it.
    flush();
    std::optional<Error> error = exchange_.end(code);
    if (error) {
      post(loop_, state_, std::move(*error));
    } else {
      post(loop_, state_, Finished{});
    }
  }

 private:
  void exchangeDidReceiveResponse(Response response) override { post(loop_, state_, std::move(response)); }
  void exchangeDidReceiveData(std::string_view chunk) override { chunk_.insert(chunk_.end(), chunk.begin(), chunk.end()); }
  // On the main thread, so that the line comes next to the delegate's own about the same event.
  void exchangeDidLog(std::string line) override { post(loop_, state_, LogLine{std::move(line)}); }

  runloop::RunLoop& loop_ = runloop::RunLoop::main();
  std::shared_ptr<ConnectionState> state_;
  base::Bytes chunk_;
  Exchange exchange_;
};

}  // namespace

void ConnectionState::deliver(const std::shared_ptr<ConnectionState>& self, const Event& event) {
  if (self->ended_) return;
  if (const auto* line = std::get_if<LogLine>(&event)) {
    base::log(line->text);
    return;
  }
  const bool last = std::holds_alternative<Finished>(event) || std::holds_alternative<Error>(event);
  if (last) {
    self->ended_ = true;
    pendingConnections().erase(self.get());
  }
  if (const std::shared_ptr<ConnectionDelegate> delegate = self->delegate_.lock()) {
    const Connection connection(self);
    if (const auto* response = std::get_if<Response>(&event)) {
      delegate->connectionDidReceiveResponse(connection, *response);
    } else if (const auto* chunk = std::get_if<base::Bytes>(&event)) {
      delegate->connectionDidReceiveData(connection, *chunk);
    } else if (const auto* error = std::get_if<Error>(&event)) {
      delegate->connectionDidFail(connection, *error);
    } else {
      delegate->connectionDidFinishLoading(connection);
    }
  }
  // Only now, so that the loop counts the connection as pending until its last callback
  // has run.
  if (last) self->activity_.end();
}

void ConnectionState::cancel() {
  if (ended_) return;
  ended_ = true;
  pendingConnections().erase(this);
  // Events already posted are not withdrawn by this; ended_ makes deliver() discard them.
  if (transferId_) NetworkThread::shared().cancel(*transferId_);
  activity_.end();
}

}  // namespace detail

Connection Connection::start(Request request, std::weak_ptr<ConnectionDelegate> delegate) {
  runloop::RunLoop& loop = runloop::RunLoop::main();
  assert(loop.isMainThread());
  auto state =
      std::make_shared<detail::ConnectionState>(std::move(delegate), loop.beginActivity(runloop::ActivityKind::reply));
  detail::pendingConnections()[state.get()] = state;
  if (std::optional<Error> error = detail::checkAddress(request.url)) {
    detail::post(loop, state, detail::LogLine{detail::failureLine(request.url, error->message)});
    detail::post(loop, state, std::move(*error));
  } else {
    state->setTransferId(
        detail::NetworkThread::shared().add(std::make_unique<detail::ConnectionTransfer>(request, state)));
  }
  return Connection(std::move(state));
}

void Connection::cancelAll() {
  // Gathered first because cancel() erases from the map, which would upset a loop over it.
  std::vector<std::shared_ptr<detail::ConnectionState>> pending;
  for (const auto& [key, state] : detail::pendingConnections()) {
    if (auto alive = state.lock()) pending.push_back(std::move(alive));
  }
  for (const auto& state : pending) state->cancel();
}

void Connection::cancel() {
  if (state_) state_->cancel();
}

}  // namespace net
