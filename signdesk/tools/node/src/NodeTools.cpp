#include "node/NodeTools.h"

#include "node/NodeEditMode.h"

void RegisterNodeTools(const NodeToolRegistrar& registrar) {
    registrar(NodeToolIds::NodeEdit, RUNTIME_CLASS(NodeEditMode), [] { return new NodeEditMode; });
}
