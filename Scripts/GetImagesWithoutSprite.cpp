/*
 * Rebuilds, on request, the list of images under its node that have no texture.
 */
#include "Scripts/GetImagesWithoutSprite.h"

#include "platform/core/Node.h"

namespace Zelvarra {

void GetImagesWithoutSprite::FindMissingSprites() {
  imgs.clear();
  for (zel::UiImage* img : node()->GetComponentsInChildren<zel::UiImage>(true))
    if (!img->texture) imgs.push_back(img);
}

}  // namespace Zelvarra
