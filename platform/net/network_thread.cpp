#include "platform/net/network_thread.h"

#include <algorithm>
#include <new>
#include <stop_token>

#include "platform/net/exchange.h"
#include "platform/runloop/run_loop.h"

namespace net::detail {

namespace {
// Curl's own time-outs shorten the wait; work handed over wakes it at once. Each round
// reports progress to every exchange, so an idle exchange notices its time-out at most this
// late.
constexpr int kPollMilliseconds = 1000;
// As a browser does: more requests to one host wait for a free connection rather than
// open a socket each.
constexpr long kConnectionsPerHost = 6;
}  // namespace

NetworkThread& NetworkThread::shared() {
  static NetworkThread thread;
  return thread;
}

NetworkThread::NetworkThread() {
  prepareCurl();
  multi_.reset(curl_multi_init());
  if (!multi_) throw std::bad_alloc();
  curl_multi_setopt(multi_.get(), CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
}

NetworkThread::~NetworkThread() {
  for (auto& [easy, active] : active_) curl_multi_remove_handle(multi_.get(), easy);
}

std::uint64_t NetworkThread::add(std::unique_ptr<Transfer> transfer) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = ++lastId_;
  added_.push_back(Active{id, std::move(transfer)});
  if (running_) {
    curl_multi_wakeup(multi_.get());
  } else {
    running_ = true;
    // Waits only on other machines: a virtual clock may go on without it in the end.
    runloop::RunLoop::main().startThread([this] { run(); }, runloop::ActivityKind::reply);
  }
  return id;
}

void NetworkThread::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  cancelled_.push_back(id);
  curl_multi_wakeup(multi_.get());
}

void NetworkThread::run() {
  const std::stop_token stop = runloop::RunLoop::stopToken();
  const std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi_.get()); });
  while (takeWork(stop.stop_requested())) {
    int stillRunning = 0;
    curl_multi_perform(multi_.get(), &stillRunning);
    for (auto& [easy, active] : active_) active.transfer->flush();
    finishCompleted();
    if (!active_.empty()) curl_multi_poll(multi_.get(), nullptr, 0, kPollMilliseconds, nullptr);
  }
}

bool NetworkThread::takeWork(bool stopping) {
  std::vector<Active> refused;
  std::vector<Active> dropped;
  bool working = false;
  {
    std::lock_guard lock(mutex_);
    for (Active& added : added_) {
      CURL* easy = added.transfer->easy();
      if (stopping) {
        dropped.push_back(std::move(added));
      } else if (curl_multi_add_handle(multi_.get(), easy) == CURLM_OK) {
        active_.emplace(easy, std::move(added));
      } else {
        refused.push_back(std::move(added));
      }
    }
    added_.clear();
    for (const std::uint64_t id : cancelled_) {
      const auto found = std::find_if(active_.begin(), active_.end(),
                                      [id](const auto& entry) { return entry.second.id == id; });
      if (found != active_.end()) drop(found->first, dropped);
    }
    cancelled_.clear();
    while (stopping && !active_.empty()) drop(active_.begin()->first, dropped);
    // Decided under the lock, so that work added from now on starts a new thread.
    running_ = !active_.empty();
    working = running_;
  }
  // Outside the lock: a transfer's done() and dropped() may take locks of its own owner,
  // who may be adding work at this moment.
  for (Active& failed : refused) failed.transfer->done(CURLE_OUT_OF_MEMORY);
  for (Active& gone : dropped) gone.transfer->dropped();
  return working;
}

void NetworkThread::finishCompleted() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    const auto found = active_.find(easy);
    if (found == active_.end()) continue;
    found->second.transfer->flush();
    found->second.transfer->done(code);
    curl_multi_remove_handle(multi_.get(), easy);
    active_.erase(found);
  }
}

void NetworkThread::drop(CURL* easy, std::vector<Active>& dropped) {
  curl_multi_remove_handle(multi_.get(), easy);
  const auto found = active_.find(easy);
  dropped.push_back(std::move(found->second));
  active_.erase(found);
}

}  // namespace net::detail
