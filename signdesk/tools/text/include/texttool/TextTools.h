#pragma once
// The sign view's tool entry of the text tool (32918). The view's tool table takes it at
// start-up through the registration function.

#include <view/ToolTable.h>

void RegisterTextTools(const ToolRegistrar& registrar);
