#pragma once
// The container item of an OLE object of the design: the framework's item, linked to the
// object that shows it (not owned; each side clears the link when it goes).

#include <mfc/COleClientItem.h>

class COleObj;

class CMPCntrItem : public COleClientItem {
    DECLARE_SERIAL(CMPCntrItem)
public:
    explicit CMPCntrItem(COleDocument* pContainer = nullptr);
    ~CMPCntrItem() override;

    // After the framework's handling: the owner's stamp, and a new cached size resizes the
    // owner from its top-left corner (its contour mapped box to box); the owner's box is
    // redrawn in every view.
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;

    COleObj* m_pOwner = nullptr;
};
