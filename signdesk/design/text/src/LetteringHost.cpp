/*
 * Gets the running application's font folders and font cache when it is a LetteringHost; otherwise
 * returns empty folders and null.
 */
#include "text/LetteringHost.h"

#include "mfc/CWinApp.h"

FontFolders ProgramFontFolders() {
    if (const auto* host = dynamic_cast<const LetteringHost*>(AfxGetApp()))
        return host->GetFontFolders();
    return {};
}

CFontCache* ProgramFontCache() {
    if (auto* host = dynamic_cast<LetteringHost*>(AfxGetApp())) return host->GetFontCache();
    return nullptr;
}
