#include "trace/TraceTools.h"

#include "trace/TraceMode.h"

void RegisterTraceTools(const SelectToolRegistrar& registrar) {
    registrar(TraceIds::Start, RUNTIME_CLASS(TraceMode), [] { return new TraceMode; });
}
