/*
 * Loads a network file into memory and hands it out front to back. The offset moves on only after
 * a copy has been checked, so an error names the place where the item began.
 */
#include "neural/network_stream.h"

#include <cstring>

#include "foundation/numeric.h"
#include "foundation/regular_file.h"

namespace natalfit::neural {

std::vector<std::byte> ReadFileImage(const std::filesystem::path& fileName) {
  // A pipe, a directory or a device is refused before anything waits on it or reads it.
  const std::string bytes = foundation::ReadRegularFile(fileName, "network file");
  std::vector<std::byte> image(bytes.size());
  if (!bytes.empty()) std::memcpy(image.data(), bytes.data(), bytes.size());
  return image;
}

void NetworkStream::Read(void* target, std::size_t size, const char* what) {
  // The size is compared with what is left, not added to the offset, so a huge size cannot wrap
  // round and pass.
  if (size > Remaining()) {
    Fail(offset_, "truncated: " + std::string(what) + " needs " + std::to_string(size) + " bytes, " +
                      std::to_string(Remaining()) + " left");
  }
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
