#include "trace/TraceTools.h"

#include "trace/TraceMode.h"

void RegisterTraceTools(const ToolRegistrar& registrar) {
    // Not a view command: the selection tool hands a selected bitmap over to it.
    registrar({{TraceIds::Start, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(TraceMode),
               MakerOf<TraceMode>()});
}
