/*
 * Carries a list of text lines from a file into memory and back. InitPortfolio loads a list and
 * publishes it, Portfolio lends a pointer to it, and FinishPortfolio withdraws and saves it. The
 * mutex guards only the owning pointer, not the lines, so a lent pointer must not be used after a
 * second InitPortfolio or after FinishPortfolio.
 */
#include "events/portfolio.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "foundation/host_program.h"
#include "foundation/numeric.h"
#include "foundation/regular_file.h"

namespace natalfit::events {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The whole file, or false on any read error (an end of file is no error).
// A pipe or a device in the file's place is a failed load, and is never waited on.
bool ReadWholeFile(const std::filesystem::path& fileName, std::string& text) {
  try {
    text = foundation::ReadRegularFile(fileName, "portfolio");
    return true;
  } catch (const foundation::IoError&) {
    return false;
  }
}

std::mutex& InstanceMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<TPortfolio>& Instance() {
  static std::unique_ptr<TPortfolio> instance;
  return instance;
}

}  // namespace

std::vector<std::string> SplitPortfolioLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is stepped over as one line end; taken singly it would add an empty item. The text
      // a, CR LF, LF, b gives "a", "" and "b".
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void TPortfolio::Load(const std::filesystem::path& fileName) {
  fileName_ = fileName;
  loadFailed_ = false;
  List.clear();
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
  // Tested before ec, since a missing file can set ec too. It is not a failure, so a later Save
  // may create the file.
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (ec) {
    loadFailed_ = true;
    return;
  }
  std::string text;
  if (!ReadWholeFile(fileName, text)) {
    loadFailed_ = true;
    return;
  }
  List = SplitPortfolioLines(text);
}

bool TPortfolio::Save() const {
  if (fileName_.empty() || loadFailed_) return false;
  std::filesystem::path temp = fileName_;
  // The process number keeps two processes from writing the same temporary file, and the shared
  // directory lets the rename replace the target in one step.
  temp += "." + std::to_string(::getpid()) + ".tmp";
  bool ok = false;
  {
    FilePtr f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    ok = true;
    for (const std::string& line : List) {
      if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size() || std::fwrite("\r\n", 1, 2, f.get()) != 2) {
        ok = false;
        break;
      }
    }
    // The order matters: the buffer goes to the system, then to the disk, and only then may the
    // rename make the file current.
    ok = ok && std::fflush(f.get()) == 0 && ::fsync(::fileno(f.get())) == 0;
    // fclose reports a write error that the buffer held back.
    ok = std::fclose(f.release()) == 0 && ok;
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, fileName_, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

void InitPortfolio() { InitPortfolio(std::filesystem::path(foundation::ProgramSubDir("")) / kPortfolioFileName); }

void InitPortfolio(const std::filesystem::path& fileName) {
  auto portfolio = std::make_unique<TPortfolio>();
  portfolio->Load(fileName);
  const std::lock_guard<std::mutex> lock(InstanceMutex());
  Instance() = std::move(portfolio);
}

void FinishPortfolio() {
  std::unique_ptr<TPortfolio> portfolio;
  {
    const std::lock_guard<std::mutex> lock(InstanceMutex());
    // Taking the list out under the lock lets the slow save run without it, and a second call
    // finds nothing to save.
    portfolio = std::move(Instance());
  }
  if (portfolio) portfolio->Save();
}

TPortfolio* Portfolio() {
  const std::lock_guard<std::mutex> lock(InstanceMutex());
  return Instance().get();
}

}  // namespace natalfit::events
