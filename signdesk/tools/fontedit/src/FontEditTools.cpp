/*
 * Hands the registrar one entry tying the font-edit tool's view id to FontEditMode's runtime class
 * and a maker of it.
 */
#include "fontedit/FontEditTools.h"

#include <view/SignViewIds.h>

#include "fontedit/FontEditMode.h"

void RegisterFontEditTools(const ToolRegistrar& registrar) {
    // The entry's kind is ToolTest::Kind and its enable rule is ToolEnable::Always.
    registrar({{SignViewIds::FontEditTool, ToolTest::Kind, ToolEnable::Always},
               RUNTIME_CLASS(FontEditMode),
               MakerOf<FontEditMode>()});
}
