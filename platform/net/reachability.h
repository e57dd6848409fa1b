#pragma once

#include <memory>
#include <string_view>

namespace net {

// The host's --network option: auto asks the probe, on and off force its answer.
enum class NetworkMode { automatic, on, off };

// Callers only ever test notReachable against anything else.
enum class NetworkStatus { notReachable = 0, reachable = 1 };

// Whether the internet can be reached, judged by whether the content server's host accepts
// a TCP connection. The probe runs on the network thread; status() only reads its last
// answer, so it never blocks, and starts a fresh probe when that answer has grown old.
// Probes run only when asked for rather than on a timer of their own, so that an idle
// application has no pending work and the run loop's idle test can settle.
//
// Until the first probe has answered, and when the address names no host to probe, the
// answer is reachable: requests are then tried and fail through their own callbacks, which
// every caller handles, whereas a wrong "not reachable" would drop work (the catalogue's
// first download, the icon queue) for the whole run. A host that can never resolve (under
// .invalid, as the build's default servers are) is not reachable, answered without a probe.
class Reachability {
 public:
  static constexpr double kDefaultRefreshSeconds = 5;
  static constexpr double kProbeTimeoutSeconds = 3;

  // The process's instance: automatic, probing the build's content server until the host
  // configures it from its options (--network, --content-server).
  static Reachability& shared();

  // Probing starts with the first status().
  explicit Reachability(std::string_view probeAddress = {}, double refreshSeconds = kDefaultRefreshSeconds);
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;
  ~Reachability();

  void setMode(NetworkMode mode);
  NetworkMode mode() const;
  // The content server's address (scheme, host and port matter); forgets the answers about
  // the previous one and, in automatic mode, starts probing the new one.
  void setProbeAddress(std::string_view address);

  // Any thread.
  NetworkStatus status();

  // Stops the probe in flight, if any, without an answer: the last answer stands and the
  // next status() may start another. For the host's shutdown, so that the run loop, which
  // joins the network thread, does not wait out the probe's time-out.
  void cancelProbe();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace net
