#pragma once

#include <memory>

#include "platform/base/bytes.h"
#include "platform/net/request.h"

namespace net {

class Connection;

namespace detail {
class ConnectionState;
}

// What a connection tells its delegate, on the main thread, in this order: the response,
// the body in chunks, then exactly one of finish or fail. Every HTTP status finishes; only
// an exchange that broke fails. All callbacks are optional.
class ConnectionDelegate {
 public:
  virtual ~ConnectionDelegate() = default;
  virtual void connectionDidReceiveResponse(const Connection& connection, const Response& response);
  virtual void connectionDidReceiveData(const Connection& connection, const base::Bytes& chunk);
  virtual void connectionDidFinishLoading(const Connection& connection);
  virtual void connectionDidFail(const Connection& connection, const Error& error);
};

// A handle on an asynchronous request. Copies are the same connection and compare equal;
// an empty handle (the default) is a valid value that cancels nothing. The request runs
// whether or not anyone keeps a handle; while it is pending it holds a reply activity of
// the main run loop, so that the loop's idle test waits for it.
class Connection {
 public:
  Connection() = default;

  // Main thread only. Starts at once and never calls back inside this call: an address that
  // cannot be used still gives a handle, and the failure comes on a later turn of the loop.
  // The delegate is held weakly; once it is gone it hears nothing more.
  static Connection start(Request request, std::weak_ptr<ConnectionDelegate> delegate);

  // Main thread only: stops every pending connection, as cancel() does. For the host's
  // shutdown, so that the run loop need not wait for replies nobody will read.
  static void cancelAll();

  // Main thread only. No callback comes after it, not even one already on its way; safe on
  // an empty handle, on an ended connection and inside the connection's own callbacks.
  void cancel();

  bool isEmpty() const { return state_ == nullptr; }
  friend bool operator==(const Connection&, const Connection&) = default;

 private:
  friend class detail::ConnectionState;
  explicit Connection(std::shared_ptr<detail::ConnectionState> state) : state_(std::move(state)) {}

  std::shared_ptr<detail::ConnectionState> state_;
};

}  // namespace net
