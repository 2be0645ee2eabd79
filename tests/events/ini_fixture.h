// Small INI files written by the tests into a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace natalfit::events::testing {

// The counter separates calls within one process and the process id separates test programs
// running side by side. Only a path is returned; nothing is created.
inline std::filesystem::path TempFile(std::string_view stem) {
  static std::atomic<int> counter{0};
  return std::filesystem::path(::testing::TempDir()) /
         (std::string(stem) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
}

// Binary mode keeps line ends as given, and the stream closes on return.
inline std::filesystem::path WriteFile(std::string_view stem, std::string_view text) {
  const auto path = TempFile(stem);
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

}  // namespace natalfit::events::testing
