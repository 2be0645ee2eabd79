// Writes the network file of the demonstration model from its readable description:
//   demo_network <description> <output.NN1>
//   demo_network --check <description> <file.NN1>   exits 1 when the file is not what the description gives
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/demo_network/network_description.h"

namespace {

// Binary mode hands over the bytes unchanged, which the comparison in --check depends on. A file
// that cannot be opened throws, and main turns that into exit code 1.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // argc is tested first, so argv[1] is read as an option only when there are four arguments. The
  // two paths then move up by one place.
  const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 3 && !check) {
    std::cerr << "usage: demo_network [--check] <description> <file.NN1>\n";
    return 2;
  }
  const std::string descriptionPath = argv[check ? 2 : 1];
  const std::string networkPath = argv[check ? 3 : 2];
  try {
    const auto description =
        natalfit::tools::ParseNetworkDescription(ReadText(descriptionPath), descriptionPath);
    const std::vector<std::byte> image = natalfit::tools::BuildNetworkImage(description);
    // The length is passed explicitly because the image contains zero bytes, which would end a
    // plain C string early.
    const std::string bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (check) {
      if (ReadText(networkPath) != bytes) {
        std::cerr << networkPath << " differs from what " << descriptionPath << " gives; run demo_network "
                  << descriptionPath << " " << networkPath << "\n";
        return 1;
      }
      return 0;
    }
    // Opened, and so emptied, only after the image is complete: a description that fails to parse
    // leaves the existing file as it was.
    std::ofstream out(networkPath, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings out errors that buffering would hide. A failed open shows up here too,
    // since the stream stays in its failed state.
    if (!out.flush()) throw std::runtime_error("cannot write " + networkPath);
    std::cout << "wrote " << networkPath << " (" << image.size() << " bytes)\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "demo_network: " << e.what() << "\n";
    return 1;
  }
}
