/*
 * Provides date, network, random number and alert helpers that keep no state of their own.
 * sendQuery reads the clock and leaves the address to timeStampedAddress, whose result depends on
 * its arguments alone.
 */
#include "Classes/Utility.h"

#include <cstdint>

#include "platform/base/random.h"
#include "platform/base/wall_clock.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"
#include "platform/ui/alert_view.h"

// With the day first, the text serves to test for equality, not to order days.
std::string Utility::getDate() { return base::formatLocal(base::wallNow(), "%d/%m/%Y"); }

bool Utility::isOnline() { return net::Reachability::shared().status() != net::NetworkStatus::notReachable; }

int Utility::getRandomNumber(int n) {
  if (n < 0) return 0;
  // Widened before adding 1, since the largest int would overflow; n = 2 gives a remainder of 0, 1
  // or 2.
  return static_cast<int>(base::process_random::next() % (static_cast<std::uint64_t>(n) + 1));
}

std::string Utility::timeStampedAddress(const std::string& url, const std::string& parameters,
                                        std::int64_t secondsSince1970) {
  std::string address = url + parameters;
  // A text that is no URL at all (one holding a space, say) counts as having no query.
  const auto parsed = net::Url::parse(address);
  // Tested on the joined text, so a query in either part counts: parameters "?id=3" at second 100
  // end as "?id=3&time_stamp=100", empty ones on a plain address as "?time_stamp=100".
  address += (parsed && parsed->hasQuery()) ? "&" : "?";
  address += "time_stamp=" + std::to_string(secondsSince1970);
  return net::percentEscapeAddress(address);
}

net::Connection Utility::sendQuery(std::weak_ptr<net::ConnectionDelegate> delegate, const std::string& url,
                                   const std::string& parameters, std::size_t maxReplyBytes) {
  net::Request request;
  request.url = timeStampedAddress(url, parameters, base::wallSecondsSince1970());
  request.maxReplyBytes = maxReplyBytes;
  return net::Connection::start(std::move(request), std::move(delegate));
}

std::shared_ptr<ui::AlertView> Utility::showAlert(const std::string& title, const std::string& message,
                                                  std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                  const std::string& cancel, const std::string& other) {
  auto alert = std::make_shared<ui::AlertView>(title, message, std::move(delegate), cancel, other);
  alert->show();
  return alert;
}
