// An in-memory, read-only INI reader: the whole file is read and indexed at construction.
//
// Dialect:
// - A line ends at LF or CRLF. Bytes are kept as they are (the file is single-byte text; control
//   bytes such as 0x01 are ordinary value characters).
// - A line whose first non-blank character is ';' is a comment. Nothing inside a value is a
//   comment: values may contain ';' (and '=' after the first one).
// - A line that, trimmed, starts with '[' and ends with ']' is a section header; the name is the
//   text between, trimmed.
// - A key line splits at its first '='; name and value are trimmed of blanks (space and tab);
//   quotes are kept. Other lines, and key lines before the first section, are ignored.
// - Section and key names match ASCII case-insensitively.
// - A section header that occurs twice is listed twice in file order; a lookup by that name goes
//   to its first occurrence. A key given twice in one section: the first wins.
// - A file that cannot be read raises IniReadError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace natalfit::platform::ini {

// The reader's own errors; the layers above translate them into theirs.
class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file cannot be opened or read. The message names the file.
class IniReadError : public IniError {
 public:
  using IniError::IniError;
};
// The file holds more than the reader can index. The message names the file.
class IniFormatError : public IniError {
 public:
  using IniError::IniError;
};

// ASCII case-insensitive hash and equality for the name indexes.
struct NoCaseHash {
  std::size_t operator()(std::string_view s) const noexcept;
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

class TBigIniFile {
 public:
  // Reads and indexes the whole file; raises IniReadError (naming the file) when it cannot be read.
  explicit TBigIniFile(const std::filesystem::path& file_name);
  virtual ~TBigIniFile() = default;

  // The index points into the text this object holds, so it is neither copied nor moved.
  TBigIniFile(const TBigIniFile&) = delete;
  TBigIniFile& operator=(const TBigIniFile&) = delete;

  const std::filesystem::path& FileName() const { return file_name_; }

  // Every section header in file order, a repeated one each time it occurs.
  const std::vector<std::string>& ReadSections() const { return section_names_; }

  // The value as written in the file, or `def` when the section or the key is absent.
  std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
  // Decimal, '$' hexadecimal or 0x hexadecimal, optionally signed, within 32 bits; `def` otherwise.
  std::int32_t ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const;
  // ReadInteger with the default 0 or 1; true when the number is not 0.
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

 protected:
  // The value of a key, or nothing when the section or the key is absent. The view lives as long
  // as this object.
  std::optional<std::string_view> FindValue(std::string_view section, std::string_view ident) const;

 private:
  // The keys of one section occurrence: entries_[first, first + count) in file order, indexed by
  // an open-addressing table slots_[slot_first, slot_first + slot_count) (a power of two, at most
  // half full) of entry numbers plus one (0 marks a free slot).
  struct Section {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t slot_first = 0;
    std::size_t slot_count = 0;
  };
  struct Entry {
    std::string_view key;
    std::string_view value;
    std::size_t hash;
  };

  void Parse();
  void IndexSection(Section& section);

  std::filesystem::path file_name_;
  std::string text_;
  std::vector<std::string> section_names_;
  std::vector<Section> sections_;  // one per occurrence, in file order
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;
  std::unordered_map<std::string_view, std::size_t, NoCaseHash, NoCaseEqual> first_section_;
};

}  // namespace natalfit::platform::ini
