// An OLE object's record of any bytes in a design archive, its item's stored block read for
// its picture: an object or an archive exception, nothing leaked, no item left behind; a
// loaded object draws, duplicates and is stored again.
#include <cstdint>
#include <memory>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CException.h>
#include <mfc/CMemFile.h>
#include <mfc/CWinApp.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>

#include "foreign/COleObj.h"

namespace {
class FuzzApp : public CWinApp {
public:
    FuzzApp() : CWinApp("OLE Object Fuzz") {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp app;
    // The classes are registered by being used.
    static COleObj registered;
    CSignDoc doc;
    doc.m_bAutoDelete = FALSE;
    CMemFile file(const_cast<BYTE*>(data), UINT(size));
    CObject* obj = nullptr;
    try {
        CSharedObjTableScope scope;
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        ar >> obj;
    } catch (CException* e) {
        e->Delete();
    }
    if (auto* ole = dynamic_cast<COleObj*>(obj)) {
        CDibDC dc(64, 64);
        floatTMatrix m;
        ole->Paint(&dc, m, 2, ole->GetLayer(), 1);
        std::unique_ptr<CSignObj> copy(ole->Duplicate());
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ar << copy.get();
        ar.Close();
    }
    delete obj;
    doc.DeleteContents();
    return 0;
}
