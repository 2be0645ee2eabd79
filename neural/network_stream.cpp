/*
 * Loads a network file whole into memory and hands its bytes out in order, checking each copy
 * against what is left. The stream only borrows the image, so the vector from ReadFileImage must
 * outlive it. Trouble with the path or the read raises IoError; trouble with the content goes
 * through Fail as FormatError.
 */
#include "neural/network_stream.h"

#include <cstring>
#include <fstream>

#include "foundation/numeric.h"

namespace natalfit::neural {

std::vector<std::byte> ReadFileImage(const std::filesystem::path& fileName) {
  const std::string name = fileName.string();
  std::error_code error;
  const auto status = std::filesystem::status(fileName, error);
  if (error || !std::filesystem::exists(status)) {
    throw foundation::IoError("cannot open network file '" + name + "'");
  }
  // A directory or a device has no size to trust.
  if (!std::filesystem::is_regular_file(status)) {
    throw foundation::IoError("network file '" + name + "' is not a regular file");
  }
  // A failed file_size returns a huge value, so `error` is tested before `size` reaches the
  // allocation.
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  std::ifstream in(fileName, std::ios::binary);
  if (error || !in) {
    throw foundation::IoError("cannot open network file '" + name + "'");
  }
  std::vector<std::byte> image(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(size))) {
    throw foundation::IoError("cannot read network file '" + name + "'");
  }
  return image;
}

void NetworkStream::Read(void* target, std::size_t size, const char* what) {
  // Comparing with the remainder avoids offset_ + size, which could wrap.
  if (size > Remaining()) {
    Fail(offset_, "truncated: " + std::string(what) + " needs " + std::to_string(size) + " bytes, " +
                      std::to_string(Remaining()) + " left");
  }
  // A link block of capacity 0 may pass a null target, which memcpy does not allow even for zero
  // bytes.
  if (size != 0) {
    std::memcpy(target, data_.data() + offset_, size);
  }
  offset_ += size;
}

void NetworkStream::Fail(std::size_t offset, const std::string& message) const {
  std::string text = fileName_ + ": offset " + std::to_string(offset) + ": ";
  if (!context_.empty()) {
    text += context_ + ": ";
  }
  throw foundation::FormatError(text + message);
}

}  // namespace natalfit::neural
