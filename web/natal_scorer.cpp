#include "web/natal_scorer.h"

#include "foundation/numeric.h"

namespace natalfit::web {

double ScoreNatalRecord(const std::string& /*model_path*/, const foundation::PackedBirthRecord& /*record*/,
                        const foundation::Settings& /*settings*/) {
  throw foundation::Error("no natal scorer is built in");
}

}  // namespace natalfit::web
