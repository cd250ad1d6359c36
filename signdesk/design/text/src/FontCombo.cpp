/*
 * Fills a font combo box with TrueType face names, then native and Isf font names, from the
 * caller's registry or an empty local one; in TrueType builds an empty face list is enumerated
 * first, which fills the caller's registry too. A bitmap combo gets picture 0 for TrueType names
 * and 3 for the rest.
 */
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

void FillFontCombo(CComboBox* combo, FontRegistry* fonts) {
    if (combo == nullptr || combo->m_hWnd == nullptr) return;
    FontRegistry facesOnly;
    FontRegistry& list = fonts != nullptr ? *fonts : facesOnly;
#ifdef SIGNDESK_TEXT_TRUETYPE
    if (list.TrueTypeFaceNames.GetSize() == 0) EnumTrueTypeFonts(list);
#endif
    for (int i = 0; i < list.TrueTypeFaceNames.GetSize(); ++i)
        AddName(combo, list.TrueTypeFaceNames[i], 0);
    // No type manager is present: it adds nothing.
    for (int i = 0; i < list.NativeFontNames.GetSize(); ++i)
        AddName(combo, list.NativeFontNames[i], 3);
    for (int i = 0; i < list.IsfFontNames.GetSize(); ++i)
        AddName(combo, list.IsfFontNames[i], 3);
}
