// Connecting backends over loopback: tcp:, unix:, and the connection reset.
#include "platform/line_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/line_test_util.h"

namespace plat {
namespace {

using namespace testing_line;

// A listening socket on 127.0.0.1 with a free port.
struct LoopbackListener {
  LoopbackListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
    EXPECT_EQ(0, listen(fd, 1));
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~LoopbackListener() { ::close(fd); }
  int Accept() { return accept(fd, nullptr, nullptr); }
  int fd, port;
};

TEST(TcpLineTest, CleanStreamBothWaysAndEofOnClose) {
  LoopbackListener host;
  std::string error;
  auto line = ConnectTcp("127.0.0.1", host.port, error);
  ASSERT_TRUE(line) << error;
  int peer = host.Accept();
  ASSERT_GE(peer, 0);
  // No telnet here: a 255 is one byte and nothing is offered.
  line->Write(reinterpret_cast<const uint8_t*>("\xff\x01"), 2);
  line->Flush();
  EXPECT_EQ("\xff\x01", Drain(peer, 2));
  Put(peer, std::string("\xff\xfd\x01", 3));
  EXPECT_EQ(std::string("\xff\xfd\x01", 3), ReadLine(*line, 3));
  line->Close();
  EXPECT_EQ("", Drain(peer, 1, 500)) << "the door's own connection ends at close";
  ::close(peer);
}

TEST(TcpLineTest, ResetLosesCarrier) {
  LoopbackListener host;
  std::string error;
  auto line = ConnectTcp("127.0.0.1", host.port, error);
  ASSERT_TRUE(line) << error;
  int peer = host.Accept();
  linger lg{1, 0};  // close with RST
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  ::close(peer);
  EXPECT_TRUE(Eventually([&] {
    uint8_t b;
    line->Read(&b, 1);
    return !line->Carrier();
  }));
}

TEST(TcpLineTest, ConnectFailuresNameTheEndpoint) {
  int port;
  {
    LoopbackListener gone;  // a port that was free a moment ago
    port = gone.port;
  }
  std::string error;
  EXPECT_FALSE(ConnectTcp("127.0.0.1", port, error));
  EXPECT_NE(std::string::npos, error.find("127.0.0.1:" + std::to_string(port))) << error;
  EXPECT_NE(std::string::npos, error.find("refused")) << error;
}

TEST(UnixLineTest, ConnectsToLocalSocket) {
  std::string path = (std::filesystem::temp_directory_path() / ("luma_line_" + std::to_string(getpid()))).string();
  unlink(path.c_str());
  int lfd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(0, bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, listen(lfd, 1));
  std::string error;
  auto line = ConnectUnix(path, error);
  ASSERT_TRUE(line) << error;
  int peer = accept(lfd, nullptr, nullptr);
  line->Write(reinterpret_cast<const uint8_t*>("art"), 3);
  line->Flush();
  EXPECT_EQ("art", Drain(peer, 3));
  ::close(peer);
  EXPECT_TRUE(Eventually([&] {
    uint8_t b;
    line->Read(&b, 1);
    return !line->Carrier();
  }));
  ::close(lfd);
  unlink(path.c_str());

  EXPECT_FALSE(ConnectUnix(path, error));
  EXPECT_NE(std::string::npos, error.find(path)) << error;
}

}  // namespace
}  // namespace plat
