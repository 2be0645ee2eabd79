/*
 * Builds a sectioned file's whole text in memory and then writes it in one go. MultiFileText
 * checks the section keys, computes the header lines and puts all section lines behind them;
 * ScrambledText then checks and scrambles each line. WriteMultiFile opens the file only after both
 * have succeeded, because opening truncates it: rejected input leaves an existing file as it was.
 */
#include "foundation/multi_file_writer.h"

#include <fstream>
#include <stdexcept>
#include <unordered_set>

#include "foundation/multi_file.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {

std::string ScrambleLine(std::string_view plain) { return TMultiFile::DescrambleLine(plain); }

std::string ScrambledText(const std::vector<std::string>& plain_lines) {
  std::string text;
  for (std::size_t n = 0; n < plain_lines.size(); ++n) {
    const std::string stored = ScrambleLine(plain_lines[n]);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const char p = plain_lines[n][i];
      const char s = stored[i];
      // The plain byte needs its own test because a scrambled CR or LF no longer looks like one.
      // The stored byte is tested for the reverse case: at position 1 the key byte is 0xC5, so a
      // plain 0xCF would be stored as 0x0A.
      if (p == '\n' || p == '\r' || s == '\n' || s == '\r' || s == '\x1A') {
        throw std::invalid_argument("line " + std::to_string(n) + " cannot be stored: byte " +
                                    std::to_string(static_cast<unsigned char>(p)) + " at position " +
                                    std::to_string(i + 1) + " would end the line");
      }
    }
    text += stored;
    text += '\n';
  }
  return text;
}

std::string MultiFileText(const std::vector<MultiFileSection>& sections) {
  std::vector<std::string> lines;
  std::unordered_set<std::string> keys;
  std::size_t next = sections.size();
  for (const MultiFileSection& s : sections) {
    if (s.key.empty() || s.key.find_first_of("@\r\n") != std::string::npos) {
      throw std::invalid_argument("section key '" + s.key + "' is empty or holds '@' or a line end");
    }
    if (!keys.insert(s.key).second) throw std::invalid_argument("section key '" + s.key + "' occurs twice");
    std::string header = s.key + "@" + std::to_string(next) + "@" + std::to_string(next + s.lines.size());
    if (header.find("[$") != std::string::npos) {
      throw std::invalid_argument("header line '" + header + "' holds \"[$\"");
    }
    lines.push_back(std::move(header));
    next += s.lines.size();
  }
  for (const MultiFileSection& s : sections) lines.insert(lines.end(), s.lines.begin(), s.lines.end());
  // Index sections.size() is the first line after the headers, whichever section it belongs to,
  // since leading sections may be empty. With no section lines at all there is nothing to test.
  if (lines.size() > sections.size() && !lines[sections.size()].starts_with("[$")) {
    throw std::invalid_argument("the first section line must begin with \"[$\" to end the header index");
  }
  return ScrambledText(lines);
}

void WriteMultiFile(const std::filesystem::path& file_name, const std::vector<MultiFileSection>& sections) {
  const std::string text = MultiFileText(sections);
  std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Tested after close, so that a failed open, a failed write and a failed final flush all end up
  // here.
  if (!out) throw IoError("cannot write sectioned file '" + file_name.string() + "'");
}

}  // namespace natalfit::foundation
