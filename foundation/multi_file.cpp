#include "foundation/multi_file.h"

#include <limits>

#include "foundation/numeric.h"
#include "foundation/number_text.h"
#include "foundation/text.h"

namespace natalfit::foundation {
namespace {

std::int32_t HeaderNumber(const std::filesystem::path& file, std::string_view line, int field, const char* what) {
  const std::string text = WordAt(field, line, CharSet{'@'});
  std::int32_t v = 0;
  if (!StrToLongTrimmed(text, v)) {
    throw ConversionError("'" + file.string() + "': header line '" + std::string(line) + "': " + what + " '" +
                          std::string(text) + "' is not an integer");
  }
  return v;
}

void StripCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

std::string TMultiFile::DescrambleLine(std::string_view stored) {
  std::string plain(stored);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<char>(static_cast<std::uint8_t>(plain[i]) ^ ScrambleKeyByte(i + 1));
  }
  return plain;
}

TMultiFile::TMultiFile(const std::filesystem::path& file_name) : file_name_(file_name) {
  file_.open(file_name, std::ios::binary);
  if (!file_) throw IoError("cannot open sectioned file '" + file_name.string() + "'");
  // One pass over the whole file: the header index, the line count and the seek checkpoints.
  bool in_header = true;
  std::streamoff offset = 0;
  std::string stored;
  while (std::getline(file_, stored)) {
    if (line_count_ % kCheckpointStride == 0) checkpoints_.push_back(offset);
    offset += static_cast<std::streamoff>(stored.size()) + 1;
    ++line_count_;
    if (!in_header) continue;
    StripCr(stored);
    std::string plain = DescrambleLine(stored);
    if (plain.starts_with("[$")) {
      in_header = false;
    } else if (plain.find("[$") == std::string::npos) {
      header_.push_back(std::move(plain));
    }
  }
  if (file_.bad()) FailRead();
  file_line_ = line_count_;
}

void TMultiFile::FailRead() const { throw IoError("cannot read sectioned file '" + file_name_.string() + "'"); }

void TMultiFile::PositionAt(std::int64_t line) {
  file_line_ = line;
  if (line >= line_count_) return;
  file_.clear();
  file_.seekg(checkpoints_[static_cast<std::size_t>(line / kCheckpointStride)]);
  for (std::int64_t i = line % kCheckpointStride; i > 0; --i) {
    file_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  if (!file_) FailRead();
}

bool TMultiFile::SeekSection(std::string_view key) {
  line_no_ = -1;
  end_line_ = -1;
  for (const std::string& line : header_) {
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '@') continue;
    const std::int32_t first = HeaderNumber(file_name_, line, 2, "first line");
    const std::int32_t end = HeaderNumber(file_name_, line, 3, "end line");
    // Lines before the file's start do not exist; the section then starts at line 0.
    line_no_ = first < 0 ? 0 : first;
    end_line_ = end;
    PositionAt(line_no_);
    return true;
  }
  return false;
}

void TMultiFile::ReadLine(std::string& line) {
  line.clear();
  if (line_no_ >= 0 && line_no_ < line_count_) {
    if (file_line_ != line_no_) PositionAt(line_no_);
    std::string stored;
    if (!std::getline(file_, stored)) FailRead();
    ++file_line_;
    StripCr(stored);
    line = DescrambleLine(stored);
  }
  ++line_no_;
}

bool TMultiFile::EndOfSection() const { return line_no_ >= end_line_ || line_no_ >= line_count_; }

}  // namespace natalfit::foundation
