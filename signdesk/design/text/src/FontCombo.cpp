#include "text/FontCombo.h"

#include "support/CBmpComboBox.h"
#include "text/FontRegistry.h"
#include "win32/controls.h"

#ifdef SIGNDESK_TEXT_TRUETYPE
#include "text/TrueTypeFont.h"
#endif

namespace {

void AddName(CComboBox* combo, const char* name, unsigned picture) {
    if (auto* pictured = dynamic_cast<CBmpComboBox*>(combo))
        pictured->AddItem(name, picture);
    else
        combo->SendMessage(CB_ADDSTRING, 0, LPARAM(name));
}

} // namespace

void FillFontCombo(CComboBox* combo) {
    if (combo == nullptr || combo->m_hWnd == nullptr) return;
#ifdef SIGNDESK_TEXT_TRUETYPE
    if (TrueTypeFaceNames.GetSize() == 0) EnumTrueTypeFonts();
#endif
    for (int i = 0; i < TrueTypeFaceNames.GetSize(); ++i)
        AddName(combo, TrueTypeFaceNames[i], 0);
    // No type manager is present: it adds nothing.
    for (int i = 0; i < NativeFontNames.GetSize(); ++i)
        AddName(combo, NativeFontNames[i], 3);
    for (int i = 0; i < IsfFontNames.GetSize(); ++i)
        AddName(combo, IsfFontNames[i], 3);
}
