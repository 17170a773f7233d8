#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "support/child_process.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

TEST(Site, PortZeroPicksAFreeLoopbackPortAndPrintsIt) {
  test::ChildProcess site({TUNEVALE_SITE, "--port", "0", "--max-seconds", "60"});
  const std::string line = site.FirstStdoutLine(10s);
  const int port = std::stoi(line);
  ASSERT_GT(port, 0);
  ASSERT_LT(port, 65536);

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(Site, StopsByItselfAfterItsTime) {
  test::ChildProcess site({TUNEVALE_SITE, "--port", "0", "--max-seconds", "1"});
  EXPECT_EQ(site.Wait(15s), 0);
}

TEST(Site, RefusesBadOptions) {
  EXPECT_EQ(test::RunToEnd({TUNEVALE_SITE, "--port", "x"}).exitCode, 2);
  EXPECT_EQ(test::RunToEnd({TUNEVALE_SITE, "--port", "70000"}).exitCode, 2);
}

}  // namespace
}  // namespace tunevale
