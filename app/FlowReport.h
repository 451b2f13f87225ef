#pragma once
// One line on stdout whenever the active scene changes, when the ride's bike is on the map, when
// the number of riders on screen changes and when a notice shows:
// what an end-to-end run of the scene chain checks.
#include <string>

#include "platform/core/Behaviour.h"

namespace zelapp {

class FlowReport : public zel::Behaviour {
 public:
  void OnLateUpdate() override;

 private:
  std::string scene_;
  const void* bike_ = nullptr;
  const void* notice_ = nullptr;
  int riders_ = 0;
};

}  // namespace zelapp
