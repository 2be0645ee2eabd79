#include "neural/network_stream.h"

#include <cstring>
#include <fstream>

#include "foundation/numeric.h"

namespace natalfit::neural {

std::vector<std::byte> ReadFileImage(const std::filesystem::path& fileName) {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) {
    throw foundation::IoError("cannot open network file '" + fileName.string() + "'");
  }
  const std::streamoff size = in.tellg();
  if (size < 0) {
    throw foundation::IoError("cannot read network file '" + fileName.string() + "'");
  }
  std::vector<std::byte> image(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(image.data()), size)) {
    throw foundation::IoError("cannot read network file '" + fileName.string() + "'");
  }
  return image;
}

void NetworkStream::Read(void* target, std::size_t size, const char* what) {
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
