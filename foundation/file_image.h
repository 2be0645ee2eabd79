// Read-only images of data files, shared by everyone who reads the same unchanged file.
//
// A data file that many objects read (the atlas, one copy per web session) is read once into
// memory and shared; the readers hold no file descriptor, so their number is not bounded by the
// open-file limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace natalfit::foundation {

// The bytes of a file and the index of its lines. Lines end at LF, which is not part of them (a
// CR before it is); a last line without LF counts, the empty rest after a final LF does not.
class TFileImage {
 public:
  explicit TFileImage(std::string bytes);

  const std::string& Bytes() const { return bytes_; }
  std::size_t LineCount() const { return line_starts_.size() - 1; }
  // Line i (0-based, i < LineCount()), without its LF.
  std::string_view Line(std::size_t i) const;

 private:
  std::string bytes_;
  // The offset of every line's first byte, then that of the line after the last one (as if the
  // last line ended with LF), so line i ends one byte before line i + 1 starts.
  std::vector<std::size_t> line_starts_;
};

// The image of the file as it is now. Callers asking for the same regular file (by its canonical
// path) while its identity, size, modification and change times stay the same share one image;
// a changed file is read again, and images still held keep the old bytes. The image lives as long
// as someone holds it. No descriptor stays open. Safe to call from several threads.
// A file that cannot be opened raises IoError "cannot open <what> '<file>'", one that cannot be
// read "cannot read <what> '<file>'", and a directory, pipe or device "<what> '<file>' is not a
// regular file" (without waiting for a pipe's writer).
std::shared_ptr<const TFileImage> SharedFileImage(const std::filesystem::path& file, std::string_view what);

// Forgets every cached image; images still held stay valid, and the next caller reads the file
// again. A library that holds the cache calls it before it is unloaded, so that nothing the cache
// allocated outlives the library's memory.
void ReleaseSharedFileImages();

}  // namespace natalfit::foundation
