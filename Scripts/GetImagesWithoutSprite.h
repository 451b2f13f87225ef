#pragma once
// An editing aid: the interface images under its node that show no picture (plain colour panels,
// or a picture that was meant to be there and is missing). Run by `zelvarra check-ui`.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/UiImage.h"

namespace Zelvarra {

class GetImagesWithoutSprite : public zel::Behaviour {
 public:
  /// Filled by FindMissingSprites.
  std::vector<zel::UiImage*> imgs;
  ZEL_FIELDS(imgs)

  /// Every image under this node, inactive ones included, whose texture is not set.
  void FindMissingSprites();
};

}  // namespace Zelvarra
