#include "web/demo_model.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace natalfit::web {
namespace {

// Size and 64-bit FNV-1a hash of a bundled file (data/). A regenerated demonstration model needs
// its new values here; the web tests compare them with the files in data/.
struct FileDigest {
  const char* Extension;
  std::uintmax_t Size;
  std::uint64_t Fnv1a;
};
constexpr FileDigest kDemoFiles[] = {
    {".NN1", 8285, 0x3e5bd93640c2f508ULL},
    {".NN2", 5979, 0x895114bcbb0fab0eULL},
};

bool FileMatches(const std::string& path, const FileDigest& digest) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  std::uintmax_t size = 0;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    if (++size > digest.Size) return false;
    hash = (hash ^ static_cast<unsigned char>(*it)) * 0x100000001b3ULL;
  }
  return !in.bad() && size == digest.Size && hash == digest.Fnv1a;
}

}  // namespace

bool IsBundledDemoModel(const std::string& model_base) {
  for (const FileDigest& digest : kDemoFiles) {
    if (!FileMatches(model_base + digest.Extension, digest)) return false;
  }
  return true;
}

}  // namespace natalfit::web
