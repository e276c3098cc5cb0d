#include "platform/line_open.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

using K = LineSpec::Kind;

TEST(LineOpenTest, ParsesComDeviceTexts) {
  struct {
    const char* text;
    int comPort;
    K kind;
    int fd;
    const char* host;
    int port;
    const char* path;
  } table[] = {
      {"stdio", 0, K::kStdio, -1, "", 0, ""},
      {"STDIO", 2, K::kStdio, -1, "", 0, ""},
      {"socket:5", 0, K::kSocket, 5, "", 0, ""},
      {"Telnet:12", 0, K::kTelnet, 12, "", 0, ""},
      {"tcp:127.0.0.1:2323", 0, K::kTcp, -1, "127.0.0.1", 2323, ""},
      {"tcp:bbs.local:23", 0, K::kTcp, -1, "bbs.local", 23, ""},
      {"tcp:[::1]:23", 0, K::kTcp, -1, "[::1]", 23, ""},
      {"listen:127.0.0.1:0", 0, K::kListen, -1, "127.0.0.1", 0, ""},
      {"unix:/run/bbs/node1", 0, K::kUnix, -1, "", 0, "/run/bbs/node1"},
      {"/dev/ttyUSB0", 3, K::kSerial, -1, "", 0, "/dev/ttyUSB0"},
      {"", 1, K::kSerial, -1, "", 0, "/dev/ttyS0"},
      {"", 4, K::kSerial, -1, "", 0, "/dev/ttyS3"},
  };
  for (auto& t : table) {
    LineSpec device;
    std::string error;
    ASSERT_TRUE(ParseComDevice(t.text, t.comPort, device, error)) << t.text << ": " << error;
    EXPECT_EQ(t.kind, device.kind) << t.text;
    EXPECT_EQ(t.fd, device.fd) << t.text;
    EXPECT_EQ(t.host, device.host) << t.text;
    EXPECT_EQ(t.port, device.port) << t.text;
    EXPECT_EQ(t.path, device.path) << t.text;
  }
}

TEST(LineOpenTest, RefusesTextsThatNameNoLine) {
  for (const char* text : {"socket:", "socket:x", "socket:-1", "tcp:host", "tcp:host:0", "tcp::23", "tcp:h:70000",
                           "listen:h:port", "unix:", "modem", "stdio:1", "COM1"}) {
    LineSpec device;
    std::string error;
    EXPECT_FALSE(ParseComDevice(text, 1, device, error)) << text;
    EXPECT_NE(std::string::npos, error.find(text)) << "the reason names the text: " << error;
  }
  LineSpec device;
  std::string error;
  EXPECT_FALSE(ParseComDevice("", 0, device, error)) << "no COMDEVICE and no COM port";
}

TEST(LineOpenTest, OpenReportsTheBackendsReason) {
  std::string error;
  EXPECT_FALSE(OpenComDevice("unix:/nonexistent/lumadex.sock", 0, error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/lumadex.sock")) << error;
}

}  // namespace
}  // namespace plat
