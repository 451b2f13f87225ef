/*
 * Binds the paint and colour preview classes to the names they are registered under, then has
 * BikePainter add its own actions.
 */
#include "Scripts/PaintNSpray/PaintTypes.h"

#include "Scripts/Color picker/ColorPreview.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterPaintTypes() {
  using zel::TypeRegistry;
  TypeRegistry::Register<BikePaint>("BikePaint");
  TypeRegistry::Register<BikePainter>("BikePainter");
  TypeRegistry::Register<ColorPreview>("ColorPreview");
  BikePainter::RegisterActions();
}

}  // namespace Zelvarra
