// The portfolio list: a process-wide list of text lines kept in "Portfolio.pdl" in the program
// directory, read when the library loads and written back when it unloads. Nothing in between
// reads or changes it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace natalfit::events {

inline constexpr const char* kPortfolioFileName = "Portfolio.pdl";

// Lines end at CR LF, LF or CR; a final line end makes no empty item. Bytes stay as they are.
std::vector<std::string> SplitPortfolioLines(std::string_view text);

class TPortfolio {
 public:
  TPortfolio() = default;

  // Loads the file when it exists and remembers it as the place to save to. A missing file
  // leaves the list empty. A file that exists but cannot be read leaves the list empty too,
  // and the list is then never saved over it, so a passing read error loses nothing.
  void Load(const std::filesystem::path& fileName);

  // Writes every item ended by CR LF (an empty list gives an empty file) to a temporary file
  // beside the target, then renames it over the target, so a crash during the write leaves
  // the old file whole. False when nothing was written: no file loaded, a failed load, or an
  // error on the way (the temporary file is then removed).
  bool Save() const;

  bool LoadFailed() const { return loadFailed_; }
  const std::filesystem::path& FileName() const { return fileName_; }

  std::vector<std::string> List;

 private:
  std::filesystem::path fileName_;
  bool loadFailed_ = false;
};

// Library load: creates the process-wide list from "Portfolio.pdl" in the program directory
// (ProgramSubDir, which the setting NATALFIT_PROGRAM_DIR moves, as for "Metrics.dat"), or from
// the file given. Errors are ignored. A second call replaces the list without saving it.
void InitPortfolio();
void InitPortfolio(const std::filesystem::path& fileName);

// Library unload: saves the list (errors ignored) and frees it. Without a list, nothing.
void FinishPortfolio();

// The process-wide list, or nullptr outside InitPortfolio .. FinishPortfolio.
TPortfolio* Portfolio();

}  // namespace natalfit::events
