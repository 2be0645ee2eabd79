// natalfit_host: serves a web extension library over HTTP until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/extension_library.h"
#include "platform/host/host_options.h"
#include "platform/host/http_host.h"

#ifndef NATALFIT_HOST_DEFAULT_EXTENSION
#define NATALFIT_HOST_DEFAULT_EXTENSION ""
#endif

namespace host = natalfit::platform::host;

namespace {

// After a stop signal: how long requests in progress may take before they are abandoned, and
// when the process ends whatever is still running (the extension's finalisations, which write
// the portfolio, run in between).
constexpr auto kRequestGrace = std::chrono::seconds(5);
constexpr auto kStopDeadline = std::chrono::seconds(9);

// Descriptors kept free for the extension's files, the log and the listening socket.
constexpr rlim_t kReservedDescriptors = 64;

// Raises the open-file limit as far as allowed and returns how many connections fit under it.
unsigned FitConnections(unsigned wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  const rlim_t needed = wanted + kReservedDescriptors;
  if (limit.rlim_cur < needed) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= needed) return wanted;
  return limit.rlim_cur > kReservedDescriptors + 1 ? static_cast<unsigned>(limit.rlim_cur - kReservedDescriptors) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "natalfit_host";
  host::HostOptions options;
  try {
    options = host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), NATALFIT_HOST_DEFAULT_EXTENSION);
  } catch (const host::UsageError& e) {
    std::cerr << program << ": " << e.what() << "\n" << host::HostUsage(program);
    return 2;
  }
  if (options.help) {
    std::cout << host::HostUsage(program);
    return 0;
  }

  // Blocked before any thread starts (the extension's own ones included), so that every thread
  // inherits the mask and only sigwait below receives the stop signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::mutex log_mutex;
  auto log = [&log_mutex](const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  };

  // Read by the extension when it starts.
  if (options.max_sessions) ::setenv(natalfit::platform::extension::kMaxSessionsVariable, std::to_string(*options.max_sessions).c_str(), 1);
  if (options.session_timeout) {
    ::setenv(natalfit::platform::extension::kSessionTimeoutVariable, std::to_string(*options.session_timeout).c_str(), 1);
  }
  if (options.max_sessions_per_client) {
    ::setenv(natalfit::platform::extension::kMaxSessionsPerClientVariable,
             std::to_string(*options.max_sessions_per_client).c_str(), 1);
  }
  // The connections that give way to newcomers hold their descriptors until they close.
  const unsigned passing = host::ConnectionsInPassing(options.max_connections);
  const unsigned fitted = FitConnections(options.max_connections + passing);
  const unsigned connections = fitted > passing ? fitted - passing : 1;
  if (connections < options.max_connections) {
    log("the open-file limit allows " + std::to_string(connections) + " connections, not " +
        std::to_string(options.max_connections));
  }

  try {
    host::ExtensionLibrary extension(options.extension);
    host::HttpHost::Settings settings;
    settings.bind = options.bind;
    settings.port = options.port;
    settings.threads = options.threads;
    settings.max_connections = connections;
    settings.max_connections_per_client = options.max_connections_per_client;
    settings.head_timeout = options.head_timeout;
    settings.request_timeout = options.request_timeout;
    settings.min_rate = options.min_rate;
    host::HttpHost server(extension.Proc(), settings, log);
    server.Start();
    const bool v6 = options.bind.find(':') != std::string::npos;
    std::printf("serving %s at http://%s%s%s:%u/ with %u threads\n",
                extension.Description().empty() ? options.extension.c_str() : extension.Description().c_str(),
                v6 ? "[" : "", options.bind.c_str(), v6 ? "]" : "", static_cast<unsigned>(server.Port()),
                options.threads);
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    log(std::string("stopping on ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM"));
    std::thread([&log] {
      std::this_thread::sleep_for(kStopDeadline);
      log("the host did not stop in time and ends now");
      std::_Exit(1);
    }).detach();
    // A request that never returns (stuck in the extension) would hold the server's stop for
    // ever; past the grace it is abandoned, and the extension is still unloaded so that its
    // finalisations run. Nothing of the abandoned request may run after that: the process ends.
    std::packaged_task<void()> stop([&server] { server.Stop(); });
    std::future<void> stopped = stop.get_future();
    std::thread stopper(std::move(stop));
    if (stopped.wait_for(kRequestGrace) != std::future_status::ready) {
      stopper.detach();
      log("requests still running after " + std::to_string(kRequestGrace.count()) + " s are abandoned");
      extension.Unload();
      std::fflush(stdout);
      std::_Exit(1);
    }
    stopper.join();
    stopped.get();
    extension.Unload();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    return 1;
  }
  return 0;
}
