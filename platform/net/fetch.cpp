#include "platform/net/fetch.h"

#include <future>

#include "platform/base/log.h"
#include "platform/net/exchange.h"
#include "platform/net/network_thread.h"
#include "platform/runloop/run_loop.h"

namespace net {

namespace {

Error cancelledError() { return Error{ErrorCode::cancelled, "The request was cancelled: the run is ending."}; }

// Gathers the exchange on the network thread and hands the whole result over at its end.
class FetchTransfer final : public detail::Transfer, private detail::Exchange::Receiver {
 public:
  explicit FetchTransfer(const Request& request) : exchange_(request, *this) {}

  // The fetching thread sleeps on it until the network thread has ended the exchange.
  std::future<FetchResult> outcome() { return outcome_.get_future(); }

  CURL* easy() const override { return exchange_.easy(); }
  void done(CURLcode code) override {
    result_.error = exchange_.end(code);
    outcome_.set_value(std::move(result_));
  }
  void dropped() override {
    result_.error = cancelledError();
    outcome_.set_value(std::move(result_));
  }

 private:
  void exchangeDidReceiveResponse(Response response) override { result_.status = response.status; }
  void exchangeDidReceiveData(std::string_view chunk) override {
    result_.body.insert(result_.body.end(), chunk.begin(), chunk.end());
  }
  void exchangeDidLog(std::string line) override { base::log(line); }

  std::promise<FetchResult> outcome_;
  FetchResult result_;
  detail::Exchange exchange_;
};

}  // namespace

FetchResult fetch(const Request& request) {
  if (std::optional<Error> error = detail::checkAddress(request.url)) {
    base::log(detail::failureLine(request.url, error->message));
    FetchResult refused;
    refused.error = std::move(error);
    return refused;
  }
  // The network thread drops its transfers when the run loop stops, this one included.
  const runloop::AwaitingReply awaiting;
  auto transfer = std::make_unique<FetchTransfer>(request);
  std::future<FetchResult> outcome = transfer->outcome();
  detail::NetworkThread::shared().add(std::move(transfer));
  return outcome.get();
}

}  // namespace net
