#include "node/NodeTools.h"

#include "node/FreehandMode.h"
#include "node/NodeEditMode.h"

void RegisterNodeTools(const NodeToolRegistrar& registrar) {
    registrar(NodeToolIds::NodeEdit, RUNTIME_CLASS(NodeEditMode), [] { return new NodeEditMode; });
    registrar(NodeToolIds::Freehand, RUNTIME_CLASS(FreehandMode), [] { return new FreehandMode; });
}
