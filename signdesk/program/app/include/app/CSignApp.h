#pragma once
// The application object of signdesk: settings, resource library, the document template,
// the command line, the tracing-parameter templates; settings written back at exit.

#include <memory>

#include <mfc/CException.h>
#include <mfc/CStringArray.h>
#include <mfc/CWinApp.h>
#include <text/FontRegistry.h>
#include <text/LetteringHost.h>

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ToolOptions.h"

class CSignApp : public CWinApp, public LetteringHost {
public:
    CSignApp();
    ~CSignApp() override;

    // The program's settings: read once by InitInstance, written by ExitInstance, handed to
    // the document template and from there to everything that reads them.
    AppSettings& Settings() { return m_settings; }
    const AppSettings& Settings() const { return m_settings; }
    // The tools' options, kept while the program runs (not stored); handed to the document
    // template beside the settings.
    ToolOptions& Options() { return m_toolOptions; }
    // The installed-font lists, read at start-up from the settings' font folder; the settings
    // hand them to lettering.
    FontRegistry& Fonts() { return m_fonts; }

    // The settings' font and kerning folders and the installed fonts, which texts laid out as a
    // design is read use.
    FontFolders GetFontFolders() const override;
    // The fonts every design's texts are laid out in as it is read, made once per name and
    // kept until the font or kerning folder changes or the font lists are read again.
    CFontCache* GetFontCache() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Section "Templates": the six built-in templates when "Default setting" is missing or
    // empty. Saving deletes the keys of removed templates.
    void LoadTemplates();
    void SaveTemplates();
    // Help: the HTML help file beside the program (its name + ".chm") when there is one,
    // else the framework's help.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = 1) override;
    // The autosave copies a run left behind: each newer than its design (or of an untitled
    // or lost one) is offered back; Yes opens it as the modified design under its name, No
    // moves it aside under a name with its date, Cancel keeps it for the next start. Older
    // copies are moved aside without asking. At most one is opened.
    void OfferAutoSaveCopies();
    // The start-up picture sees every message first.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A message box takes the keyboard: the start-up picture, which takes no keys and which
    // the window manager may give the keyboard instead of the box, goes before the box shows.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
    // The one home of what a command, a tool's mouse or key work, a paste, an undo or a paint
    // lets out: unless it was a paint, a held pointer capture is let go and the active
    // design is put back as its newest undo step left it (the undo list stays whole); then it
    // is reported, an error of the path library in words that say what could not be done.
    LRESULT ProcessWndProcException(CException* e, const MSG* pMsg) override;

    // The services the program's wiring hands over before start-up (the view class of the
    // document template among them); without them, as in tests of the application alone, the
    // framework's sheet view and documents without foreign files or scans.
    void UseServices(std::unique_ptr<AppServices> services) { m_services = std::move(services); }
    AppServices* Services() const { return m_services.get(); }

    HINSTANCE m_hResources = nullptr;
    CStringArray m_templateNames;
    CStringArray m_templateValues;
    CStringArray m_removedTemplateNames;

protected:
    AppSettings m_settings;
    ToolOptions m_toolOptions;
    FontRegistry m_fonts;
    std::unique_ptr<AppServices> m_services;
    // Where the plug-in folders dialog's Add starts: the folder added last while the program
    // runs.
    CString m_lastPluginFolder;
    // The template of the program's documents (owned by the document manager).
    class CSignDocTemplate* m_pSignTemplate = nullptr;
    // Only a start-up that completed writes the settings back: a failed one leaves the
    // user's profile as it was.
    BOOL m_bStarted = FALSE;
    // The shared half-tone palette is held from start-up to the exit.
    BOOL m_bPaletteAcquired = FALSE;
    std::unique_ptr<CFontCache> m_fontCache;
    unsigned m_fontListGeneration = 0; // the font lists the kept fonts were made from
    // The framework's translator of other exceptions before this object set the program's.
    SdExceptionTranslator m_previousTranslator = nullptr;

    // From the "WMPPath" folder, through the document manager's dialog.
    void OnFileOpen();
    // The options sheet: the settings copied back only after OK.
    void OnOptions();
    // The print set-up dialog; the printer chosen becomes the program's.
    void PrintSetup();
    // The filter plug-in folders; OK searches them.
    void OnPluginDirectories();
    // The colour-correction curves on the profile in use, with a picture of the design;
    // after OK the profile the dialog ends with may become the one in use, and the print
    // tables are loaded again.
    void OnColorCorrection();
    void DoNothing() {}
    void OnUpdateDisabled(class CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
