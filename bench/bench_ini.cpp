// Loading an event-model-sized INI file (thousands of sections of about 70 keys), against the
// plain read of the same bytes as the reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ini/big_ini_file.h"

namespace {

namespace fs = std::filesystem;

// The first call writes the file and later calls only return its path. The process id in the name
// keeps parallel runs apart.
const fs::path& ModelFile() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("natalfit_bench_ini_" + std::to_string(::getpid()) + ".NN2");
    std::ofstream out(p, std::ios::binary);
    out << "[OPTIONS]\r\nNObjMod=1\r\nHEADER=bench\r\n";
    // Each of the 4000 sections gets 3 fixed and 70 numbered keys.
    for (int s = 0; s < 4000; ++s) {
      out << "[Event" << s << "]\r\n_H=Event number " << s << "\r\nType=" << s % 43 << "\r\nWEIGHT=0,5\r\n";
      for (int k = 0; k < 70; ++k) out << "Key_" << k << " = " << (s * 7 + k) % 208 << ", 5 17\r\n";
    }
    // The stream is destroyed as the lambda returns, so the file is flushed before a benchmark
    // opens it.
    return p;
  }();
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  for (auto _ : state) {
    // Opening the file and allocating the buffer are timed too, since loading the INI file must
    // also start from the path.
    std::ifstream in(ModelFile(), std::ios::binary);
    std::string text(fs::file_size(ModelFile()), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_LoadIni(benchmark::State& state) {
  for (auto _ : state) {
    natalfit::platform::ini::TBigIniFile ini(ModelFile());
    benchmark::DoNotOptimize(ini.ReadSections().size());
  }
}
BENCHMARK(BM_LoadIni)->Unit(benchmark::kMillisecond);

void BM_LookupEveryKey(benchmark::State& state) {
  const natalfit::platform::ini::TBigIniFile ini(ModelFile());
  for (auto _ : state) {
    long sum = 0;
    // Asks for the last key of each section, spelled in another case than in the file. The file is
    // loaded outside the loop, so only listing and lookup are timed.
    for (const std::string& section : ini.ReadSections()) sum += ini.ReadInteger(section, "key_69", 0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LookupEveryKey)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must follow the runs, which share the file. If no benchmark used it, this call creates it and
  // then removes it.
  std::filesystem::remove(ModelFile());
  return 0;
}
