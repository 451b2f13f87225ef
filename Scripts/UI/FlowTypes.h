#pragma once
// Registration of the scene flow's types: intro, menu, loading, language, tips, screen fit.
namespace Zelvarra {

void RegisterFlowTypes();

}  // namespace Zelvarra
