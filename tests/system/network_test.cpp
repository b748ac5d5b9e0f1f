// Connections raced over a name's addresses: one that drops every packet costs only a head start,
// never the whole deadline; and the one spelling of an address.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Native = SOCKET;
void CloseNative(Native s) {
  closesocket(s);
}
void NonBlocking(Native s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using Native = int;
void CloseNative(Native s) {
  ::close(s);
}
void NonBlocking(Native s) {
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "system/address_race.h"
#include "system/network.h"

namespace norvalume::system {
namespace {

// A listening socket on address:port (port 0: any), closed with the test.
struct Listener {
  Native s;
  int port = 0;
  Listener(const char* address, int wanted, int backlog) {
    std::string error;
    Connect("127.0.0.1", 9, std::chrono::steady_clock::now(), error);  // Winsock started
    s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(wanted));
    inet_pton(AF_INET, address, &a.sin_addr);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << address;
    EXPECT_EQ(listen(s, backlog), 0);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Listener() { CloseNative(s); }
};

TEST(Network, FamiliesTakeTurnsTheFirstFamilyFirst) {
  const struct {
    std::vector<int> families;
    std::vector<std::size_t> order;
  } cases[] = {
      {{6, 6, 6, 4, 4}, {0, 3, 1, 4, 2}},
      {{4, 6, 6}, {0, 1, 2}},
      {{4, 4}, {0, 1}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(RaceOrder(c.families), c.order);
}

// The first address drops what is sent to it (a listener whose queue is full), the second
// answers: the second is reached long before the deadline.
TEST(Network, AnAddressThatDropsEverythingDoesNotSpendTheDeadline) {
  const Listener live("127.0.0.1", 0, 8);
  const Listener dead("127.0.0.2", live.port, 0);
  std::vector<Native> filling;
  for (int i = 0; i < 4; ++i) {
    filling.push_back(socket(AF_INET, SOCK_STREAM, 0));
    NonBlocking(filling.back());
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(live.port));
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    connect(filling.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string error;
  const auto connection =
      ConnectToAddresses({"127.0.0.2", "127.0.0.1"}, live.port, deadline, error);
  ASSERT_NE(connection, nullptr) << error;
  const Native accepted = accept(live.s, nullptr, nullptr);
  ASSERT_NE(accepted, static_cast<Native>(-1)) << "the connection is the live address's";
  EXPECT_GT(send(accepted, "L", 1, 0), 0);
  std::string got;
  EXPECT_EQ(connection->ReceiveSome(got, deadline), "");
  EXPECT_EQ(got, "L");
  EXPECT_LT(std::chrono::steady_clock::now(), deadline);
  CloseNative(accepted);
  for (const Native s : filling) CloseNative(s);
  // Only dead addresses: the deadline ends the wait, with its reason.
  error.clear();
  EXPECT_EQ(
      ConnectToAddresses({"127.0.0.2"}, live.port,
                         std::chrono::steady_clock::now() + std::chrono::milliseconds(300), error),
      nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Network, AnAddressHasOneSpelling) {
  for (const char* spelling : {"127.0.0.1", "127.1", "127.0.1", "2130706433"})
    EXPECT_EQ(NumericAddress(spelling).value_or("none"), "127.0.0.1") << spelling;
  EXPECT_EQ(NumericAddress("0:0::1").value_or("none"), "::1");
  EXPECT_FALSE(NumericAddress("localhost"));
  EXPECT_FALSE(NumericAddress("rig-2.example"));
}

}  // namespace
}  // namespace norvalume::system
