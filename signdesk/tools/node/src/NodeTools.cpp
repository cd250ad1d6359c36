/*
 * Registers two tools, node editing and freehand, each with its command id, an exact id test,
 * always-on enabling, its runtime class and a maker for new instances.
 */
#include "node/NodeTools.h"

#include "node/FreehandMode.h"
#include "node/NodeEditMode.h"

void RegisterNodeTools(const ToolRegistrar& registrar) {
    registrar({{NodeToolIds::NodeEdit, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(NodeEditMode),
               MakerOf<NodeEditMode>()});
    registrar({{NodeToolIds::Freehand, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(FreehandMode),
               MakerOf<FreehandMode>()});
}
