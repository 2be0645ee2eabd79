/*
 * Scores a single birth record by running the batch scorer on it.
 */
#include "web/natal_scorer.h"

#include <span>

#include "neural/natal_scoring.h"

namespace natalfit::web {

double ScoreNatalRecord(const std::string& model_path, const foundation::PackedBirthRecord& record,
                        const foundation::Settings& settings) {
  neural::TSingleNeuro scorer(model_path);
  // The span views the caller's record in place, so slot 0 holds its score.
  scorer.Run(std::span<const foundation::PackedBirthRecord>(&record, 1), settings);
  return scorer.Results.Get(0);
}

}  // namespace natalfit::web
