// Recognising the bundled demonstration model, whose scores mean nothing, so that the page can say so.
#pragma once

#include <string>

namespace natalfit::web {

// Whether the network and event-model files of model_base (".NN1" and ".NN2" appended) are the
// bundled demonstration model's, byte for byte. A missing or unreadable file is not.
bool IsBundledDemoModel(const std::string& model_base);

}  // namespace natalfit::web
