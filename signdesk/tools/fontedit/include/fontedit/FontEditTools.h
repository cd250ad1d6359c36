#pragma once
// The sign view's tool entry of the font-editing tool (32964). The view's tool table takes it
// at start-up through the registration function.

#include <functional>

#include <win32/base.h>

struct CRuntimeClass;
class COleOperatingMode;

using MakeFontEditTool = std::function<COleOperatingMode*()>;
using FontEditToolRegistrar =
    std::function<void(UINT command, CRuntimeClass* toolClass, MakeFontEditTool make)>;

void RegisterFontEditTools(const FontEditToolRegistrar& registrar);
