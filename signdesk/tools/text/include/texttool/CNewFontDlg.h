#pragma once
// The new-font dialog (275): the name and file of a font to be written, and optionally a
// font whose glyphs fill it, previewed on a sample text. New fonts always go into the font
// folder; a file chosen elsewhere keeps only its name.

#include <memory>

#include <mfc/CControls.h>
#include <mfc/CDialog.h>
#include <mfc/CString.h>
#include <pathkit/Path.h>
#include <text/FontFolders.h>

class GeneralFont;

class CNewFontDlg : public CDialog {
public:
    explicit CNewFontDlg(CWnd* parent = nullptr);
    ~CNewFontDlg() override;

    CString fontName;
    CString filePath;
    // Fill the new font from the source font.
    int fill = 0;
    CString sourceName;
    // Empty: the program's sample.
    CString sample;
    // Where new fonts are written; the source font is made through the folders.
    CString fontDirectory;
    FontFolders folders;

    // The font chosen as the source (the dialog's, deleted with it), or null.
    GeneralFont* SourceFont() const { return source.get(); }
    // The sample's glyphs in em units.
    Path preview;

    // path's file name in folder; otherFolder tells whether path named a folder other than
    // folder (compared without regard to case).
    static CString PathInFolder(const CString& path, const CString& folder, BOOL& otherFolder);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSourceChosen();
    void OnSampleEdited();
    void OnFillClicked();
    void OnChooseFile();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void MakeSource();
    void RebuildPreview();
    // Message 265 when path names another folder; the path in the font folder.
    CString KeepInFontFolder(const CString& path);

    std::unique_ptr<GeneralFont> source;
    CComboBox sourceList;
    BOOL ready = FALSE;
};
