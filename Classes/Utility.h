#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/connection.h"

namespace ui {
class AlertView;
class AlertViewDelegate;
}  // namespace ui

// Stateless operations shared by the screens. Main thread only.
class Utility {
 public:
  Utility() = delete;

  // Today in the local time zone, "dd/MM/yyyy"; used only to store a day and compare it.
  static std::string getDate();
  // Yes unless the reachability probe reports the internet out of reach.
  static bool isOnline();
  // From 0 to n inclusive, from the process's generator; 0 for a negative n.
  static int getRandomNumber(int n);
  // Starts a GET of the address followed by the parameters and a time stamp, the whole
  // address percent-escaped as UTF-8. A reply longer than maxReplyBytes fails. The caller
  // keeps the connection to recognise its callbacks.
  static net::Connection sendQuery(std::weak_ptr<net::ConnectionDelegate> delegate, const std::string& url,
                                   const std::string& parameters, std::size_t maxReplyBytes);
  // Shows an alert with a cancel button (index 0) and, unless other is empty, a second one
  // (index 1). The delegate recognises the alert by its identity.
  static std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                                  std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                  const std::string& cancel, const std::string& other);

  // The address sendQuery fetches, for the given wall-clock seconds.
  static std::string timeStampedAddress(const std::string& url, const std::string& parameters,
                                        std::int64_t secondsSince1970);
};
