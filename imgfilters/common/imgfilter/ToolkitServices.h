#pragma once
// The toolkit's services as a filter module reaches them: by ordinal of the kernel
// ("kovakern"), the fax codec ("kovafax") and the file library ("kovafile"), each loaded by
// name from the program folder. A ServiceScope binds the libraries a module needs for the
// length of one entry call; outside one (or when a library is missing) every service fails:
// files do not open, reads fail, allocations are refused.

#include <imaging/KovaFilter.h>
#include <imaging/ToolkitTypes.h>

namespace flt {

enum Library : unsigned { kKernel = 1, kFaxCodec = 2, kFileLibrary = 4 };

class ServiceScope {
public:
    explicit ServiceScope(unsigned libraries);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;
    // True when every library asked for and every ordinal in it was found.
    bool Bound() const { return m_bound; }

private:
    bool m_bound = false;
    bool m_outer = false;
};

// kovakern
int Open(const char* path, int mode, int share);
int Close(int file);
int Read(int file, void* buffer, DWORD count);
int Seek(int file, long offset, int origin);
int Write(int file, const void* buffer, DWORD count);
void* Alloc(DWORD bytes);
void Free(void* block);
int AllocBitmap(KOVAFLTBITMAP* bitmap, int width, int height, int bits);
int CreatePalette(KOVAFLTBITMAP* bitmap, const RGBQUAD* quads, int count);
const BYTE* GreyTable(); // null when unbound
void SetCause(const char* text);
HGLOBAL DibFromBitmap(KOVABITMAP* bitmap);
int FreeBitmap(KOVABITMAP* bitmap);
// kovafax
int FaxDecode(const BYTE* data, DWORD size, int width, int height, int coding, BYTE* rows,
              DWORD stride);
int FaxEncode(const BYTE* rows, DWORD stride, int width, int height, int coding, BYTE** out,
              DWORD* outSize);
// kovafile
int LoadMemory(HGLOBAL block, KOVABITMAP* bitmap, int bits, DWORD size);

} // namespace flt
