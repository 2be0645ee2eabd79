// The pages of a visit, byte for byte as recorded in tests/fixtures/pages.golden (see
// tests/fixtures/page_recording.h for what they are and how to record them again).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/fixtures/page_recording.h"
#include "tests/fixtures/source_dir.h"

namespace natalfit::fixtures {
namespace {

TEST(PageFixture, EveryPageMatchesTheRecordByteForByte) {
  const std::filesystem::path source = SourceDir();
  std::ifstream in(PageFixturePath(source), std::ios::binary);
  ASSERT_TRUE(in) << "missing " << PageFixturePath(source);
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const std::vector<RecordedPage> pages = RecordPages(source / "data");
  const std::string now = SerializePages(pages);
  if (now == recorded) return;

  // Name the first page that differs and where.
  std::size_t at = 0;
  for (const RecordedPage& page : pages) {
    const std::string one = SerializePages({page});
    const std::string was = recorded.substr(at, one.size());
    if (one != was) {
      std::size_t i = 0;
      while (i < one.size() && i < was.size() && one[i] == was[i]) ++i;
      const std::size_t from = i < 80 ? 0 : i - 80;
      FAIL() << "page \"" << page.Name << "\" differs at byte " << i << "\nnow:      ..."
             << one.substr(from, 160) << "\nrecorded: ..." << was.substr(from, 160);
    }
    at += one.size();
  }
  FAIL() << "the record holds more than the " << pages.size() << " pages of the visit";
}

}  // namespace
}  // namespace natalfit::fixtures
