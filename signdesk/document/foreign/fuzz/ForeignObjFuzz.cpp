// Archived metafile and artwork objects of any content, as a design holds them: an object or
// an archive exception, nothing leaked; a loaded object draws.
#include <cstdint>

#include <mfc/CArchive.h>
#include <mfc/CException.h>
#include <mfc/CMemFile.h>
#include <mfc/CWinApp.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>

#include "foreign/CAdobeObj.h"
#include "foreign/CEMFObj.h"
#include "foreign/CWMFObj.h"

namespace {
class FuzzApp : public CWinApp {
public:
    FuzzApp() : CWinApp("Foreign Object Fuzz") {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp app;
    // The classes are registered by being used.
    static CEMFObj emf;
    static CWMFObj wmf;
    static CAdobeObj art;
    CMemFile file(const_cast<BYTE*>(data), UINT(size));
    CObject* obj = nullptr;
    try {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::load);
        ar >> obj;
    } catch (CException* e) {
        e->Delete();
    }
    if (auto* foreign = dynamic_cast<CForeignObj*>(obj)) {
        CDibDC dc(64, 64);
        floatTMatrix m;
        foreign->Paint(&dc, m, 2, foreign->GetLayer(), 1);
    }
    delete obj;
    return 0;
}
