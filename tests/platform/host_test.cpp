/*
 * Drives the HTTP host over real sockets, at first inside the test process and later as a spawned
 * program. The in-process tests load a dummy extension or put the web pack behind an HttpHost on a
 * port the kernel picks, send raw or composed requests, and compare replies, connection closings
 * and log lines. The limit tests set the other limits far out of reach, so that a closing can have
 * one cause only. The program tests pass arguments and environment to a child process, learn its
 * port from its first output line, and judge it by exit status, log and trace file. An object that
 * a server uses is declared before it, and logs are read after the server has stopped or the
 * process has ended.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/extension_library.h"
#include "platform/host/host_options.h"
#include "platform/host/http_host.h"
#include "tests/platform/http_client.h"
#include "tests/platform/webpack_fixture.h"

// POSIX leaves this declaration to the program. HostProcess copies these variables for its child,
// which is how a trace path set by TraceFile reaches the host program.
extern char** environ;

namespace natalfit::platform::host {
namespace {

namespace fs = std::filesystem;
using testing::Request;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that cannot be opened gives an empty string, not an error, so a test may poll a trace
// file before anything has written it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A trace file for the dummy extension, unique per test and process, removed afterwards.
class TraceFile {
 public:
  // Must run while a test is running, since current_test_info() is null otherwise, and before the
  // extension is loaded, since loading already writes to the trace. A file left under the same
  // name is removed first, so the text starts with this test's own "load".
  TraceFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            (std::string("natalfit_trace_") + info->name() + "_" + std::to_string(::getpid()) + ".txt");
    fs::remove(path_);
    ::setenv("NATALFIT_DUMMY_TRACE", path_.c_str(), 1);
  }
  // Removes the file last: an extension library declared after this object is destroyed before it,
  // so what its unloading writes still goes to this file and is cleaned up with it.
  ~TraceFile() {
    ::unsetenv("NATALFIT_DUMMY_TRACE");
    fs::remove(path_);
  }
  const fs::path& path() const { return path_; }
  std::string Text() const { return ReadFile(path_); }

 private:
  fs::path path_;
};

// The dummy extension served in process on a free port, with the log lines collected.
class HostTest : public ::testing::Test {
 protected:
  // The library is loaded in the initialiser list, the server is made from its entry point, and
  // Start comes last. Port 0 lets the kernel choose a free port, so tests running side by side do
  // not collide; server->Port() tells which one it was.
  HostTest() : library(NATALFIT_DUMMY_EXTENSION) {
    server = std::make_unique<HttpHost>(library.Proc(), HttpHost::Settings{"127.0.0.1", 0, 4},
                                        [this](const std::string& line) {
                                          // The lock pairs with the one in Lines(), as a line may
                                          // come from a server thread while the test's thread
                                          // reads.
                                          std::lock_guard<std::mutex> lock(mutex);
                                          lines_.push_back(line);
                                        });
    server->Start();
  }

  // Returns a copy, so the caller can walk through the lines without holding the lock. Tests that
  // count lines call server->Stop() first, because a reply can reach the client before its line is
  // logged.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines_;
  }

  // The order of these members matters. The trace must be set up before the library loads, and the
  // server, declared last, is destroyed first, while the extension's code, the mutex and the lines
  // it uses still exist.
  TraceFile trace;
  ExtensionLibrary library;
  std::mutex mutex;
  std::vector<std::string> lines_;
  std::unique_ptr<HttpHost> server;
};

TEST_F(HostTest, HandsTheRequestToTheExtensionAndItsAnswerBack) {
  ASSERT_NE(server->Port(), 0);
  EXPECT_EQ(library.Description(), "dummy extension");
  // The path is decoded for the extension and the query is not: "%41" arrives as "A", so the path
  // reads /echo/A. The body "IWEdit4=1991" has 7 + 1 + 4 = 12 bytes, the total of 12 expected
  // below.
  const auto r = Request(server->Port(), "POST", "/echo/%41?year=1991&town=x", "IWEdit4=1991",
                         "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: probe/1\r\nX-Test: abc\r\n");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body,
            "method=POST\npath=/echo/A\nquery=year=1991&town=x\ntype=application/x-www-form-urlencoded\n"
            "body=IWEdit4=1991\ntotal=12\nread_more=0\nagent=probe/1\nx-test=abc\nremote=127.0.0.1\nscript=\n"
            "vars=POST /echo/A year=1991&town=x 12 127.0.0.1\n"
            "unknown=(none)\n");
  EXPECT_EQ(r.headers.at("x-echo"), "yes");
  EXPECT_EQ(r.headers.at("content-type"), "text/plain");
  // The extension's own length and malformed lines are dropped; the server frames the body.
  EXPECT_EQ(r.headers.at("content-length"), std::to_string(r.body.size()));
  EXPECT_EQ(r.headers.count("bad name"), 0u);

  server->Stop();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The line shows /logged and not the requested /echo/A: the path to log is the extension's
  // choice when it gives one.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ POST /logged 200 \d+\.\d{3}ms)")))
      << lines[0];
}

// REMOTE_ADDR is the address of the connection the request came on, over IPv4 and IPv6.
TEST_F(HostTest, TheExtensionSeesEachClientsOwnAddress) {
  for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
    const auto r = Request(server->Port(), "GET", "/echo", "", "", source);
    ASSERT_EQ(r.status, 200) << source;
    EXPECT_TRUE(Contains(r.body, std::string("\nremote=") + source + "\n")) << r.body;
  }
  // A second host in the same process shares the already loaded extension. It is given no log
  // function, so this test says nothing about its lines.
  HttpHost v6(library.Proc(), HttpHost::Settings{"::1", 0, 1}, nullptr);
  v6.Start();
  const auto r = Request(v6.Port(), "GET", "/echo", "", "", "::1");
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(Contains(r.body, "\nremote=::1\n")) << r.body;
}

TEST_F(HostTest, StatusesComeFromTheExtensionOrItsFailure) {
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  // An extension may answer without sending a header of its own (/noheader), and its failure turns
  // into the host's fixed 500 page. A status that cannot be sent, 999, becomes 200 while the body
  // is kept.
  const Case cases[] = {{"/status/418", 418, "status\n"},
                        {"/noheader", 202, "bare"},
                        {"/error", 500, "Internal server error.\n"},
                        {"/status/999", 200, "status\n"}};
  for (const Case& c : cases) {
    const auto r = Request(server->Port(), "GET", c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
  const auto head = Request(server->Port(), "HEAD", "/echo");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
}

TEST_F(HostTest, RefusesBodiesBeyondTheLimit) {
  // Only the head is sent and no body follows, so the 413 has to come from the declared length
  // alone, here one byte more than allowed.
  const auto declared = testing::Exchange(
      server->Port(), "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(kMaxRequestBody + 1) + "\r\n\r\n");
  EXPECT_EQ(declared.status, 413);
  EXPECT_EQ(declared.cache_control_count, 1);
  // A chunked body is counted as it arrives.
  std::string chunked = "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(64 * 1024, 'a');
  char size[16];
  // The chunk size goes out in hexadecimal: 65536 gives "10000\r\n", 7 characters and the
  // terminating zero, which fits the 16 bytes.
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  // The condition is "at most the limit" before a chunk is added, so the sum always ends above it.
  // With a limit of 131072, chunks would be added at 0, 65536 and 131072, giving 196608 bytes.
  for (std::size_t sent = 0; sent <= kMaxRequestBody; sent += chunk.size()) chunked += size + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_EQ(testing::Exchange(server->Port(), chunked).status, 413);
  // A body within the limit is still served after the two refusals. It is made of "b" so that the
  // check on the log below can recognise it.
  EXPECT_EQ(Request(server->Port(), "POST", "/echo", std::string(1000, 'b')).status, 200);
  server->Stop();
  for (const std::string& line : Lines()) EXPECT_FALSE(Contains(line, "bbbb")) << line;
}

TEST_F(HostTest, LogsNeitherQueryNorBody) {
  Request(server->Port(), "POST", "/nolog?birth=1991-07-04", "IWEdit4=1991&IWEdit2=4",
          "Content-Type: application/x-www-form-urlencoded\r\n");
  Request(server->Port(), "GET", "/echo?birth=1991-07-04");
  server->Stop();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_FALSE(Contains(line, "1991")) << line;
    EXPECT_FALSE(Contains(line, "birth")) << line;
  }
  // Without the extension's log path the decoded path stands, without its query.
  EXPECT_TRUE(Contains(lines[0] + lines[1], " POST /nolog 200 "));
}

TEST_F(HostTest, ServesManyClientsAtOnce) {
  // The client threads only count, and the one check is made after they are joined. A true
  // comparison adds 1, so 8 clients with 25 requests each must give 200, although the server has
  // only 4 threads.
  std::atomic<int> ok{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&] {
      for (int i = 0; i < 25; ++i) ok += Request(server->Port(), "GET", "/status/204").status == 204;
    });
  }
  for (auto& c : clients) c.join();
  EXPECT_EQ(ok, 200);
}

TEST_F(HostTest, RefusesMalformedRequestHeadsBeforeTheExtension) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  using namespace std::string_literals;
  const std::string close = "Connection: close\r\n";
  // The s suffix keeps the bytes behind an embedded NUL; a plain literal turned into a std::string
  // would end there, and the request would be cut short. Among the allowed cases, "%68" is "h", so
  // the path is /echo again, and the "%0a" is accepted because it stands in the query; the same
  // bytes in the path are refused above.
  const Case cases[] = {
      {"NUL in the path", "GET /echo\0x HTTP/1.1\r\nHost: a\r\n"s + close + "\r\n", 400},
      {"NUL in the query", "GET /echo?a=\0x HTTP/1.1\r\nHost: a\r\n"s + close + "\r\n", 400},
      {"control byte in the path", "GET /ec\x01ho HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 400},
      {"DEL in the path", "GET /ec\x7Fho HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 400},
      {"encoded control byte", "GET /ec%0aho HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 400},
      {"encoded NUL", "GET /echo%00 HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 400},
      {"HTTP/1.1 without Host", "GET /echo HTTP/1.1\r\n" + close + "\r\n", 400},
      {"conflicting Content-Length",
       "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 5\r\n" + close + "\r\nabcde", 400},
      {"repeated Content-Length",
       "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\ncontent-length: 3\r\n" + close + "\r\nabc", 400},
      // What stays allowed.
      {"HTTP/1.0 without Host", "GET /echo HTTP/1.0\r\n\r\n", 200},
      {"encoded printable bytes", "GET /ec%68o?x=%0a HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 200},
      {"one Content-Length", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n" + close + "\r\nabc", 200},
  };
  for (const Case& c : cases) {
    auto r = testing::Exchange(server->Port(), c.request);
    EXPECT_EQ(r.status, c.status) << c.what;
    // The reply is not const so that the headers can be read with [], where a missing one counts
    // as empty and fails the comparison instead of throwing. The two types tell who answered: the
    // charset belongs to the host's own refusal, the plain type to the extension.
    EXPECT_EQ(r.headers["content-type"], c.status == 400 ? "text/plain; charset=utf-8" : "text/plain") << c.what;
    EXPECT_EQ(r.cache_control_count, 1) << c.what;
    if (c.status == 400) {
      EXPECT_EQ(r.body, "Bad request.\n") << c.what;
    }
  }
  server->Stop();
  int refused = 0;
  for (const std::string& line : Lines()) refused += Contains(line, " - 400 ");
  // Nine of the twelve cases expect 400. The search text has a dash where the path would stand, so
  // the refused target itself is not written to the log.
  EXPECT_EQ(refused, 9);
}

// Every request has one reading only: where a proxy in front could read it otherwise, or the
// library cannot read it at all, it is refused at once and the connection closed, so that nothing
// after it is taken for a next request.
TEST_F(HostTest, RequestsThatCouldBeReadTwoWaysAreRefusedAndTheConnectionClosed) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string post = "POST /echo HTTP/1.1\r\nHost: a\r\n";
  // Ends the field line before it and the head.
  const std::string chunks = "\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
  // What a desync would serve as a second request.
  const std::string smuggled = "GET /status/201 HTTP/1.1\r\nHost: a\r\n\r\n";
  // The follow-up request shows which reading was taken. The chunked body in `chunks` is 13 bytes
  // long. Reading by "Content-Length: 3" would take "3\r\n" as the body and go on at "abc", and
  // reading by "Content-Length: 17" would swallow the 13 bytes and "GET " of the follow-up.
  const Case cases[] = {
      {"Content-Length with chunked", post + "Transfer-Encoding: chunked\r\nContent-Length: 3" + chunks + smuggled,
       400},
      {"chunked with Content-Length", post + "Content-Length: 17\r\nTransfer-Encoding: chunked" + chunks + smuggled,
       400},
      {"a coding without chunked", post + "Transfer-Encoding: gzip\r\n\r\nabc", 400},
      {"chunked not last", post + "Transfer-Encoding: chunked, identity" + chunks + smuggled, 400},
      {"an empty coding", post + "Transfer-Encoding: ,\r\n\r\nabc", 400},
      {"a coding before chunked", post + "Transfer-Encoding: gzip, chunked" + chunks + smuggled, 501},
      {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked" + chunks + smuggled, 501},
      {"chunked with a trailing blank", post + "Transfer-Encoding: chunked " + chunks + smuggled, 501},
      {"a coding on a GET", "GET /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n" + smuggled, 400},
      {"no method or version", "HELLO\r\n\r\n" + smuggled, 400},
      {"a method alone", "GET\r\n\r\n", 400},
      {"a blank before the method", " GET /echo HTTP/1.1\r\nHost: a\r\n\r\n" + smuggled, 400},
      {"a method that is no token", "G@T /echo HTTP/1.1\r\nHost: a\r\n\r\n" + smuggled, 400},
      {"a blank before a colon", post + "Transfer-Encoding : chunked\r\nContent-Length: 3\r\n\r\nabc" + smuggled,
       400},
      {"two hosts", "GET /echo HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n" + smuggled, 400},
  };
  for (const Case& c : cases) {
    testing::Connection connection(server->Port());
    ASSERT_TRUE(connection.Send(c.request)) << c.what;
    bool closed = false;
    // The read has to end because the server closed the connection, not because the minute passed,
    // and `closed` tells the two apart. No case asks for the closing with "Connection: close", so
    // it is the server's decision.
    const std::string raw = connection.Read(std::chrono::seconds(60), &closed);
    auto reply = testing::ParseReply(raw);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_TRUE(closed) << c.what;
    // The search starts at offset 1 to pass over the status line of the first reply. A further
    // "HTTP/1.1 " would mean that the bytes after the refused request were answered as well.
    EXPECT_EQ(raw.find("HTTP/1.1 ", 1), std::string::npos) << c.what << ": " << raw;
    EXPECT_EQ(reply.headers["connection"], "close") << c.what;
    EXPECT_EQ(reply.headers["cache-control"], "no-store") << c.what;
    EXPECT_EQ(reply.headers["x-frame-options"], "DENY") << c.what;
    EXPECT_EQ(reply.body, c.status == 400 ? "Bad request.\n" : "Transfer coding not implemented.\n") << c.what;
  }
  // What stays allowed: chunked alone, in any case; no coding on a plain GET.
  for (const char* coding : {"chunked", "Chunked"}) {
    const auto r = testing::Exchange(
        server->Port(), post + "Connection: close\r\nTransfer-Encoding: " + coding + chunks);
    EXPECT_EQ(r.status, 200) << coding;
    // The extension gets the three bytes of the chunk without the chunk framing.
    EXPECT_TRUE(Contains(r.body, "body=abc\n")) << coding;
  }
  server->Stop();
  // The extension saw none of the refused requests, nor any smuggled one.
  for (const std::string& line : Lines()) EXPECT_FALSE(Contains(line, "/logged 201")) << line;
  // One line for each of the 15 refused requests and one for each of the two spellings of
  // "chunked", 17 together. A follow-up request that was served would add a line.
  EXPECT_EQ(Lines().size(), std::size(cases) + 2);
}

TEST_F(HostTest, EveryAnswerCarriesTypeNoStoreAndFramingHeaders) {
  const std::string close = "Connection: close\r\n";
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"the extension's page", "GET /echo HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 200},
      {"the extension's failure", "GET /error HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 500},
      {"the host's refusal", "GET /\x01 HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 400},
      // The library's own answers.
      {"unsupported version", "GET /echo HTTP/2.0\r\nHost: a\r\n" + close + "\r\n", 505},
      {"target too long", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\nHost: a\r\n" + close + "\r\n", 414},
      {"head too large", "GET /echo HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(40000, 'a') + "\r\n\r\n", 431},
      {"malformed Content-Length", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: x\r\n" + close + "\r\n", 400},
  };
  // The cases take their answers from three places, the extension, the host and the HTTP library,
  // and each place has to end up with the same set of headers. The count of 1 catches a
  // Cache-Control that is added a second time on top of an existing one.
  for (const auto& c : cases) {
    auto r = testing::Exchange(server->Port(), c.request);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_FALSE(r.headers["content-type"].empty()) << c.what;
    EXPECT_EQ(r.headers["cache-control"], "no-store") << c.what;
    EXPECT_EQ(r.cache_control_count, 1) << c.what;
    EXPECT_EQ(r.headers["x-frame-options"], "DENY") << c.what;
    EXPECT_EQ(r.headers["content-security-policy"], "frame-ancestors 'none'") << c.what;
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff") << c.what;
  }
}

TEST_F(HostTest, LibraryMessagesOfOneKindAreLoggedOnceInAWhile) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(testing::Exchange(server->Port(), "GET /echo HTTP/2.0\r\nHost: a\r\n\r\n").status, 505);
  }
  server->Stop();
  int shown = 0;
  // rfind with position 0 can match only at the start of the line, so this counts lines with that
  // prefix. All five requests get their 505, yet the message about them is written once.
  for (const std::string& line : Lines()) shown += line.rfind("libmicrohttpd: Error processing request", 0) == 0;
  EXPECT_EQ(shown, 1);
}

// A server with small limits: two connections per client address, four in all, one second for a
// request head.
class HostLimitsTest : public ::testing::Test {
 protected:
  // The address limit (2) is below the total (4), so one address can reach its share while others
  // still find room. A minimum rate of 0 cannot be undershot, which leaves the head time-out as
  // the only limit on slow clients here.
  HostLimitsTest() : library(NATALFIT_DUMMY_EXTENSION) {
    HttpHost::Settings settings;
    settings.bind = "127.0.0.1";
    settings.port = 0;
    settings.threads = 1;
    settings.max_connections = 4;
    settings.max_connections_per_client = 2;
    settings.head_timeout = head_timeout;
    // Only the head time-out can close an idle connection within the tests' waits.
    settings.idle_timeout = 600;
    settings.request_timeout = 600;
    settings.min_rate = 0;
    server = std::make_unique<HttpHost>(library.Proc(), settings, nullptr);
    server->Start();
  }

  // A full request from `source` on a connection of its own.
  int StatusFrom(const char* source) {
    // The request asks for the connection to be closed, so Read can end with the reply and need
    // not wait out its minute. A connection that is closed without a reply gives status 0.
    testing::Connection c(server->Port(), source);
    c.Send("GET /status/204 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    return testing::ParseReply(c.Read(std::chrono::seconds(60))).status;
  }

  // Has its value before the constructor's body copies it into the settings. As in HostTest, the
  // library is declared before the server and so outlives it.
  const unsigned head_timeout = 1;
  ExtensionLibrary library;
  std::unique_ptr<HttpHost> server;
};

TEST_F(HostLimitsTest, UnfinishedHeadsAreClosedAfterTheirTimeOut) {
  testing::Connection idle(server->Port());
  testing::Connection partial(server->Port(), "127.0.0.2");
  ASSERT_TRUE(idle.Ok() && partial.Ok());
  ASSERT_TRUE(partial.Send("GET /status/204 HTTP/1.1\r\nHo"));
  // Trickling bytes does not extend the time for the head.
  for (int i = 0; i < 4; ++i) {
    // Four pauses of 400 ms make 1.6 s, more than the one second allowed for a head, while each
    // single pause is shorter than that. A time-out that started anew with each byte would
    // therefore not close this connection. The result of Send is ignored, as the server may
    // already have closed it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    partial.Send("o");
  }
  bool closed = false;
  EXPECT_EQ(idle.Read(std::chrono::seconds(60), &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(partial.Read(std::chrono::seconds(60), &closed), "");
  EXPECT_TRUE(closed);
  // A kept-alive connection may wait as long for its next head, no longer.
  testing::Connection kept(server->Port());
  kept.Send("GET /status/204 HTTP/1.1\r\nHost: a\r\n\r\n");
  const std::string first = kept.Read(std::chrono::seconds(60), &closed);
  EXPECT_EQ(testing::ParseReply(first).status, 204);
  // If the first read already ran until the server closed, the time-out has been seen. Otherwise
  // the connection is still open and has to be closed while the second read waits.
  if (!closed) {
    kept.Read(std::chrono::seconds(60), &closed);
    EXPECT_TRUE(closed);
  }
  EXPECT_EQ(StatusFrom("127.0.0.1"), 204);
}


TEST_F(HostLimitsTest, OneClientAddressGetsItsShareOnly) {
  testing::Connection a(server->Port());
  testing::Connection b(server->Port());
  // An unfinished head keeps a connection occupied without being answered, so these two use up the
  // share of 127.0.0.1. The pause that follows is much shorter than the one-second head time-out,
  // so both are still open when the third comes.
  a.Send("GET /sta");
  b.Send("GET /sta");
  // Let the server take both before the third comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  testing::Connection third(server->Port());
  third.Send("GET /status/204 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  bool closed = false;
  const std::string refused = third.Read(std::chrono::seconds(60), &closed);
  // Closed at once; the head time-out (1 s) would not matter here, as the head was complete.
  EXPECT_TRUE(closed);
  // Status 0 means there was no reply to parse: the connection beyond the share is dropped without
  // an HTTP answer. Another address is served right after, as the total of four is not reached.
  EXPECT_EQ(testing::ParseReply(refused).status, 0);
  EXPECT_EQ(StatusFrom("127.0.0.3"), 204);
}

// A server with the limits on whole requests alone: `request_timeout` seconds and `min_rate` bytes
// a second, no head time-out within the tests' waits, at most `max_connections` connections.
std::unique_ptr<HttpHost> DeadlineServer(ExtensionLibrary& library, unsigned request_timeout, unsigned min_rate,
                                         unsigned max_connections = 64) {
  // The limit per client is set equal to the total, so it can never be the one that acts first.
  // The server keeps using the library's entry point, so the caller must declare the library
  // before the server it gets back.
  HttpHost::Settings settings;
  settings.port = 0;
  settings.threads = 2;
  settings.max_connections = max_connections;
  settings.max_connections_per_client = max_connections;
  settings.head_timeout = 600;
  settings.idle_timeout = 600;
  settings.request_timeout = request_timeout;
  settings.min_rate = min_rate;
  auto server = std::make_unique<HttpHost>(library.Proc(), settings, nullptr);
  server->Start();
  return server;
}

// Whether the server closes `c` without an answer before a minute passes.
bool ClosedUnanswered(testing::Connection& c) {
  // The expectation is there to print an unexpected answer; the returned value lets the caller
  // report which connection failed. `closed` stays false when the minute passes without a closing,
  // and that counts as a failure too.
  bool closed = false;
  const std::string answer = c.Read(std::chrono::seconds(60), &closed);
  EXPECT_EQ(answer, "");
  return closed && answer.empty();
}

TEST(HostDeadlines, AMissingOrTrickledBodyIsClosedAtTheMinimumRate) {
  ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
  // A deadline far beyond the test's waits: only the rate can close these.
  auto server = DeadlineServer(library, 3600, 100);
  const std::string head = "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n";
  testing::Connection missing(server->Port(), "127.0.0.2");
  testing::Connection trickled(server->Port(), "127.0.0.3");
  ASSERT_TRUE(missing.Send(head));
  ASSERT_TRUE(trickled.Send(head));
  std::thread trickle([&] {
    // One byte every 250 ms is 4 bytes a second, far below the minimum of 100. The loop ends when
    // Send fails after the closing, and after 40 rounds (10 s) at the latest, so the join below
    // cannot hang.
    for (int i = 0; i < 40 && trickled.Send("x"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  });
  EXPECT_TRUE(ClosedUnanswered(missing));
  EXPECT_TRUE(ClosedUnanswered(trickled));
  trickle.join();
  // A request that comes at once is served, and so is one whose answer takes longer than its
  // first second: the rate counts only while the request arrives.
  testing::Connection slow(server->Port());
  slow.Send("GET /sleep/2500 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(testing::ParseReply(slow.Read(std::chrono::seconds(60))).status, 204);
  EXPECT_EQ(Request(server->Port(), "POST", "/echo", std::string(1000, 'b')).status, 200);
}

TEST(HostDeadlines, TheWholeRequestHasItsDeadlineHowEverFastItsBytesCome) {
  ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
  // One second for the whole request and a minimum rate of 0, so only the deadline can close these
  // connections.
  auto server = DeadlineServer(library, 1, 0);
  // A head that never ends, and a body that never ends, each sent faster than any minimum.
  testing::Connection head(server->Port(), "127.0.0.2");
  testing::Connection body(server->Port(), "127.0.0.3");
  ASSERT_TRUE(head.Send("GET /echo HTTP/1.1\r\nHost: a\r\n"));
  ASSERT_TRUE(body.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 100000\r\n\r\n"));
  std::atomic<bool> done{false};
  std::thread feed([&] {
    // Neither request can complete: 600 rounds of 100 bytes make 60000 of the 100000 declared, and
    // the head never gets its empty line. In the one second allowed the head grows by only about
    // 20 lines of 110 bytes, so its size is not what ends it.
    for (int i = 0; i < 600 && !done; ++i) {
      head.Send("X-More: " + std::string(100, 'h') + "\r\n");
      body.Send(std::string(100, 'b'));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  EXPECT_TRUE(ClosedUnanswered(head));
  EXPECT_TRUE(ClosedUnanswered(body));
  // The feeding thread refers to the two connections and the flag, so it is stopped and joined
  // before any of them goes out of scope.
  done = true;
  feed.join();
  // On a kept-alive connection the next request's deadline runs from the previous answer.
  testing::Connection kept(server->Port());
  kept.Send("GET /status/204 HTTP/1.1\r\nHost: a\r\n\r\n");
  // Half a second is enough for the answer and shorter than the one-second deadline, so the
  // connection is still open for the next post. That post sends 3 of its 10 bytes and then nothing
  // more.
  const auto first = testing::ParseReply(kept.Read(std::chrono::milliseconds(500)));
  EXPECT_EQ(first.status, 204);
  kept.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_TRUE(ClosedUnanswered(kept));
}

// When every connection is taken, the one that has waited longest for its request gives way to
// the newcomer; one whose request is being answered does not.
TEST(HostLimits, AFullServerMakesRoomByClosingTheLongestWaitingRequest) {
  ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
  auto server = DeadlineServer(library, 3600, 0, 3);
  testing::Connection answering(server->Port(), "127.0.0.2");
  answering.Send("GET /sleep/1500 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  // The pauses fix the order of events. The sleeping request is being answered before the others
  // connect, and the two idle ones start 100 ms apart, so the first has clearly waited longer. The
  // visitor comes after about 400 ms, well within the 1500 ms the answer takes, and finds all
  // three places taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::unique_ptr<testing::Connection>> idle;
  for (const char* source : {"127.0.0.3", "127.0.0.4"}) {
    idle.push_back(std::make_unique<testing::Connection>(server->Port(), source));
    idle.back()->Send("GET /sta");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  testing::Connection visitor(server->Port(), "127.0.0.5");
  visitor.Send("GET /status/204 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(testing::ParseReply(visitor.Read(std::chrono::seconds(60))).status, 204);
  EXPECT_TRUE(ClosedUnanswered(*idle[0]));
  bool closed = false;
  // A short look is enough: the visitor already has its answer, so room has been made, and this
  // younger connection must not have been closed as well.
  idle[1]->Read(std::chrono::milliseconds(100), &closed);
  EXPECT_FALSE(closed);
  EXPECT_EQ(testing::ParseReply(answering.Read(std::chrono::seconds(60))).status, 204);
}

// The web pack behind the real server: the page, a post from it, and what the log shows.
webpack::TIWApplication* g_served = nullptr;
// The host takes a plain function, which cannot carry an application with it, so the application
// is passed through g_served. It must be set before the server starts and may be cleared only
// after Stop, when no request can be running.
std::uint32_t ServeTestApplication(extension::ExtensionControlBlock* block) {
  return webpack::ServeBlock(*g_served, *block);
}

TEST(HostWithWebPack, ServesTheFormAndAppliesItsPost) {
  webpack::testing::FormLog log;
  // The form factory and the form it makes hold a reference to `log`, so `log` is declared before
  // the application, and the application before the server that calls into it.
  webpack::TIWApplication app([&log] { return std::make_unique<webpack::testing::TestForm>(log); },
                              webpack::testing::TestController(), {{}, std::chrono::minutes(1), false});
  g_served = &app;
  std::mutex mutex;
  std::vector<std::string> lines;
  HttpHost server(&ServeTestApplication, {"127.0.0.1", 0, 2}, [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  server.Start();
  const auto page = Request(server.Port(), "GET", "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.cache_control_count, 1);
  EXPECT_EQ(page.headers.at("cache-control"), "no-store");
  EXPECT_EQ(page.headers.at("referrer-policy"), "no-referrer");
  const std::string action = webpack::testing::ActionOf(page.body);
  ASSERT_FALSE(action.empty());
  const auto result = Request(server.Port(), "POST", action, "NameEdit=1991-07-04&_event=Go",
                              "Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(Contains(result.body, ">name=1991-07-04</span>"));
  // The last segment of the form's action must stay out of the log: the post is logged as /EXEC/1
  // without it. The posted date is likewise shown on the page but may not appear in a line.
  const std::string id = action.substr(action.rfind('/') + 1);
  server.Stop();
  g_served = nullptr;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Contains(lines[0], " GET / 200 ")) << lines[0];
  EXPECT_TRUE(Contains(lines[1], " POST /EXEC/1 200 ")) << lines[1];
  for (const std::string& line : lines) {
    EXPECT_FALSE(Contains(line, id)) << line;
    EXPECT_FALSE(Contains(line, "1991")) << line;
  }
}

// The web pack behind the real server counts sessions by the address each connection comes
// from, and serves two posts of one session that arrive at once one after the other.
TEST(HostWithWebPack, SessionsAreCountedPerClientAddressAndADoubleClickIsServedTwice) {
  webpack::testing::FormLog log;
  webpack::TApplicationOptions options;
  options.StartReaper = false;
  options.MaxSessionsPerClient = 2;
  webpack::TIWApplication app([&log] { return std::make_unique<webpack::testing::TestForm>(log); },
                              webpack::testing::TestController(), std::move(options));
  g_served = &app;
  HttpHost server(&ServeTestApplication, {"127.0.0.1", 0, 4}, nullptr);
  server.Start();
  std::string action;
  // Each plain GET opens a session, so two rounds use up the limit of 2 and the third request is
  // refused with 429. `action` keeps the address of the second session, which the double click
  // below posts to; a post to an existing session is not held against the limit.
  for (int i = 0; i < 2; ++i) {
    const auto page = Request(server.Port(), "GET", "/", "", "", "127.0.0.2");
    ASSERT_EQ(page.status, 200);
    action = webpack::testing::ActionOf(page.body);
  }
  const auto refused = Request(server.Port(), "GET", "/", "", "", "127.0.0.2");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.headers.at("retry-after"), "60");
  EXPECT_TRUE(Contains(refused.body, webpack::kTooManySessionsText));
  EXPECT_EQ(Request(server.Port(), "GET", "/", "", "", "127.0.0.3").status, 200);

  // A double click: the first post is held in its handler while the second arrives.
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.hold_clicks = true;
  }
  // The length is counted by hand: "_event=Go" has 9 bytes. It must be changed together with the
  // body.
  const std::string post = "POST " + action +
                           " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n_event=Go";
  testing::Connection first(server.Port(), "127.0.0.2");
  testing::Connection second(server.Port(), "127.0.0.2");
  ASSERT_TRUE(first.Send(post));
  {
    std::unique_lock<std::mutex> lock(log.mutex);
    // The second post may be sent only when the first is known to be inside its handler; otherwise
    // either could be the one that is held.
    log.changed.wait(lock, [&] { return log.inside_click; });
  }
  ASSERT_TRUE(second.Send(post));
  // Gives the second post time to arrive while the first still holds the session. Only then is the
  // handler released, and the notification wakes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.release = true;
  }
  log.changed.notify_all();
  for (testing::Connection* c : {&first, &second}) {
    const auto reply = testing::ParseReply(c->Read(std::chrono::seconds(60)));
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(Contains(reply.body, webpack::kSessionNotFoundText));
    EXPECT_TRUE(Contains(reply.body, ">name=2006</span>"));
  }
  // Both posts are answered with the page as it stands after the click, but the click handler has
  // run only once.
  EXPECT_EQ(log.clicks, 1);
  server.Stop();
  g_served = nullptr;
}

TEST(HostLog, LineKeepsOnlyPrintableAsciiAndCutsLongPaths) {
  using namespace std::chrono;
  const auto when = system_clock::time_point(seconds(1798329600));  // 2026-12-27T00:00:00Z
  // Microseconds are shown as milliseconds with three decimals: 12345 gives 12.345 and 5 gives
  // 0.005.
  EXPECT_EQ(FormatLogLine(when, "GET", "/EXEC/3", 200, microseconds(12345)),
            "2026-12-27T00:00:00Z GET /EXEC/3 200 12.345ms");
  EXPECT_EQ(FormatLogLine(when, "GET", "/a b\n\x01\xD0\x90", 404, microseconds(5)),
            "2026-12-27T00:00:00Z GET /a?b???? 404 0.005ms");
  // An empty method or path is written as "-", so a line has the same number of fields in any
  // case.
  EXPECT_EQ(FormatLogLine(when, "", "", 500, {}), "2026-12-27T00:00:00Z - - 500 0.000ms");
  const std::string line = FormatLogLine(when, "GET", "/" + std::string(300, 'x'), 200, {});
  // The path of 301 characters is cut to 100, the slash and 99 times "x".
  EXPECT_TRUE(Contains(line, " /" + std::string(99, 'x') + " 200 "));
}

TEST(HostOptions, DefaultsAndFlags) {
  // The second argument is the extension to use when no --extension is given; the next call shows
  // that the flag wins. Values are accepted both as "--name value" and as "--name=value".
  const HostOptions d = ParseHostOptions({}, "/lib/ext.so");
  EXPECT_EQ(d.bind, "127.0.0.1");
  EXPECT_EQ(d.port, 8080);
  EXPECT_GE(d.threads, 1u);
  EXPECT_EQ(d.extension, "/lib/ext.so");
  const HostOptions o =
      ParseHostOptions({"--bind", "::1", "--port=0", "--threads", "3", "--extension=/x.so"}, "");
  EXPECT_EQ(o.bind, "::1");
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.threads, 3u);
  EXPECT_EQ(o.extension, "/x.so");
  EXPECT_EQ(d.max_connections, 4096u);
  EXPECT_EQ(d.max_connections_per_client, 64u);
  EXPECT_EQ(d.head_timeout, 10u);
  EXPECT_EQ(d.request_timeout, 20u);
  EXPECT_EQ(d.min_rate, 500u);
  const HostOptions deadlines = ParseHostOptions({"--request-timeout", "5", "--min-rate=0"}, "/x.so");
  EXPECT_EQ(deadlines.request_timeout, 5u);
  EXPECT_EQ(deadlines.min_rate, 0u);
  // The session limits have no default here: they are empty until a flag sets them, so that "not
  // given" can be told from a number.
  EXPECT_FALSE(d.max_sessions);
  EXPECT_FALSE(d.session_timeout);
  EXPECT_FALSE(d.max_sessions_per_client);
  const HostOptions limits = ParseHostOptions({"--max-connections", "100", "--max-per-client=5", "--head-timeout", "3",
                                               "--max-sessions", "7", "--session-timeout=2",
                                               "--max-sessions-per-client", "3"},
                                              "/x.so");
  EXPECT_EQ(limits.max_connections, 100u);
  EXPECT_EQ(limits.max_connections_per_client, 5u);
  EXPECT_EQ(limits.head_timeout, 3u);
  EXPECT_EQ(limits.max_sessions, 7ul);
  EXPECT_EQ(limits.session_timeout, 2ul);
  EXPECT_EQ(limits.max_sessions_per_client, 3ul);
  // Asking for help needs no extension, whereas the empty argument list among the cases below
  // throws with the same empty default.
  EXPECT_TRUE(ParseHostOptions({"--help"}, "").help);
  const std::vector<std::vector<std::string>> bad = {
      {"--port", "70000"}, {"--port", "-1"}, {"--port", "8o"}, {"--threads"}, {"--verbose"}, {"serve"}, {},
      // A limit of nothing would refuse everyone.
      {"--max-connections", "0"}, {"--max-per-client", "0"}, {"--head-timeout", "0"}, {"--max-sessions", "0"},
      {"--session-timeout", "0"}, {"--max-sessions-per-client", "0"}, {"--max-sessions-per-client"},
      {"--request-timeout", "0"}, {"--min-rate", "-1"}, {"--min-rate", "x"}};
  for (const auto& args : bad) EXPECT_THROW(ParseHostOptions(args, ""), UsageError) << args.size();
}

TEST(HostServer, RefusesAnAddressItCannotUse) {
  ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
  // Only a numeric address will do, and the name is refused by Start, not by the constructor. The
  // same holds for a port that is taken, as the second host shows by asking for the one the first
  // is listening on.
  HttpHost byname(library.Proc(), {"localhost", 0, 1}, {});
  EXPECT_THROW(byname.Start(), std::runtime_error);
  HttpHost first(library.Proc(), {"127.0.0.1", 0, 1}, {});
  first.Start();
  HttpHost second(library.Proc(), {"127.0.0.1", first.Port(), 1}, {});
  EXPECT_THROW(second.Start(), std::runtime_error);
}

TEST(ExtensionLibraryTest, UnloadTerminatesThenRunsTheFinalisations) {
  TraceFile trace;
  {
    ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
    EXPECT_EQ(trace.Text(), "load\n");
    // Unload may be called again, and the destructor may follow it: the trace stays the same, so
    // terminating and the finalisations happen once.
    library.Unload();
    EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
    library.Unload();
  }
  EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
  EXPECT_THROW(ExtensionLibrary("/nonexistent/extension.so"), ExtensionError);
}

// The host program run with `args` and extra environment variables, its output and its log read
// through pipes. Killed if a test leaves it running.
class HostProcess {
 public:
  // Started in working_dir when it is not empty, else in the test's own directory.
  explicit HostProcess(std::vector<std::string> args, const std::vector<std::string>& env = {},
                       const std::string& working_dir = "") {
    int out[2];
    int err[2];
    // When there are no pipes nothing is started: pid_ stays 0 and Started() is false.
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its output and its log into the pipes through descriptors 1 and 2, and
    // drops the ends that only the test reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // Changes the directory of the child alone. It takes effect before the program is executed, so
    // a relative program path would then be looked up from working_dir.
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    // The program's name has to be argument 0. It is inserted before the pointers for argv are
    // taken, because inserting moves the strings; for the same reason envp is filled only when
    // `variables` is complete.
    args.insert(args.begin(), NATALFIT_HOST_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = env;
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);  // the first of a name wins
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    // posix_spawn returns an error number, and on failure the content of pid_ cannot be relied on,
    // so it is set back to 0.
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    // The test then closes its own copies of the write ends. While it held one, the pipe would
    // never report its end, and Log() would wait forever.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~HostProcess() {
    // Wait() sets pid_ to 0 once the process is collected, so a number the system may have given
    // to another process is not signalled here. The waitpid after the kill leaves no zombie
    // behind.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }

  bool Started() const { return pid_ > 0; }
  // Only for a process that has started and is not yet collected: with pid_ at 0, kill would
  // signal the test's whole process group.
  void Signal(int signal_number) { ::kill(pid_, signal_number); }

  // The first line of its output, without waiting more than a minute.
  std::string FirstLine() {
    // Reads one byte at a time, so nothing behind the newline is taken from the pipe. When the
    // program ends without printing, the read returns 0 and the line stays empty, for which PortOf
    // gives 0.
    std::string line;
    char c = 0;
    pollfd p{out_, POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0 && ::read(out_, &c, 1) == 1) line += c;
    return line;
  }

  // Waits up to `bound` for it to end; its exit status, or -1 when it did not end.
  int Wait(std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // WNOHANG returns at once while the process is running, so the loop looks every 20 ms until
      // the deadline.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        // A process ended by a signal is reported the way shells do it, as 128 plus the signal
        // number: 143 for SIGTERM (15). It can thus not be mistaken for a normal exit with 0, 1 or
        // 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ is kept, so the destructor still kills and collects the process.
    return -1;
  }

  // Its whole log; only once it has ended.
  std::string Log() {
    // Reads until the pipe reports its end, which comes when the process has closed its side;
    // before that the call would block. Nothing empties the pipe earlier, so the log has to fit
    // into its buffer.
    std::string log;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;) log.append(buffer, static_cast<std::size_t>(n));
    return log;
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  int err_ = -1;
};

std::uint16_t PortOf(const std::string& first_line) {
  std::smatch m;
  if (!std::regex_search(first_line, m, std::regex(R"(at http://127\.0\.0\.1:(\d+)/)"))) return 0;
  return static_cast<std::uint16_t>(std::stoi(m[1]));
}

// The program itself: started on a free port, asked once, stopped with SIGTERM.
TEST(HostProgram, ServesUntilSigtermThenUnloadsTheExtension) {
  // Must exist before the process is started, since the child receives the variable as it is at
  // that moment.
  TraceFile trace;
  HostProcess host({"--port", "0", "--threads", "2", "--extension", NATALFIT_DUMMY_EXTENSION});
  ASSERT_TRUE(host.Started());
  const std::string first_line = host.FirstLine();
  EXPECT_TRUE(Contains(first_line, "serving dummy extension at http://127.0.0.1:")) << first_line;
  const std::uint16_t port = PortOf(first_line);
  ASSERT_NE(port, 0) << first_line;
  EXPECT_EQ(Request(port, "GET", "/status/201?secret=1").status, 201);

  host.Signal(SIGTERM);
  // Log and trace are read only after this: the process has then ended, so both are complete.
  EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 0);
  const std::string log = host.Log();
  EXPECT_TRUE(Contains(log, " GET /logged 201 ")) << log;
  EXPECT_FALSE(Contains(log, "secret")) << log;
  EXPECT_TRUE(Contains(log, "stopping on SIGTERM")) << log;
  EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
}

// A request that never returns does not keep the host from stopping, nor the extension from
// being terminated and unloaded (where its finalisations write what they keep).
TEST(HostProgram, StopsOnSigtermWhateverItsRequestsDo) {
  TraceFile trace;
  HostProcess host({"--port", "0", "--threads", "2", "--extension", NATALFIT_DUMMY_EXTENSION});
  const std::uint16_t port = PortOf(host.FirstLine());
  ASSERT_NE(port, 0);
  testing::Connection stuck(port);
  stuck.Send("GET /hang HTTP/1.1\r\nHost: a\r\n\r\n");
  // Waits up to 3000 times 20 ms, a minute, for the extension to note the hanging request. A
  // signal sent earlier could stop the host before the request has got inside.
  for (int i = 0; i < 3000 && !Contains(trace.Text(), "hang"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(trace.Text(), "load\nhang\n");
  host.Signal(SIGTERM);
  // The exit status is 1, not the 0 of a stop in which all requests finished. The trace below
  // shows that the extension was terminated and unloaded all the same.
  EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 1);
  EXPECT_TRUE(Contains(host.Log(), "requests still running after 5 s are abandoned"));
  EXPECT_EQ(trace.Text(), "load\nhang\nterminate\nunload\n");
}

// The operator's mistakes come first: the host does not start without the model and the atlas,
// and says in one line what is missing.
TEST(HostProgram, RefusesToStartWithoutItsDataFiles) {
  const fs::path dir = fs::temp_directory_path() / ("natalfit_data_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  struct Case {
    const char* file;
    const char* replacement;  // "" removes the file
    const char* message;
  };
  const Case cases[] = {
      {"Vodex7-krt352m.NN1", "", "has no Vodex7-krt352m.NN1"},
      {"Vodex7-krt352m.NN2", "", "has no Vodex7-krt352m.NN2"},
      {"towns.ndx", "", "has no towns.ndx"},
      {"towns.nd", "", "has no towns.nd"},
      {"towns.nd", "fifo", "towns.nd is not a regular file"},
      {"Vodex7-krt352m.NN1", "directory", "Vodex7-krt352m.NN1 is not a regular file"},
  };
  for (const Case& c : cases) {
    // Each case starts from a complete data directory and then spoils one file, so the message can
    // only be about that file.
    fs::remove_all(dir);
    fs::create_directories(dir / "program");
    for (const char* name : {"Vodex7-krt352m.NN1", "Vodex7-krt352m.NN2", "towns.ndx", "towns.nd"}) {
      fs::copy_file(fs::path(NATALFIT_BUNDLED_DATA) / name, dir / name);
    }
    fs::remove(dir / c.file);
    if (std::string(c.replacement) == "fifo") {
      // Opening a FIFO for reading blocks until a writer appears, and there is none. The host has
      // to notice the kind of file instead of hanging on it.
      ASSERT_EQ(::mkfifo((dir / c.file).c_str(), 0600), 0);
    }
    if (std::string(c.replacement) == "directory") fs::create_directory(dir / c.file);
    // Started in an empty directory, so that the atlas is not found there either.
    HostProcess host({"--port", "0", "--extension", NATALFIT_EXTENSION},
                     {"NATALFIT_DATA_DIR=" + dir.string(), "NATALFIT_PROGRAM_DIR=" + (dir / "program").string()},
                     (dir / "program").string());
    EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 1) << c.file;
    const std::string log = host.Log();
    // Exactly one line feed in the whole log means that the refusal is a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(Contains(log, c.message)) << log;
    EXPECT_TRUE(Contains(log, dir.string())) << log;
  }
  // With every file in place it serves.
  fs::remove_all(dir / "towns.nd");
  // copy_file fails when the target exists, so each file is removed before it is put back.
  // remove_all also deals with the directory that the last case left in place of the NN1 file.
  fs::copy_file(fs::path(NATALFIT_BUNDLED_DATA) / "towns.nd", dir / "towns.nd");
  fs::remove_all(dir / "Vodex7-krt352m.NN1");
  fs::copy_file(fs::path(NATALFIT_BUNDLED_DATA) / "Vodex7-krt352m.NN1", dir / "Vodex7-krt352m.NN1");
  HostProcess host({"--port", "0", "--extension", NATALFIT_EXTENSION},
                   {"NATALFIT_DATA_DIR=" + dir.string(), "NATALFIT_PROGRAM_DIR=" + (dir / "program").string()});
  const std::uint16_t port = PortOf(host.FirstLine());
  ASSERT_NE(port, 0);
  EXPECT_EQ(Request(port, "GET", "/").status, 200);
  host.Signal(SIGTERM);
  // Its exit status on a stop is the other tests' business (a leak checker may change it here).
  EXPECT_NE(host.Wait(std::chrono::seconds(60)), -1);
  fs::remove_all(dir);
}

// A data directory without "towns.nd" leaves the atlas to the host's current directory, where the
// form reads it by bare names: the host starts when the atlas is there, and says where it looked
// when it is not.
TEST(HostProgram, ReadsTheAtlasFromItsCurrentDirectoryWhenTheDataDirectoryHasNone) {
  const fs::path dir = fs::temp_directory_path() / ("natalfit_cwd_" + std::to_string(::getpid()));
  const fs::path data = dir / "data";
  const fs::path run = dir / "run";
  const fs::path bundled = NATALFIT_BUNDLED_DATA;
  fs::remove_all(dir);
  fs::create_directories(data);
  fs::create_directories(run);
  fs::create_directories(dir / "program");
  for (const char* name : {"Vodex7-krt352m.NN1", "Vodex7-krt352m.NN2"}) fs::copy_file(bundled / name, data / name);
  const std::vector<std::string> env = {"NATALFIT_DATA_DIR=" + data.string(),
                                        "NATALFIT_PROGRAM_DIR=" + (dir / "program").string()};
  // Starts the host in `run` with the same environment, expects it to give up with status 1 and
  // returns its log. The files in `run` and `data` are changed between the calls, so their order
  // matters.
  const auto refusal = [&] {
    HostProcess host({"--port", "0", "--extension", NATALFIT_EXTENSION}, env, run.string());
    EXPECT_EQ(host.Wait(std::chrono::seconds(60)), 1);
    return host.Log();
  };
  const std::string looked = "the data directory " + data.string() + "/ has no towns.nd and the current directory " +
                             run.string() + " has no ";
  std::string log = refusal();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(Contains(log, looked + "towns.ndx")) << log;
  fs::copy_file(bundled / "towns.ndx", run / "towns.ndx");
  log = refusal();
  // The line feed belongs to the search: "towns.nd" is also the beginning of "towns.ndx", so
  // without it the earlier message about the index would match as well.
  EXPECT_TRUE(Contains(log, looked + "towns.nd\n")) << log;
  ASSERT_EQ(::mkfifo((run / "towns.nd").c_str(), 0600), 0);
  log = refusal();
  EXPECT_TRUE(Contains(log, (run / "towns.nd").string() + " is not a regular file")) << log;
  fs::remove(run / "towns.nd");
  fs::copy_file(bundled / "towns.nd", run / "towns.nd");
  {
    // The atlas in the current directory: the page lists its regions.
    HostProcess host({"--port", "0", "--extension", NATALFIT_EXTENSION}, env, run.string());
    const std::uint16_t port = PortOf(host.FirstLine());
    ASSERT_NE(port, 0);
    const auto page = Request(port, "GET", "/");
    EXPECT_EQ(page.status, 200);
    const std::size_t regions = page.body.find("name=\"IWComboBox2\"");
    ASSERT_NE(regions, std::string::npos) << page.body;
    // Cuts the page down to this one list, from its name to the next closing tag, so that an
    // option of another list cannot satisfy the check.
    const std::string list = page.body.substr(regions, page.body.find("</select>", regions) - regions);
    EXPECT_TRUE(Contains(list, "<option value=\"0\"")) << list;
    host.Signal(SIGTERM);
    EXPECT_NE(host.Wait(std::chrono::seconds(60)), -1);
  }
  // With "towns.nd" in the data directory the atlas is read there alone: its index is missing
  // there, and the current directory's does not stand in for it.
  fs::copy_file(bundled / "towns.nd", data / "towns.nd");
  log = refusal();
  EXPECT_TRUE(Contains(log, "the data directory " + data.string() + "/ has no towns.ndx")) << log;
  EXPECT_FALSE(Contains(log, "current directory")) << log;
  fs::remove_all(dir);
}

// The service's own share per client address: a fortieth of --max-sessions unless
// --max-sessions-per-client says otherwise; the address is each connection's own.
TEST(HostProgram, HandsTheSessionLimitsPerClientToTheExtension) {
  const fs::path dir = fs::temp_directory_path() / ("natalfit_program_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    std::vector<std::string> limits;
    int per_client;
  };
  // 80 sessions in all give 80 / 40 = 2 for each address, so the third page is refused. In the
  // second case the share is set to 1, and already the second page is.
  const Case cases[] = {{{"--max-sessions", "80"}, 2}, {{"--max-sessions-per-client", "1"}, 1}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--port", "0", "--extension", NATALFIT_EXTENSION};
    args.insert(args.end(), c.limits.begin(), c.limits.end());
    HostProcess host(args, {"NATALFIT_DATA_DIR=" NATALFIT_BUNDLED_DATA, "NATALFIT_PROGRAM_DIR=" + dir.string()});
    const std::uint16_t port = PortOf(host.FirstLine());
    ASSERT_NE(port, 0);
    for (int i = 0; i < c.per_client; ++i) EXPECT_EQ(Request(port, "GET", "/", "", "", "127.0.0.2").status, 200);
    const auto refused = Request(port, "GET", "/", "", "", "127.0.0.2");
    EXPECT_EQ(refused.status, 429) << c.limits[0];
    EXPECT_EQ(refused.headers.at("retry-after"), "60");
    EXPECT_EQ(Request(port, "GET", "/", "", "", "127.0.0.3").status, 200) << c.limits[0];
    host.Signal(SIGTERM);
    EXPECT_NE(host.Wait(std::chrono::seconds(60)), -1);
  }
  fs::remove_all(dir);
}

TEST(HostProgram, ExplainsBadArguments) {
  // popen passes on standard output only, so the shell adds the error output to it. The port 99999
  // is above 65535, the highest there is.
  const std::string command = std::string(NATALFIT_HOST_PROGRAM) + " --port 99999 --extension x.so 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  const int status = ::pclose(pipe);
  // pclose returns a wait status, from which the exit code has to be extracted. Wrong arguments
  // give 2, while a host that cannot start for lack of its data files gives 1.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(Contains(text, "--port needs a whole number")) << text;
  EXPECT_TRUE(Contains(text, "usage:")) << text;
}

}  // namespace
}  // namespace natalfit::platform::host
