#pragma once
// The sign view's tool entries of the distortion tools: 32950 perspective, 32951 envelope,
// 32955 sphere, 32998 sphere-envelope; 32948 starts the perspective tool unless a
// distortion tool is current.

#include <view/ToolTable.h>

namespace DistortToolIds {
constexpr UINT Distortion = 32948;
constexpr UINT Perspective = 32950;
constexpr UINT Envelope = 32951;
constexpr UINT Sphere = 32955;
constexpr UINT EnvSphere = 32998;
} // namespace DistortToolIds

// Hands each entry (command, the class its command tests, its maker) to the registrar.
void RegisterDistortTools(const ToolRegistrar& registrar);
