#pragma once
// The shared content of Illustrator objects: the artwork's PostScript text in a movable
// block, and its extent (mm). The text is parsed again whenever it is drawn.

#include <mfc/CDC.h>
#include <pathkit/BBox.h>
#include <pathkit/TMatrix.h>
#include <shared/CSharedObj.h>
#include <win32/kernel.h>

class AIContainer : public CSharedObj {
    DECLARE_SERIAL(AIContainer)
public:
    static constexpr WORD Schema = 1;

    AIContainer() = default;
    ~AIContainer() override;
    // Record: u16 schema, u32 size, u32 compressed size, the compressed text. The box is not
    // stored: the objects keep their own.
    void Serialize(CArchive& ar) override;
    // The block's bytes and 4, whoever else holds the container.
    DWORD GetMemSize() override;

    // Reads an Illustrator, EPS or PostScript file (of a binary EPS only its PostScript
    // section) and measures it: the content's length, 0 when nothing was read. A file that
    // cannot be opened throws CFileException.
    DWORD LoadFile(const char* path);
    // Draws the artwork through m (mm to device); output is nonzero for bitmaps and printers.
    void Draw(CDC* dc, const floatTMatrix& m, int output);
    // Nonzero when the artwork's script paints anything (as measured when it was loaded).
    BOOL Paints() const { return painted; }

    HGLOBAL content = nullptr;
    floatBBox box;

private:
    // Takes the text (the block held is freed) and measures it.
    void Take(HGLOBAL block);
    BOOL painted = 0;
};
