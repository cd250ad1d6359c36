#pragma once
// What a tool gives an object it makes: the current fill colour, layer, outline colour and
// outline width of the application's settings.

class CSignObj;
struct AppSettings;

void ApplyDefaultAttributes(CSignObj* obj, const AppSettings& settings);
