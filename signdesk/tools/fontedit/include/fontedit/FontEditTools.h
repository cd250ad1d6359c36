#pragma once
// The sign view's tool entry of the font-editing tool (32964). The view's tool table takes it
// at start-up through the registration function.

#include <view/ToolTable.h>

void RegisterFontEditTools(const ToolRegistrar& registrar);
