// Writes sectioned, scrambled files in the layout TMultiFile reads (the atlas data tool and the
// test fixtures use it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace natalfit::foundation {

struct MultiFileSection {
  std::string key;
  std::vector<std::string> lines;  // plain text
};

// The stored form of one plain line (the scramble is its own inverse).
std::string ScrambleLine(std::string_view plain);

// The stored text of the given plain lines, each ended by LF. Raises std::invalid_argument for a
// line that holds CR or LF or whose stored form would hold CR, LF or 0x1A (it would not read back).
std::string ScrambledText(const std::vector<std::string>& plain_lines);

// The stored text of a whole file: one header line "KEY@FIRST@END" per section, then every
// section's lines in order. Raises std::invalid_argument when the file would not read back as
// given: an empty key, a key with '@', CR or LF, a repeated key, a header line containing "[$", a
// first section line that does not begin with "[$" (it ends the header index), or a bad line.
std::string MultiFileText(const std::vector<MultiFileSection>& sections);

// MultiFileText written to a file; IoError (naming the file) when it cannot be written.
void WriteMultiFile(const std::filesystem::path& file_name, const std::vector<MultiFileSection>& sections);

}  // namespace natalfit::foundation
