/*
 * Checks how Reachability answers from its mode, its probe address and its last finished probe.
 * status() answers at once, and a probe that it or setProbeAddress() starts can change the answer
 * only after the loop has run, so the tests ask, run the loop until idle and ask again. A server
 * that accepts, a port that refuses and one that never answers give the probe its outcomes, and
 * pendingActivities() shows whether one is in flight.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/reachability.h"
#include "platform/runloop/run_loop.h"
#include "tests/net/test_server.h"

namespace net {
namespace {

using testing::RefusingPort;
using testing::SilentPort;
using testing::TestServer;

class ReachabilityTest : public ::testing::Test {
 protected:
  // Probes the address and waits for the answer.
  NetworkStatus probe(Reachability& reachability, const std::string& address) {
    reachability.setProbeAddress(address);
    EXPECT_TRUE(loop.runUntilIdle());
    return reachability.status();
  }

  runloop::RunLoop loop{std::make_shared<runloop::VirtualClock>()};
};

TEST_F(ReachabilityTest, TheForcedModesAnswerWithoutProbing) {
  Reachability reachability;
  reachability.setMode(NetworkMode::off);
  // The mode is set first, since without a forced mode a new address starts a probe at once.
  reachability.setProbeAddress("http://127.0.0.1:1/");
  EXPECT_EQ(reachability.status(), NetworkStatus::notReachable);
  EXPECT_EQ(loop.pendingActivities(), 0);
  reachability.setMode(NetworkMode::on);
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable);
  EXPECT_EQ(loop.pendingActivities(), 0);
}

TEST_F(ReachabilityTest, AutomaticAsksWhetherTheHostAcceptsAConnection) {
  Reachability reachability;
  TestServer server;
  RefusingPort refusing;
  // The server has no route for this path: an accepted connection is enough, whatever a request
  // would get.
  EXPECT_EQ(probe(reachability, server.url("/stackwell/omnideck_v2")), NetworkStatus::reachable);
  EXPECT_EQ(probe(reachability, refusing.url("/stackwell/omnideck_v2")), NetworkStatus::notReachable);
  EXPECT_EQ(probe(reachability, server.url("")), NetworkStatus::reachable);
}

// The build's default servers are such hosts: a run with none named asks no resolver.
TEST_F(ReachabilityTest, AHostThatNeverResolvesIsNotReachableWithoutAProbe) {
  // The second address has capitals, a closing dot and a port, and must still count as a host
  // under .invalid.
  for (const char* address : {"http://content.mindlark.invalid/stackwell", "https://CONTENT.INVALID.:8443/"}) {
    SCOPED_TRACE(address);
    Reachability made(address);
    EXPECT_EQ(made.status(), NetworkStatus::notReachable);
    EXPECT_EQ(loop.pendingActivities(), 0) << "no probe";

    TestServer server;
    Reachability moved(server.url("/"));
    EXPECT_EQ(probe(moved, server.url("/")), NetworkStatus::reachable);
    moved.setProbeAddress(address);
    EXPECT_EQ(moved.status(), NetworkStatus::notReachable);
    EXPECT_EQ(loop.pendingActivities(), 0) << "no probe";
    EXPECT_EQ(probe(moved, server.url("/")), NetworkStatus::reachable) << "a host that resolves is probed again";
  }
}

TEST_F(ReachabilityTest, ProbesTheAddressItWasMadeWithAtTheFirstQuestion) {
  RefusingPort refusing;
  Reachability reachability(refusing.url("/"));
  EXPECT_EQ(loop.pendingActivities(), 0);
  // This question starts the probe, whose answer only the later one can give.
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable) << "the answer before any probe";
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(reachability.status(), NetworkStatus::notReachable);
}

TEST_F(ReachabilityTest, WithoutAHostToProbeItAnswersReachable) {
  Reachability reachability;
  for (const char* address : {"", "not an address", "file:///etc/hosts"}) {
    EXPECT_EQ(probe(reachability, address), NetworkStatus::reachable) << address;
  }
}

TEST_F(ReachabilityTest, AnOldAnswerIsRefreshedWithoutWaitingForIt) {
  Reachability reachability("", 0);
  TestServer server;
  EXPECT_EQ(probe(reachability, server.url("/")), NetworkStatus::reachable);
  // With 0 as the second argument an answer is old at once, so the status() inside probe() has
  // started another probe; it must end while the server still accepts, or it could already bring
  // the refusal.
  ASSERT_TRUE(loop.runUntilIdle());
  server.stop();
  // Reads the last answer and starts a fresh probe.
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable);
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(reachability.status(), NetworkStatus::notReachable);
}

// The probe of a host that never answers lasts its whole time-out; the host's shutdown
// cancels it so that the run loop need not wait for it.
TEST_F(ReachabilityTest, ACancelledProbeEndsAtOnceAndKeepsTheLastAnswer) {
  SilentPort silent;
  Reachability reachability(silent.url("/"));
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable);
  ASSERT_GT(loop.pendingActivities(), 0) << "the probe is in flight";
  EXPECT_FALSE(loop.runUntilIdle(0.2)) << "the probe must still be waiting for the silent host";
  reachability.cancelProbe();
  // Half the probe's time-out: becoming idle within it shows that the cancelling ended the probe,
  // not the time-out.
  EXPECT_TRUE(loop.runUntilIdle(Reachability::kProbeTimeoutSeconds / 2));
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable);
  reachability.cancelProbe();
  EXPECT_TRUE(loop.runUntilIdle(Reachability::kProbeTimeoutSeconds / 2));
}

TEST_F(ReachabilityTest, ANewAddressCancelsTheProbeOfTheOldOne) {
  SilentPort silent;
  RefusingPort refusing;
  Reachability reachability(silent.url("/"));
  // Asked only to start the probe of the silent host.
  reachability.status();
  reachability.setProbeAddress(refusing.url("/"));
  EXPECT_TRUE(loop.runUntilIdle(Reachability::kProbeTimeoutSeconds / 2));
  EXPECT_EQ(reachability.status(), NetworkStatus::notReachable);
}

// The process's instance outlives each run loop; a probe that a loop's end dropped must not
// keep the next run from probing.
TEST(ReachabilityAcrossRuns, AProbeDroppedAtTheEndOfARunIsMadeAgainInTheNext) {
  Reachability reachability;
  // Held in an optional so that the port can close between the two runs while the address stays
  // the same.
  std::optional<SilentPort> silent(std::in_place);
  const std::string address = silent->url("/");
  {
    runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
    reachability.setProbeAddress(address);
    ASSERT_GT(loop.pendingActivities(), 0) << "the probe is in flight";
  }
  // The port now refuses connections.
  silent.reset();
  runloop::RunLoop loop(std::make_shared<runloop::VirtualClock>());
  // Asking starts the new probe. If the dropped one still counted as in flight, none would start
  // and the last check would read reachable.
  EXPECT_EQ(reachability.status(), NetworkStatus::reachable) << "the last answer stands";
  ASSERT_TRUE(loop.runUntilIdle());
  EXPECT_EQ(reachability.status(), NetworkStatus::notReachable);
}

TEST_F(ReachabilityTest, TheSharedInstanceTakesTheHostsOption) {
  Reachability& shared = Reachability::shared();
  EXPECT_EQ(&shared, &Reachability::shared());
  // The instance outlives this test, so its mode is put back at the end; the check in between is
  // an EXPECT, which goes on to that line even when it fails.
  const NetworkMode before = shared.mode();
  shared.setMode(NetworkMode::off);
  EXPECT_EQ(shared.status(), NetworkStatus::notReachable);
  shared.setMode(before);
}

}  // namespace
}  // namespace net
