#include "fontedit/FontEditTools.h"

#include <view/SignViewIds.h>

#include "fontedit/FontEditMode.h"

void RegisterFontEditTools(const FontEditToolRegistrar& registrar) {
    registrar(SignViewIds::FontEditTool, RUNTIME_CLASS(FontEditMode),
              [] { return new FontEditMode; });
}
