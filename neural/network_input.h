// The network's input provider: the forward pass reads its inputs through it, so a caller can show
// its own data to the network without copying it.
#pragma once

#include <string>

namespace natalfit::neural {

class TInputAbstract {
 public:
  virtual ~TInputAbstract() = default;
  virtual int GetCount() const = 0;
  // I is 1-based.
  virtual double GetValue(int I) const = 0;
  virtual std::string GetName(int I) const = 0;
};

// Carries only a count; its values and names are not provided and raise when asked for.
class TInputSimple : public TInputAbstract {
 public:
  explicit TInputSimple(int count) : Count(count) {}
  int GetCount() const override { return Count; }
  double GetValue(int I) const override;
  std::string GetName(int I) const override;

  int Count;
};

}  // namespace natalfit::neural
