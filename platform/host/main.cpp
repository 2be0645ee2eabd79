// natalfit_host: serves a web extension library over HTTP until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/extension_library.h"
#include "platform/host/host_options.h"
#include "platform/host/http_host.h"

#ifndef NATALFIT_HOST_DEFAULT_EXTENSION
#define NATALFIT_HOST_DEFAULT_EXTENSION ""
#endif

namespace host = natalfit::platform::host;

int main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "natalfit_host";
  host::HostOptions options;
  try {
    options = host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), NATALFIT_HOST_DEFAULT_EXTENSION);
  } catch (const host::UsageError& e) {
    // Exit code 2 marks a bad command line, 1 a failure to load or serve.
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
  // Writing to a connection the client has closed can raise SIGPIPE, whose default action ends the
  // process; with it ignored, the write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);

  std::mutex log_mutex;
  auto log = [&log_mutex](const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  };

  try {
    host::ExtensionLibrary extension(options.extension);
    // Declared after the library, so it is destroyed first: when an exception leaves this block,
    // the worker threads have ended before the library is closed.
    host::HttpHost server(extension.Proc(), {options.bind, options.port, options.threads}, log);
    server.Start();
    // A colon marks an IPv6 address, which a URL needs in brackets to part it from the port: ::1
    // is printed as [::1].
    const bool v6 = options.bind.find(':') != std::string::npos;
    std::printf("serving %s at http://%s%s%s:%u/ with %u threads\n",
                extension.Description().empty() ? options.extension.c_str() : extension.Description().c_str(),
                v6 ? "[" : "", options.bind.c_str(), v6 ? "]" : "", static_cast<unsigned>(server.Port()),
                options.threads);
    // stdout is fully buffered when it is a pipe or file, so without the flush the line might not
    // show until the host exits.
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    log(std::string("stopping on ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM"));
    // Unload must come after Stop, as a worker may still be running the extension's code until
    // then.
    server.Stop();
    extension.Unload();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    return 1;
  }
  return 0;
}
