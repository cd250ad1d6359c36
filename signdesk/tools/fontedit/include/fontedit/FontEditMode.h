#pragma once
// The font-editing tool: glyphs of a font laid out as editable outlines in six cells along
// the sheet, typed by character or by hexadecimal code, then written into font files. The
// cells (codes and outline serials) and the chosen font name belong to the document, so they
// survive tool changes and undo.

#include <cstdint>
#include <memory>

#include <mfc/CControls.h>
#include <mfc/CString.h>
#include <pathkit/TMatrix.h>
#include <support/CFilterEdit.h>
#include <toolkit/ToolMode.h>

class CDC;
class CPathObj;
class CSignDoc;
class CSignObj;
class GeneralFont;

struct AppSettings;
struct SignDocSettings;
struct FontFolders;

class FontEditMode : public ToolMode {
    DECLARE_DYNCREATE(FontEditMode)
public:
    static constexpr int CellCount = 6;

    FontEditMode();
    ~FontEditMode() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnMouseMove(UINT flags, int x, int y) override;

    // Glyph units to the sheet for a cell: scale 100, origin (10 + 100 cell, 100).
    static floatTMatrix CellMatrix(int cell);
    // "abc.isf" -> "abc0.isf": the name the writer takes for a new family. Another extension
    // is kept as given.
    static CString FamilyFileName(const CString& path);

    // One code typed: a letter into the current cell, or a key's action.
    void TypeCode(unsigned code);
    // Loads the named font (empty: none); the previous one is deleted.
    void LoadFont(const CString& name);
    // The cells with a code into a new font file at path, named fontName, over the glyphs of
    // source when one is given: 1 written, 0 failed (reported). The font lists are read
    // again after it.
    int WriteNewFont(const CString& path, const CString& fontName, GeneralFont* source = nullptr);
    // The selected outline as glyph `code` of the loaded font: 1 written, 0 failed.
    int StoreGlyph(std::uint16_t code);

    // The one selected object when it is a path, else null.
    CPathObj* SelectedOutline();
    GeneralFont* Font() const { return font.get(); }

    CComboBox fontCombo;
    CFilterEdit codeField;

protected:
    FontFolders ProgramFontFolders() const;
    int& CurrentCell();
    void ClearCell(int cell);
    // The code field shows the current cell's code, the view scrolls to the cell, its outline
    // is selected.
    void ShowCell();
    void SelectCellOutline();
    void ScrollToCell();
    void ShowCode();
    void Record(const char* name);
    void BuildToolBar();
    // The typed hexadecimal code, read on Enter.
    void OnCodeEntered();
    void DestroyToolBar();
    // The selected outline and the current cell's guides.
    void DrawXorFeedback(CDC* dc, const floatTMatrix& m) override;
    CSignObj* ObjectBySerial(DWORD serial, int* index = nullptr);

    void OnNewFont();
    void OnStoreGlyph();
    void OnUpdateStoreGlyph(CCmdUI* pCmdUI);
    void OnDelete();
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnUndo();
    void OnRedo();
    void OnImport();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<GeneralFont> font;
};
