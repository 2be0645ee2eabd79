/*
 * Reads keyed sections of a text file whose lines are stored XORed with a key that depends on the
 * position in the line. The constructor takes a shared image of the file and notes which lines at
 * the top may describe sections. SeekSection picks one by key and sets a window of line numbers,
 * which ReadLine and EndOfSection then walk; after a failed seek the window is empty.
 */
#include "foundation/multi_file.h"

#include "foundation/numeric.h"
#include "foundation/number_text.h"
#include "foundation/text.h"

namespace natalfit::foundation {
namespace {

// A header line has the form Key@first@end. A field that is not an integer raises ConversionError,
// so a damaged header is not taken for a missing section.
std::int32_t HeaderNumber(const std::filesystem::path& file, std::string_view line, int field, const char* what) {
  const std::string text = WordAt(field, line, CharSet{'@'});
  std::int32_t v = 0;
  if (!StrToLongTrimmed(text, v)) {
    throw ConversionError("'" + file.string() + "': header line '" + std::string(line) + "': " + what + " '" +
                          std::string(text) + "' is not an integer");
  }
  return v;
}

}  // namespace

std::string TMultiFile::DescrambleLine(std::string_view stored) {
  std::string plain(stored);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // XOR undoes itself, so this method also scrambles plain text, as SeekSection does with its
    // key. Key positions count from 1.
    plain[i] = static_cast<char>(static_cast<std::uint8_t>(plain[i]) ^ ScrambleKeyByte(i + 1));
  }
  return plain;
}

TMultiFile::TMultiFile(const std::filesystem::path& file_name)
    : file_name_(file_name), image_(SharedFileImage(file_name, "sectioned file")) {
  line_count_ = static_cast<std::int64_t>(image_->LineCount());
  for (std::int64_t i = 0; i < line_count_; ++i) {
    const std::string plain = DescrambleLine(StoredLine(i));
    if (plain.starts_with("[$")) break;
    if (plain.find("[$") == std::string::npos) header_.push_back(i);
  }
}

std::string_view TMultiFile::StoredLine(std::int64_t line) const {
  std::string_view stored = image_->Line(static_cast<std::size_t>(line));
  // The image cuts only the LF, so the CR of a CRLF ending is dropped here, before it could be
  // descrambled into a stray character.
  if (!stored.empty() && stored.back() == '\r') stored.remove_suffix(1);
  return stored;
}

bool TMultiFile::SeekSection(std::string_view key) {
  line_no_ = -1;
  end_line_ = -1;
  // Scrambling keeps prefixes, so the stored lines are matched against the stored "Key@".
  const std::string stored_key = DescrambleLine(std::string(key) + '@');
  for (const std::int64_t header_line : header_) {
    const std::string_view stored = StoredLine(header_line);
    // The '@' in the stored key keeps "AB" from matching a line for "ABC". The first match wins.
    if (!stored.starts_with(stored_key)) continue;
    const std::string line = DescrambleLine(stored);
    const std::int32_t first = HeaderNumber(file_name_, line, 2, "first line");
    const std::int32_t end = HeaderNumber(file_name_, line, 3, "end line");
    // Lines before the file's start do not exist; the section then starts at line 0.
    line_no_ = first < 0 ? 0 : first;
    end_line_ = end;
    return true;
  }
  return false;
}

void TMultiFile::ReadLine(std::string& line) {
  line.clear();
  if (line_no_ >= 0 && line_no_ < line_count_) line = DescrambleLine(StoredLine(line_no_));
  // The position advances even when no such line exists, and the caller then gets an empty string.
  // The section's end is not checked here; callers ask EndOfSection.
  ++line_no_;
}

bool TMultiFile::EndOfSection() const { return line_no_ >= end_line_ || line_no_ >= line_count_; }

}  // namespace natalfit::foundation
