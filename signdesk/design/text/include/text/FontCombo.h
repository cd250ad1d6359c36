#pragma once
// The font choosers' list: every font the program knows, each with its kind's picture.

class CComboBox;
class FontRegistry;

// Adds the registry's installed faces (picture 0; enumerated from the system when its list is
// still empty), the type manager's fonts (picture 1) and its native fonts and double-byte
// families (picture 3). Without a registry, the installed faces alone. A picture list
// (CBmpComboBox) takes each with its picture, a plain combo box the names only.
void FillFontCombo(CComboBox* combo, FontRegistry* fonts);
