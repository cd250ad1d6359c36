#pragma once
// The shared content of metafile objects: an enhanced or a Windows metafile held in memory,
// with the extent it draws into (mm). Duplicates and undo steps share one container; an
// archive holds it once, compressed.

#include <mfc/CDC.h>
#include <pathkit/BBox.h>
#include <shared/CSharedObj.h>
#include <win32/wingdi_meta.h>

class EMFContainer : public CSharedObj {
    DECLARE_SERIAL(EMFContainer)
public:
    static constexpr WORD Schema = 1;

    EMFContainer() = default;
    ~EMFContainer() override;
    // Record: u16 schema, u32 size, u32 compressed size, the compressed metafile bits.
    void Serialize(CArchive& ar) override;

    // Nonzero when the file is an enhanced metafile, now held in memory.
    BOOL LoadFile(const char* path);
    // Takes the metafile (the one held is deleted) and measures it.
    void Take(HENHMETAFILE emf);
    // Plays the metafile into r (device units of dc).
    void Play(CDC* dc, const RECT& r);

    HENHMETAFILE metafile = nullptr;
    floatBBox box;
};

class WMFContainer : public CSharedObj {
    DECLARE_SERIAL(WMFContainer)
public:
    static constexpr WORD Schema = 1;

    WMFContainer() = default;
    ~WMFContainer() override;
    void Serialize(CArchive& ar) override;

    // 1 when the file (placeable or plain) is held, 0 when it is short or no metafile. The box
    // is the placeable header's, or the drawn size at 0.01 mm a unit.
    int LoadFile(const char* path);
    void Take(HMETAFILE wmf, float width, float height);
    // Takes the metafile with the size of what it draws, 0.01 mm a unit.
    void TakeMeasured(HMETAFILE wmf);
    // Plays the metafile into r: its own records set the window, r the viewport.
    void Play(CDC* dc, const RECT& r);

    HMETAFILE metafile = nullptr;
    floatBBox box;
};

#include <vector>

// The stored form of a picture (u32 size, u32 compressed size, the compressed bytes) read
// back; empty when the bytes do not expand to the size. The compressed bytes are held
// against the archive before anything is allocated.
std::vector<BYTE> LoadCompressedPicture(CArchive& ar);
void StoreCompressedPicture(CArchive& ar, const std::vector<BYTE>& bytes);

// The extent of an enhanced metafile: its header's frame in mm.
floatBBox MeasureEnhMetafile(HENHMETAFILE emf);
