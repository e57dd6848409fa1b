#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace net::detail {

// One exchange that the network thread drives. Its methods run on the network thread.
class Transfer {
 public:
  virtual ~Transfer() = default;
  virtual CURL* easy() const = 0;
  // After each round of curl's work, to hand on what the round brought.
  virtual void flush() {}
  // Once, when curl has ended the exchange; the transfer is destroyed right after.
  virtual void done(CURLcode code) = 0;
  // Instead of done(), when the transfer is dropped unfinished (cancelled, or the run loop
  // stopped); the transfer is destroyed right after.
  virtual void dropped() {}
};

// The process's one curl multi handle and the thread that drives it. The thread is started
// through the main run loop when work arrives and ends when none is left, so that the loop
// waits for it in its idle test and joins it before it goes away; when the loop stops, the
// thread drops every transfer and ends.
class NetworkThread {
 public:
  static NetworkThread& shared();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;
  ~NetworkThread();

  // From any thread while the main run loop exists. Returns the id that cancel takes.
  std::uint64_t add(std::unique_ptr<Transfer> transfer);
  // Any thread. Drops the transfer unfinished: dropped() rather than done(). An unknown id,
  // or that of a transfer that has ended, is ignored.
  void cancel(std::uint64_t id);

 private:
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  struct Active {
    std::uint64_t id;
    std::unique_ptr<Transfer> transfer;
  };

  NetworkThread();
  void run();
  // False when nothing is left to do; the thread then ends. Stopping drops everything.
  bool takeWork(bool stopping);
  void finishCompleted();
  // Out of the multi handle and the active set, into what is to be told it was dropped.
  void drop(CURL* easy, std::vector<Active>& dropped);

  std::unique_ptr<CURLM, MultiDeleter> multi_;

  std::mutex mutex_;
  std::vector<Active> added_;
  std::vector<std::uint64_t> cancelled_;
  std::uint64_t lastId_ = 0;
  bool running_ = false;

  // Network thread only.
  std::unordered_map<CURL*, Active> active_;
};

}  // namespace net::detail
