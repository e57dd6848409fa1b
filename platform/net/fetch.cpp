#include "platform/net/fetch.h"

#include "platform/net/exchange.h"

namespace net {

namespace {

class Collector final : public detail::Exchange::Receiver {
 public:
  explicit Collector(FetchResult& result) : result_(result) {}
  void exchangeDidReceiveResponse(Response response) override { result_.status = response.status; }
  void exchangeDidReceiveData(std::string_view chunk) override {
    result_.body.insert(result_.body.end(), chunk.begin(), chunk.end());
  }

 private:
  FetchResult& result_;
};

}  // namespace

FetchResult fetch(const Request& request) {
  FetchResult result;
  if (std::optional<Error> error = detail::checkAddress(request.url)) {
    result.error = std::move(error);
    return result;
  }
  Collector collector(result);
  detail::Exchange exchange(request, collector);
  const CURLcode code = curl_easy_perform(exchange.easy());
  if (code == CURLE_OK) {
    exchange.complete();
  } else {
    result.error = exchange.errorFor(code);
  }
  return result;
}

}  // namespace net
