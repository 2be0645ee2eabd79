/*
 * Rejects each per-input query with std::logic_error, because the count-only provider has no
 * values or names.
 */
#include "neural/network_input.h"

#include <stdexcept>

namespace natalfit::neural {

double TInputSimple::GetValue(int) const { throw std::logic_error("TInputSimple provides no input values"); }

std::string TInputSimple::GetName(int) const { throw std::logic_error("TInputSimple provides no input names"); }

}  // namespace natalfit::neural
