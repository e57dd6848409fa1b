#include "platform/net/reachability.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "build_settings.h"
#include "platform/net/exchange.h"
#include "platform/net/network_thread.h"
#include "platform/net/url.h"
#include "platform/runloop/run_loop.h"

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// "http://host:port/" for the address's host and its port, or the scheme's usual one; curl
// only connects to it, so the scheme of the probe itself does not matter.
std::string probeUrlFor(const std::optional<Url>& url) {
  if (!url || url->host().empty() || !url->effectivePort()) return {};
  return "http://" + url->host() + ":" + std::to_string(*url->effectivePort()) + "/";
}

}  // namespace

struct Reachability::State {
  explicit State(double refresh) : refreshSeconds(refresh) {}

  // Forgets every answer about the previous address.
  void setAddress(std::string_view address);

  bool isStale(SteadyClock::time_point now) const {
    return !answeredAt || std::chrono::duration<double>(now - *answeredAt).count() >= refreshSeconds;
  }
  void startProbe(const std::shared_ptr<State>& self);
  void cancelProbe();
  // Nothing when the probe was dropped unanswered: the last answer stands.
  void record(std::uint64_t probeGeneration, std::optional<bool> reachable);

  const double refreshSeconds;
  std::mutex mutex;
  NetworkMode mode = NetworkMode::automatic;
  std::string probeUrl;
  NetworkStatus answer = NetworkStatus::reachable;
  std::optional<SteadyClock::time_point> answeredAt;
  // The network thread's id of the probe in flight.
  std::optional<std::uint64_t> probe;
  // Answers of probes started before the address last changed are dropped.
  std::uint64_t generation = 0;
};

namespace {

// Connects without sending anything; success is the answer.
class ProbeTransfer final : public detail::Transfer {
 public:
  ProbeTransfer(const std::string& url, std::function<void(std::optional<bool>)> report)
      : report_(std::move(report)) {
    constexpr auto kTimeoutMs = static_cast<long>(Reachability::kProbeTimeoutSeconds * 1000);
    CURL* easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    // A connection kept from an earlier request would prove nothing about now.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  }

  CURL* easy() const override { return easy_.get(); }
  void done(CURLcode code) override { report_(code == CURLE_OK); }
  // At the end of a run: the next run's first question probes again.
  void dropped() override { report_(std::nullopt); }

 private:
  detail::EasyHandle easy_ = detail::makeEasyHandle();
  std::function<void(std::optional<bool>)> report_;
};

}  // namespace

void Reachability::State::setAddress(std::string_view address) {
  const std::optional<Url> url = Url::parse(address);
  // Such a host is answered without a probe, so that the resolver is never asked for it.
  const bool neverResolves = url && url->hostNeverResolves();
  probeUrl = neverResolves ? std::string() : probeUrlFor(url);
  answer = neverResolves ? NetworkStatus::notReachable : NetworkStatus::reachable;
  answeredAt.reset();
}

void Reachability::State::startProbe(const std::shared_ptr<State>& self) {
  // The network thread runs on the main loop's behalf; without a loop the old answer stands.
  if (probeUrl.empty() || !runloop::RunLoop::exists()) return;
  const std::uint64_t probeGeneration = generation;
  std::weak_ptr<State> weak = self;
  probe = detail::NetworkThread::shared().add(
      std::make_unique<ProbeTransfer>(probeUrl, [weak, probeGeneration](std::optional<bool> reachable) {
        if (const std::shared_ptr<State> state = weak.lock()) state->record(probeGeneration, reachable);
      }));
}

void Reachability::State::cancelProbe() {
  if (!probe) return;
  detail::NetworkThread::shared().cancel(*probe);
  probe.reset();
  // A probe that ended while being cancelled has its answer dropped too.
  ++generation;
}

void Reachability::State::record(std::uint64_t probeGeneration, std::optional<bool> reachable) {
  std::lock_guard lock(mutex);
  if (probeGeneration != generation) return;
  probe.reset();
  if (!reachable) return;
  answer = *reachable ? NetworkStatus::reachable : NetworkStatus::notReachable;
  answeredAt = SteadyClock::now();
}

Reachability& Reachability::shared() {
  static Reachability instance(build_settings::kContentServer);
  return instance;
}

Reachability::Reachability(std::string_view probeAddress, double refreshSeconds)
    : state_(std::make_shared<State>(refreshSeconds)) {
  state_->setAddress(probeAddress);
}

Reachability::~Reachability() = default;

void Reachability::setMode(NetworkMode mode) {
  std::lock_guard lock(state_->mutex);
  state_->mode = mode;
}

NetworkMode Reachability::mode() const {
  std::lock_guard lock(state_->mutex);
  return state_->mode;
}

void Reachability::setProbeAddress(std::string_view address) {
  std::lock_guard lock(state_->mutex);
  state_->cancelProbe();
  ++state_->generation;
  state_->setAddress(address);
  if (state_->mode == NetworkMode::automatic) state_->startProbe(state_);
}

void Reachability::cancelProbe() {
  std::lock_guard lock(state_->mutex);
  state_->cancelProbe();
}

NetworkStatus Reachability::status() {
  std::lock_guard lock(state_->mutex);
  switch (state_->mode) {
    case NetworkMode::on:
      return NetworkStatus::reachable;
    case NetworkMode::off:
      return NetworkStatus::notReachable;
    case NetworkMode::automatic:
      break;
  }
  if (!state_->probe && state_->isStale(SteadyClock::now())) state_->startProbe(state_);
  return state_->answer;
}

}  // namespace net
