/*
 * Times HTTP requests against a server in the same process, and the escaping of a long address.
 * LoopbackServer answers on its own thread while a benchmark starts connections and then calls
 * runUntilIdle, during which their callbacks reach a Counter. The counts are therefore read only
 * after that call returns. The two request benchmarks differ in whether 100 requests overlap or
 * each waits for the one before.
 */
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/connection.h"
#include "platform/net/url.h"
#include "platform/runloop/run_loop.h"

namespace {

class LoopbackServer {
 public:
  // Returns only once the server is running, so the first request finds it listening.
  LoopbackServer() {
    server_.Get("/item", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(2048, 'x'), "text/plain");
    });
    // Without it the server's separate writes of headers and body wait for delayed
    // acknowledgements, and the benchmark would measure that.
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(1000);
    // The system picks a free port. Binding comes before the thread starts, so port_ is set before
    // url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind return, which lets join() finish; a thread still joinable at
    // its destruction would end the program.
    server_.stop();
    thread_.join();
  }
  std::string url(int index) const {
    // The query makes addresses distinct, while the handler matches on the path alone: n=0 and
    // n=99 get the same 2048 bytes.
    return "http://127.0.0.1:" + std::to_string(port_) + "/item?n=" + std::to_string(index);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class Counter : public net::ConnectionDelegate {
 public:
  void connectionDidReceiveData(const net::Connection&, const base::Bytes& chunk) override { bytes += chunk.size(); }
  void connectionDidFinishLoading(const net::Connection&) override { ++finished; }
  void connectionDidFail(const net::Connection&, const net::Error& error) override {
    ++failed;
    lastError = error.message;
  }
  std::string lastError;
  std::size_t bytes = 0;
  int finished = 0;
  int failed = 0;
};

// 100 GETs in flight at once through the network thread, until the last callback has
// reached the main loop.
void BM_HundredGets(benchmark::State& state) {
  runloop::RunLoop loop{std::make_shared<runloop::RealClock>()};
  LoopbackServer server;
  constexpr int kRequests = 100;
  for (auto _ : state) {
    // A fresh counter each iteration, so that finished can be compared with exactly 100.
    auto counter = std::make_shared<Counter>();
    for (int i = 0; i < kRequests; ++i) net::Connection::start(net::Request{.url = server.url(i)}, counter);
    loop.runUntilIdle();
    if (counter->finished != kRequests) {
      state.SkipWithError(("a request did not finish: " + std::to_string(counter->finished) + " " + std::to_string(counter->failed) + " " + counter->lastError).c_str());
      break;
    }
    benchmark::DoNotOptimize(counter->bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_HundredGets)->Unit(benchmark::kMillisecond)->UseRealTime();

// One after another, as a caller that waits for each reply would.
void BM_SequentialGets(benchmark::State& state) {
  runloop::RunLoop loop{std::make_shared<runloop::RealClock>()};
  LoopbackServer server;
  auto counter = std::make_shared<Counter>();
  int index = 0;
  for (auto _ : state) {
    net::Connection::start(net::Request{.url = server.url(index++)}, counter);
    loop.runUntilIdle();
  }
  // One counter spans the whole run: after 500 iterations index and finished must both be 500.
  if (counter->finished != index) state.SkipWithError("a request did not finish");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SequentialGets)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EscapeLongAddress(benchmark::State& state) {
  // Grown to at least 4096 bytes, mixing non-ASCII bytes, spaces and quotes with an escape already
  // present, %20.
  std::string address = "http://content.example/stackwell/omnideck_v2/menu.php?version=12";
  while (address.size() < 4096) address += "&name=Caf\xC3\xA9 quiz \"best\"&x=%20";
  for (auto _ : state) benchmark::DoNotOptimize(net::percentEscapeAddress(address));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(address.size()));
}
BENCHMARK(BM_EscapeLongAddress);

}  // namespace
