// One "Calculate!" post through the extension's request block, as the host hands it over: the real
// form and scorer on the bundled data, no HTTP. Run from the source directory (or set
// NATALFIT_SOURCE_DIR):
//   build/bench/bench_request --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Under callgrind, `build/bench/bench_request --callgrind N` serves N posts after three warm-up
// ones with collection on for the N alone (valgrind --tool=callgrind --collect-atstart=no):
// the instructions of one post are the total divided by N.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "platform/webpack/application.h"
#include "tests/platform/webpack_fixture.h"
#include "web/main_form.h"
#include "web/server_controller.h"

namespace {

std::atomic<std::size_t> g_allocations{0};

namespace wpt = natalfit::platform::webpack::testing;

std::filesystem::path DataDir() {
  const char* root = std::getenv("NATALFIT_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data";
}

// One session of the form, posting "Calculate!" with every control as a browser sends them: a
// birth in New York (house system 0), or one north of 67 degrees (system 5).
class Visitor {
 public:
  Visitor() {
    natalfit::web::TFormEnvironment env;
    env.DataDir = DataDir().string() + "/";
    natalfit::platform::webpack::TApplicationOptions options;
    options.StartReaper = false;
    app_ = std::make_unique<natalfit::platform::webpack::TIWApplication>(
        [env] { return std::make_unique<natalfit::web::TformMain>(env); },
        std::make_unique<natalfit::web::TIWServerController>(), options);
    x_.path = "/";
    x_.Serve(*app_);
    Next();
    x_.method = "POST";
    x_.content_type = "application/x-www-form-urlencoded";
  }

  void Post(bool north) {
    x_.body = north ? kNorth : kNewYork;
    x_.Serve(*app_);
    Next();
  }

  bool Scored() const { return x_.response.find("Fitness (0-100 scale)=") != std::string::npos; }

 private:
  static constexpr const char* kNewYork =
      "_event=IWButton1&IWEdit4=1991&IWComboBox1=6&IWEdit2=15&IWEdit3=2%3A30&IWComboBox8=1"
      "&IWEdit1=40.43&IWComboBox12=0&IWEdit6=74.00&IWComboBox13=1&IWEdit7=4&IWComboBox14=1"
      "&IWComboBox2=-1&IWComboBox3=-1&IWComboBox4=-1";
  static constexpr const char* kNorth =
      "_event=IWButton1&IWEdit4=1975&IWComboBox1=1&IWEdit2=3&IWEdit3=11%3A45&IWComboBox8=0"
      "&IWEdit1=69.39&IWComboBox12=0&IWEdit6=18.57&IWComboBox13=0&IWEdit7=1&IWComboBox14=0"
      "&IWComboBox2=-1&IWComboBox3=-1&IWComboBox4=-1";

  // The next post goes to the action of the page just served.
  void Next() {
    static constexpr std::string_view kAction = "action=\"";
    const std::size_t at = x_.response.find(kAction);
    if (at == std::string::npos) {
      std::fprintf(stderr, "bench_request: the page has no form action (run from the source directory)\n");
      std::exit(2);
    }
    const std::size_t from = at + kAction.size();
    x_.path.assign(x_.response, from, x_.response.find('"', from) - from);
  }

  std::unique_ptr<natalfit::platform::webpack::TIWApplication> app_;
  wpt::FakeExchange x_;
};

void BM_CalculatePost(benchmark::State& state) {
  Visitor v;
  const bool north = state.range(0) != 0;
  v.Post(north);
  if (!v.Scored()) state.SkipWithError("no fitness on the page");
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    v.Post(north);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CalculatePost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts the allocations of the C++ code; the replacement pairs malloc with free, which the
// compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--callgrind") == 0) {
    const int n = std::atoi(argv[2]);
    Visitor v;
    for (int i = 0; i < 3; ++i) v.Post(i % 2 != 0);
    const std::size_t before = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < n; ++i) v.Post(false);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%d posts, %.1f allocations a post%s\n", n,
                static_cast<double>(g_allocations.load() - before) / n, v.Scored() ? "" : ", NOT SCORED");
    return v.Scored() ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
