#include "texttool/TextTools.h"

#include "texttool/TextMode.h"
#include "texttool/TextToolIds.h"

void RegisterTextTools(const TextToolRegistrar& registrar) {
    registrar(ID_TEXT_TOOL_COMMAND, RUNTIME_CLASS(TextMode), [] { return new TextMode; });
}
