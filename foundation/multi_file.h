// A text file of named sections behind a header index, every line stored XOR-scrambled.
//
// Layout: header lines "KEY@FIRST@END" (FIRST the section's first line, END the line after its
// last, both counted from 0 at the file's first line), up to the first line whose plain text begins
// with "[$"; then the sections' lines. The stored byte at 1-based position p of a line is the plain
// byte XOR ScrambleKeyByte(p); line ends (LF or CRLF) are not scrambled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_image.h"

namespace natalfit::foundation {

// The scramble key of every sectioned file of this system, repeated along the line. It hides the
// text from a casual look and protects nothing. All bytes lie in 0xC0..0xDF, so a stored CR, LF or
// 0x1A can only come from a plain byte in 0xC0..0xDF (code page 866 box drawing): printable ASCII,
// the control bytes 0..31 and the code page 866 letters always stay clear of them.
inline constexpr std::array<std::uint8_t, 23> kMultiFileScrambleKey = {
    0xC5, 0xD3, 0xCA, 0xDE, 0xC1, 0xD8, 0xCF, 0xD4, 0xC9, 0xDB, 0xC2, 0xD6,
    0xCC, 0xDD, 0xC7, 0xD1, 0xC3, 0xDA, 0xCE, 0xD7, 0xC4, 0xDC, 0xC8};

// The key byte for the 1-based position p within a line.
constexpr std::uint8_t ScrambleKeyByte(std::size_t p) {
  return kMultiFileScrambleKey[(p - 1) % kMultiFileScrambleKey.size()];
}

class TMultiFile {
 public:
  // Reads the file and its header index; IoError (naming the file) when it cannot be read. The
  // object reads the file as it was then and keeps no descriptor open: objects on one unchanged
  // file share one image of it.
  explicit TMultiFile(const std::filesystem::path& file_name);
  ~TMultiFile() = default;
  TMultiFile(const TMultiFile&) = delete;
  TMultiFile& operator=(const TMultiFile&) = delete;

  // Positions at the first line of the section whose header line begins with Key followed by '@'
  // (case as written). A key without a header line leaves an empty section and gives false. A
  // FIRST or END field that is not an integer raises ConversionError (and leaves an empty section).
  bool SeekSection(std::string_view key);
  // The next line as plain text; "" beyond the end of the file. LineNo grows by one.
  void ReadLine(std::string& line);
  // True when the section's lines are exhausted, at the end of the file, and before any seek.
  bool EndOfSection() const;

  // The plain text of one stored line; applied to plain text it gives the stored form.
  static std::string DescrambleLine(std::string_view stored);

  const std::filesystem::path& FileName() const { return file_name_; }
  std::int64_t LineNo() const { return line_no_; }
  std::int64_t EndLine() const { return end_line_; }

 private:
  // The line as stored, without its line end.
  std::string_view StoredLine(std::int64_t line) const;

  std::filesystem::path file_name_;
  std::shared_ptr<const TFileImage> image_;
  std::vector<std::int64_t> header_;  // numbers of the header index's lines, in file order
  std::int64_t line_count_ = 0;
  std::int64_t line_no_ = -1;
  std::int64_t end_line_ = -1;
};

}  // namespace natalfit::foundation
