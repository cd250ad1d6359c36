#pragma once
// The sign view's tool entry of the text tool (32918). The view's tool table takes it at
// start-up through the registration function.

#include <functional>

#include <win32/base.h>

struct CRuntimeClass;
class COleOperatingMode;

using MakeTextTool = std::function<COleOperatingMode*()>;
using TextToolRegistrar =
    std::function<void(UINT command, CRuntimeClass* toolClass, MakeTextTool make)>;

void RegisterTextTools(const TextToolRegistrar& registrar);
