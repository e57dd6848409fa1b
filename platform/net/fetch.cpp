#include "platform/net/fetch.h"

#include <condition_variable>
#include <mutex>

#include "platform/net/exchange.h"
#include "platform/net/network_thread.h"
#include "platform/runloop/run_loop.h"

namespace net {

namespace {

Error cancelledError() { return Error{ErrorCode::cancelled, "The request was cancelled: the run is ending."}; }

// The fetching thread's side: it sleeps here until the network thread has ended the exchange.
class Outcome {
 public:
  // Notifies under the lock: once the waiter sees the result it may destroy this object.
  void deliver(FetchResult result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    delivered_ = true;
    changed_.notify_all();
  }
  FetchResult wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return delivered_; });
    return std::move(result_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  FetchResult result_;
  bool delivered_ = false;
};

// Gathers the exchange on the network thread and hands the whole result over at its end.
class FetchTransfer final : public detail::Transfer, private detail::Exchange::Receiver {
 public:
  FetchTransfer(const Request& request, Outcome& outcome) : outcome_(outcome), exchange_(request, *this) {}

  CURL* easy() const override { return exchange_.easy(); }
  void done(CURLcode code) override {
    if (code == CURLE_OK) {
      exchange_.complete();
    } else {
      result_.error = exchange_.errorFor(code);
    }
    outcome_.deliver(std::move(result_));
  }
  void dropped() override {
    result_.error = cancelledError();
    outcome_.deliver(std::move(result_));
  }

 private:
  void exchangeDidReceiveResponse(Response response) override { result_.status = response.status; }
  void exchangeDidReceiveData(std::string_view chunk) override {
    result_.body.insert(result_.body.end(), chunk.begin(), chunk.end());
  }

  Outcome& outcome_;
  FetchResult result_;
  detail::Exchange exchange_;
};

}  // namespace

FetchResult fetch(const Request& request) {
  if (std::optional<Error> error = detail::checkAddress(request.url)) {
    FetchResult refused;
    refused.error = std::move(error);
    return refused;
  }
  // The network thread drops its transfers when the run loop stops, this one included.
  const runloop::AwaitingReply awaiting;
  Outcome outcome;
  detail::NetworkThread::shared().add(std::make_unique<FetchTransfer>(request, outcome));
  return outcome.wait();
}

}  // namespace net
