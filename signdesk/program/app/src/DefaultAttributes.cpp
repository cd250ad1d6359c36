/*
 * Gives an object the settings' default fill and outline colours, the default outline width, and a
 * layer chosen from its current one; null is ignored.
 */
#include "app/DefaultAttributes.h"

#include <model/CSignObj.h>

#include "app/AppSettings.h"

void ApplyDefaultAttributes(CSignObj* obj, const AppSettings& s) {
    if (obj == nullptr) return;
    obj->SetColor(s.GetDefaultFillColor());
    obj->SetLayer(char(s.GetDefaultLayer(obj->GetLayer())), 0);
    obj->SetOutlineColor(s.GetDefaultOutlineColor());
    obj->m_fOutlineWidth = s.GetDefaultWidth();
}
