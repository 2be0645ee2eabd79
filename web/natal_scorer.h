// The scoring of one birth record with the service's model.
#pragma once

#include <string>

#include "foundation/records.h"
#include "foundation/settings.h"

namespace natalfit::web {

// Loads the model whose network file is model_path (its event model beside it, ".NN2"), scores
// the one record under the given settings and returns the network's output times 100. File and
// model errors pass through as exceptions.
double ScoreNatalRecord(const std::string& model_path, const foundation::PackedBirthRecord& record,
                        const foundation::Settings& settings);

}  // namespace natalfit::web
