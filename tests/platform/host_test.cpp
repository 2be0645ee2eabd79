/*
 * Tests an HTTP host that passes requests to an extension: in process against a dummy extension
 * library, with the web pack behind it, and as a separate program. HostTest loads the library and
 * starts a server on port 0, so the system picks a free port and tests reach it through
 * server->Port(). Log lines come back through a callback that appends under a mutex, and tests
 * that count lines stop the server first. The order in which the extension is loaded, terminated
 * and unloaded is read from a trace file, whose path goes to the extension in an environment
 * variable.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Passed to posix_spawn below, so that the child sees this process's variables, among them the
// trace path set by TraceFile.
extern char** environ;

namespace natalfit::platform::host {
namespace {

namespace fs = std::filesystem;
using testing::Request;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that cannot be opened gives an empty string, since nothing is then inserted into the
// stream.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A trace file for the dummy extension, unique per test and process, removed afterwards.
class TraceFile {
 public:
  TraceFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            (std::string("natalfit_trace_") + info->name() + "_" + std::to_string(::getpid()) + ".txt");
    // A file left by an earlier process with the same id could spoil the tests that compare the
    // whole text. Removing a file that is not there is no error.
    fs::remove(path_);
    ::setenv("NATALFIT_DUMMY_TRACE", path_.c_str(), 1);
  }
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
  HostTest() : library(NATALFIT_DUMMY_EXTENSION) {
    server = std::make_unique<HttpHost>(library.Proc(), HttpHost::Settings{"127.0.0.1", 0, 4},
                                        [this](const std::string& line) {
                                          std::lock_guard<std::mutex> lock(mutex);
                                          lines_.push_back(line);
                                        });
    server->Start();
  }

  // Returns a copy taken under the lock, so a test can walk it while the callback goes on
  // appending.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines_;
  }

  // The order of these members matters. trace sets the environment variable before library loads
  // the extension, and server, declared last, is destroyed first, while the library and the mutex
  // and lines_ used by its callback still exist.
  TraceFile trace;
  ExtensionLibrary library;
  std::mutex mutex;
  std::vector<std::string> lines_;
  std::unique_ptr<HttpHost> server;
};

TEST_F(HostTest, HandsTheRequestToTheExtensionAndItsAnswerBack) {
  ASSERT_NE(server->Port(), 0);
  EXPECT_EQ(library.Description(), "dummy extension");
  // The escaped %41 must reach the extension decoded as A, while the query is handed over as it
  // was sent.
  const auto r = Request(server->Port(), "POST", "/echo/%41?year=1991&town=x", "IWEdit4=1991",
                         "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: probe/1\r\nX-Test: abc\r\n");
  ASSERT_EQ(r.status, 200);
  // The posted body IWEdit4=1991 has 12 bytes, hence total=12 and the 12 in the vars line.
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

  // A client that has its reply knows nothing of whether the log line has been handed over yet, so
  // the lines are counted only after Stop.
  server->Stop();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The request went to /echo/A but the line must say /logged: a path set by the extension for the
  // log replaces the requested one. regex_match covers the whole line, so nothing may follow the
  // duration.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ POST /logged 200 \d+\.\d{3}ms)")))
      << lines[0];
}

TEST_F(HostTest, StatusesComeFromTheExtensionOrItsFailure) {
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  // A status of 999 is not passed on: the client gets 200 with the body unchanged. The /error case
  // expects 500 with a fixed text.
  const Case cases[] = {{"/status/418", 418, "status\n"},
                        {"/noheader", 202, "bare"},
                        {"/error", 500, "Internal server error.\n"},
                        {"/status/999", 200, "status\n"}};
  for (const Case& c : cases) {
    const auto r = Request(server->Port(), "GET", c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
  // Request reads until the connection closes, so body bytes wrongly sent after a HEAD reply would
  // show up in head.body.
  const auto head = Request(server->Port(), "HEAD", "/echo");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
}

TEST_F(HostTest, RefusesBodiesBeyondTheLimit) {
  // Only the head is sent, claiming one byte more than the limit. The 413 must therefore come from
  // the claim alone; a server waiting for the body would leave the client with status 0 after its
  // time-out.
  const auto declared = testing::Exchange(
      server->Port(), "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(kMaxRequestBody + 1) + "\r\n\r\n");
  EXPECT_EQ(declared.status, 413);
  EXPECT_EQ(declared.cache_control_count, 1);
  // A chunked body is counted as it arrives.
  std::string chunked = "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(64 * 1024, 'a');
  char size[16];
  // Chunk sizes are written in hexadecimal: 65536 bytes become "10000" and a line end.
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  // Adding a chunk while sent is still at or below the limit makes the total end 1 to 65536 bytes
  // above it, whatever the limit is.
  for (std::size_t sent = 0; sent <= kMaxRequestBody; sent += chunk.size()) chunked += size + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  // The server may answer before the whole body is sent. Exchange stops at the first failed send
  // and still goes on to read the reply.
  EXPECT_EQ(testing::Exchange(server->Port(), chunked).status, 413);
  // An ordinary body must still be accepted after the two refusals. Its run of b's is also what
  // the log is searched for below.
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
  std::atomic<int> ok{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&] {
      // The comparison adds 1 for each 204. A failed connection gives status 0 and adds nothing,
      // so any loss shows in the total of 8 * 25 = 200.
      for (int i = 0; i < 25; ++i) ok += Request(server->Port(), "GET", "/status/204").status == 204;
    });
  }
  for (auto& c : clients) c.join();
  EXPECT_EQ(ok, 200);
}

// The web pack behind the real server: the page, a post from it, and what the log shows.
webpack::TIWApplication* g_served = nullptr;
// HttpHost gets this as a plain function, which cannot capture an application, so the application
// is reached through g_served. That pointer must be set before the first request and stay valid
// until the server has stopped.
std::uint32_t ServeTestApplication(extension::ExtensionControlBlock* block) {
  return webpack::ServeBlock(*g_served, *block);
}

TEST(HostWithWebPack, ServesTheFormAndAppliesItsPost) {
  webpack::testing::FormLog log;
  webpack::TIWApplication app([&log] { return std::make_unique<webpack::testing::TestForm>(log); },
                              webpack::testing::TestController(), {{}, std::chrono::minutes(1), false});
  g_served = &app;
  std::mutex mutex;
  std::vector<std::string> lines;
  // Declared after app, mutex and lines, so that a failed ASSERT that leaves the test early
  // destroys the server before the things its callbacks refer to.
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
  // The post fills NameEdit and names the Go button, whose handler writes "name=" and the edit's
  // text into the Result label. The date in the page thus proves that both steps ran.
  const auto result = Request(server.Port(), "POST", action, "NameEdit=1991-07-04&_event=Go",
                              "Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(Contains(result.body, ">name=1991-07-04</span>"));
  // The last part of the action path is the session identifier, which must not appear in the log;
  // the line for the post ends its path at the track, /EXEC/1.
  const std::string id = action.substr(action.rfind('/') + 1);
  // From here on the lines are read without the mutex, which relies on no callback running after
  // Stop.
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

TEST(HostLog, LineKeepsOnlyPrintableAsciiAndCutsLongPaths) {
  using namespace std::chrono;
  const auto when = system_clock::time_point(seconds(1798329600));  // 2026-12-27T00:00:00Z
  EXPECT_EQ(FormatLogLine(when, "GET", "/EXEC/3", 200, microseconds(12345)),
            "2026-12-27T00:00:00Z GET /EXEC/3 200 12.345ms");
  // Each byte outside printable ASCII becomes its own '?', so the two-byte UTF-8 letter gives two.
  // The space is replaced as well, since spaces separate the fields of a line.
  EXPECT_EQ(FormatLogLine(when, "GET", "/a b\n\x01\xD0\x90", 404, microseconds(5)),
            "2026-12-27T00:00:00Z GET /a?b???? 404 0.005ms");
  // An empty method or path is written as "-", which keeps the number of fields the same.
  EXPECT_EQ(FormatLogLine(when, "", "", 500, {}), "2026-12-27T00:00:00Z - - 500 0.000ms");
  const std::string line = FormatLogLine(when, "GET", "/" + std::string(300, 'x'), 200, {});
  // The path of 301 characters is cut to 100: the slash and 99 x's.
  EXPECT_TRUE(Contains(line, " /" + std::string(99, 'x') + " 200 "));
}

TEST(HostOptions, DefaultsAndFlags) {
  const HostOptions d = ParseHostOptions({}, "/lib/ext.so");
  EXPECT_EQ(d.bind, "127.0.0.1");
  EXPECT_EQ(d.port, 8080);
  EXPECT_GE(d.threads, 1u);
  EXPECT_EQ(d.extension, "/lib/ext.so");
  // A value may follow its flag as the next argument or after an equals sign.
  const HostOptions o =
      ParseHostOptions({"--bind", "::1", "--port=0", "--threads", "3", "--extension=/x.so"}, "");
  EXPECT_EQ(o.bind, "::1");
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.threads, 3u);
  EXPECT_EQ(o.extension, "/x.so");
  EXPECT_TRUE(ParseHostOptions({"--help"}, "").help);
  // 70000 is above the largest port, 65535; 8o ends in a letter; --threads lacks its value; serve
  // is not a flag.
  const std::vector<std::vector<std::string>> bad = {
      {"--port", "70000"}, {"--port", "-1"}, {"--port", "8o"}, {"--threads"}, {"--verbose"}, {"serve"}, {}};
  for (const auto& args : bad) EXPECT_THROW(ParseHostOptions(args, ""), UsageError) << args.size();
}

TEST(HostServer, RefusesAnAddressItCannotUse) {
  ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
  HttpHost byname(library.Proc(), {"localhost", 0, 1}, {});
  EXPECT_THROW(byname.Start(), std::runtime_error);
  HttpHost first(library.Proc(), {"127.0.0.1", 0, 1}, {});
  first.Start();
  // The port the system gave to first is still in use here, so binding to it again must fail.
  HttpHost second(library.Proc(), {"127.0.0.1", first.Port(), 1}, {});
  EXPECT_THROW(second.Start(), std::runtime_error);
}

TEST(ExtensionLibraryTest, UnloadTerminatesThenRunsTheFinalisations) {
  TraceFile trace;
  {
    ExtensionLibrary library(NATALFIT_DUMMY_EXTENSION);
    EXPECT_EQ(trace.Text(), "load\n");
    library.Unload();
    EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
    // A second Unload must add nothing to the trace, and neither must the destructor, which runs
    // at the closing brace before the last comparison.
    library.Unload();
  }
  EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
  EXPECT_THROW(ExtensionLibrary("/nonexistent/extension.so"), ExtensionError);
}

// The program itself: started on a free port, asked once, stopped with SIGTERM.
TEST(HostProgram, ServesUntilSigtermThenUnloadsTheExtension) {
  TraceFile trace;
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error go into the write ends of the pipes, and it closes the
  // read ends, which belong to this process.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  const std::string program = NATALFIT_HOST_PROGRAM;
  std::vector<std::string> args = {program, "--port", "0", "--threads", "2", "--extension", NATALFIT_DUMMY_EXTENSION};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete before this loop and unchanged
  // until the spawn. The list must end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  // This process then closes its own copies of the write ends. While they were open, reading err
  // to its end below would never finish.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);

  // The first line of its output names the address.
  std::string first_line;
  char c = 0;
  pollfd p{out[0], POLLIN, 0};
  // Reading byte by byte stops exactly at the line end. The poll limits each wait to 60 seconds,
  // and an early exit of the child ends the loop too, leaving the partial line for the failure
  // message.
  while (first_line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0 && ::read(out[0], &c, 1) == 1) {
    first_line += c;
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first_line, m, std::regex(R"(serving dummy extension at http://127\.0\.0\.1:(\d+)/)")))
      << first_line;
  const auto port = static_cast<std::uint16_t>(std::stoi(m[1]));
  EXPECT_EQ(Request(port, "GET", "/status/201?secret=1").status, 201);

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A process killed by SIGTERM's default action would not count as exited, so this shows that the
  // program handled the signal and ended by itself.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string log;
  char buffer[4096];
  // Nothing reads err until the child has exited, so its log must fit into the pipe's buffer;
  // otherwise the child would block and waitpid would never return.
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) log.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::close(err[0]);
  EXPECT_TRUE(Contains(log, " GET /logged 201 ")) << log;
  EXPECT_FALSE(Contains(log, "secret")) << log;
  EXPECT_TRUE(Contains(log, "stopping on SIGTERM")) << log;
  EXPECT_EQ(trace.Text(), "load\nterminate\nunload\n");
}

TEST(HostProgram, ExplainsBadArguments) {
  // popen reads only standard output, so the shell is told to send the error output there as well.
  const std::string command = std::string(NATALFIT_HOST_PROGRAM) + " --port 99999 --extension x.so 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // pclose returns a wait status, not the plain exit code, hence WEXITSTATUS below.
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(Contains(text, "--port needs a whole number")) << text;
  EXPECT_TRUE(Contains(text, "usage:")) << text;
}

}  // namespace
}  // namespace natalfit::platform::host
