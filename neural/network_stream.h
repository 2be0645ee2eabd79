// A bounds-checked reader over the image of a network file. Every read names what it reads, so a
// short or malformed file fails with the file's name, the offset and the item, never reading past
// the image.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace natalfit::neural {

// The whole file as bytes; raises foundation::IoError naming the file when it cannot be read.
std::vector<std::byte> ReadFileImage(const std::filesystem::path& fileName);

class NetworkStream {
 public:
  NetworkStream(std::span<const std::byte> data, std::string fileName)
      : data_(data), fileName_(std::move(fileName)) {}

  // Copies the next `size` bytes; raises foundation::FormatError when fewer remain.
  void Read(void* target, std::size_t size, const char* what);

  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return data_.size() - offset_; }
  const std::string& FileName() const { return fileName_; }

  // The item being read (such as "layer 2, neuron 5"), put into every error message.
  void SetContext(std::string context) { context_ = std::move(context); }

  // Raises foundation::FormatError: "<file>: offset <offset>: <context>: <message>".
  [[noreturn]] void Fail(std::size_t offset, const std::string& message) const;

 private:
  std::span<const std::byte> data_;
  std::string fileName_;
  std::string context_;
  std::size_t offset_ = 0;
};

}  // namespace natalfit::neural
