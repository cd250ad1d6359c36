/*
 * Registers the three selection-family tools with the registrar. Each entry pairs a command id, a
 * test kind and an enable rule with the mode's runtime class and a maker for it. The
 * transformation tool's entry is enabled only while something is selected.
 */
#include "select/SelectTools.h"

#include "select/AlignMode.h"
#include "select/SelectMode.h"
#include "select/TransformMode.h"

void RegisterSelectTools(const ToolRegistrar& registrar) {
    registrar({{SelectToolIds::Select, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(SelectMode),
               MakerOf<SelectMode>()});
    // Transformation: a current transformation tool gives way to the selection tool.
    registrar({{SelectToolIds::Transform, ToolTest::Reversed, ToolEnable::WithSelection},
               RUNTIME_CLASS(TransformMode),
               MakerOf<TransformMode>()});
    registrar({{SelectToolIds::Align, ToolTest::Kind, ToolEnable::Always},
               RUNTIME_CLASS(AlignMode),
               MakerOf<AlignMode>()});
}
