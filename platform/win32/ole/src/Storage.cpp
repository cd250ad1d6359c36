// Compound files read through libgsf's reader; this layer maps its failures to storage codes
// and keeps every stream within the file's length.

#include "win32/storage.h"

#include "win32/kernel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

namespace {

// The eight bytes every compound file begins with. HasSignature and StgOpenStorageOnILockBytes
// compare only these bytes before they hand a file to the reader.
constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The reader warns about the damage it finds (chain loops, directory loops, sizes past the
// file) and reads on; here any such warning fails the call that met it.
thread_local bool damageSeen = false;

// Ignores the domain, level and message. Any warning or critical message from the reader's domain
// marks the current thread's call as damaged.
void NoteDamage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {
    damageSeen = true;
}

// Watches the reader's warnings for the life of a call.
struct DamageWatch {
    // Building a watch installs the handler once per process and then clears this thread's flag.
    // Damaged therefore reports only messages logged on this thread after construction, so a watch
    // must be built just before the reader calls it guards.
    DamageWatch() {
        static std::once_flag once;
        std::call_once(once, [] {
            g_log_set_handler("libgsf:msole",
                              GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                              NoteDamage, nullptr);
        });
        damageSeen = false;
    }
    // The flag is thread_local, so reader calls on other threads neither set nor clear it.
    bool Damaged() const { return damageSeen; }
};

// Encodes each UTF-16 unit on its own into one to three UTF-8 bytes, and a null name gives an
// empty string. For example 0x00E9 takes the second branch: 0xC0|3 gives 0xC3, then 0x80|0x29
// gives 0xA9.
std::string ToUtf8(LPCOLESTR name) {
    std::string out;
    if (name == nullptr) return out;
    for (std::size_t n = 0; name[n] != 0; ++n) {
        const char16_t c = name[n];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Surrogates are not paired: names of compound files are short and plain.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// 1 for the signature, 0 for another file, -1 for none.
int HasSignature(const std::string& path) {
    // A missing or unreadable file fails here, and the callers report that as STG_E_FILENOTFOUND.
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than eight bytes reads fewer bytes and counts as another file (0), not as
    // missing. The bool result converts to 1 or 0.
    return in.gcount() == sizeof head && std::memcmp(head, Signature, sizeof head) == 0;
}

// Read-only stream over one GsfInput, with its own position and a size fixed at construction. The
// position may lie past the size, and reads there return nothing. It starts with one reference,
// which belongs to whoever receives it.
class Stream final : public IStream {
public:
    // Takes the reference of input.
    explicit Stream(GsfInput* input) : input_(input), size_(std::uint64_t(gsf_input_size(input))) {}

    // Clamps the count to the bytes between the position and the size, so the reader is never
    // asked for bytes past the stream. A read at or past the end succeeds with *read set to 0, and
    // any failure leaves the position unchanged and *read at 0.
    HRESULT Read(void* data, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (data == nullptr && count) return STG_E_INVALIDPOINTER;
        // With size 5000 and position 4000, a request for 2000 gives left 1000 and n 1000.
        const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
        const auto n = std::size_t(std::min<std::uint64_t>(count, left));
        if (n == 0) return S_OK;
        DamageWatch watch;
        // Seeking before every read keeps position_ authoritative, whatever position the
        // underlying input was last left at.
        if (gsf_input_seek(input_, gsf_off_t(position_), G_SEEK_SET)) return STG_E_READFAULT;
        // A read that returns data but made the reader warn still fails, and position_ does not
        // advance.
        if (gsf_input_read(input_, n, static_cast<guint8*>(data)) == nullptr || watch.Damaged())
            return STG_E_READFAULT;
        position_ += n;
        if (read) *read = ULONG(n);
        return S_OK;
    }

    // Builds the new position as base plus move and rejects results below zero or beyond
    // INT64_MAX. The size is not an upper bound, so seeking past the end succeeds. An unknown
    // origin or a rejected move leaves both position_ and *position untouched.
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position) override {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = std::int64_t(position_);
        else if (origin == STREAM_SEEK_END)
            base = std::int64_t(size_);
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        // Tests before adding, so nothing wraps. With base 5000 and move INT64_MAX, 5000 >
        // INT64_MAX - INT64_MAX = 0 and the seek fails. With base 0 and move -1, the sum -1 < 0
        // fails.
        if (move < 0 ? base + move < 0 : base > INT64_MAX - move) return STG_E_INVALIDFUNCTION;
        position_ = std::uint64_t(base + move);
        if (position) *position = position_;
        return S_OK;
    }

    std::uint64_t Size() const override { return size_; }
    ULONG AddRef() override { return ++refs_; }
    // The last Release deletes the object, and the private destructor then drops the input
    // reference. Because the destructor is private, a Stream can only go away through Release.
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    ~Stream() override { g_object_unref(input_); }

    GsfInput* input_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::atomic<ULONG> refs_{1};
};

// Read-only storage holding the whole file's input and, for a compound file, the reader's infile.
// A plain file opened with STGM_CONVERT has no infile and offers exactly one stream, Contents.
class Storage final : public IStorage {
public:
    // Takes the references of file (the whole file) and infile (null for a plain file
    // presented as "Contents").
    Storage(GsfInput* file, GsfInfile* infile) : file_(file), infile_(infile) {}

    // Checks the pointers and refuses write modes before it looks up the name, and it ignores the
    // two unnamed parameters. Each success hands the caller a new Stream holding one reference.
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** stream) override {
        if (stream == nullptr) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (name == nullptr) return STG_E_INVALIDPOINTER;
        if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
        const std::string wanted = ToUtf8(name);
        // The length of the whole file bounds each child's declared size further down.
        const gsf_off_t fileSize = gsf_input_size(file_);
        if (infile_ == nullptr) {
            if (g_ascii_strcasecmp(wanted.c_str(), "Contents") != 0) return STG_E_FILENOTFOUND;
            // The duplicate gives the Stream its own reference, which it releases independently of
            // file_.
            GsfInput* dup = gsf_input_dup(file_, nullptr);
            if (dup == nullptr) return STG_E_READFAULT;
            *stream = new Stream(dup);
            return S_OK;
        }
        // Names compare without case; a listed stream that does not open is damage.
        int index = -1;
        const int count = gsf_infile_num_children(infile_);
        // Stops at the first match, so when two names differ only in case the lower index wins. A
        // negative count runs no iterations.
        for (int i = 0; i < count && index < 0; ++i) {
            const char* n = gsf_infile_name_by_index(infile_, i);
            if (n != nullptr && g_ascii_strcasecmp(n, wanted.c_str()) == 0) index = i;
        }
        if (index < 0) return STG_E_FILENOTFOUND;
        // The watch starts just before the child opens, so warnings raised while its chain is
        // walked fail this call.
        DamageWatch watch;
        GsfInput* child = gsf_infile_child_by_index(infile_, index);
        if (child == nullptr) return STG_E_DOCFILECORRUPT;
        if (watch.Damaged()) {
            g_object_unref(child);
            return STG_E_DOCFILECORRUPT;
        }
        // Storages list their children; streams answer -1.
        const bool storage =
            GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        // Refuses a storage entry, a negative size, or a size larger than the whole file. A
        // declared size of 0x7FFFFFF0 in a file of a few kilobytes cannot pass this check.
        if (storage || gsf_input_size(child) < 0 || gsf_input_size(child) > fileSize) {
            g_object_unref(child);
            return STG_E_DOCFILECORRUPT;
        }
        *stream = new Stream(child);
        return S_OK;
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // Lets ReadClassStg reach the reader once dynamic_cast has shown that the storage is one of
    // these.
    GsfInfile* Infile() const { return infile_; }

private:
    // Private, so only Release destroys a Storage. infile_ is released before file_, the input it
    // reads from.
    ~Storage() override {
        if (infile_) g_object_unref(infile_);
        g_object_unref(file_);
    }

    GsfInput* file_;
    GsfInfile* infile_;
    std::atomic<ULONG> refs_{1};
};

// Holds an HGLOBAL only as a handle for StgOpenStorageOnILockBytes and reads nothing itself. When
// deleteOnRelease is set, the last reference frees the memory.
class LockBytes final : public ILockBytes {
public:
    LockBytes(HGLOBAL mem, BOOL deleteOnRelease) : mem_(mem), delete_(deleteOnRelease) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HGLOBAL Memory() const { return mem_; }

private:
    ~LockBytes() override {
        if (delete_) ::GlobalFree(mem_);
    }

    HGLOBAL mem_;
    BOOL delete_;
    std::atomic<ULONG> refs_{1};
};

// The storage of a compound file image; file takes the reference of input.
HRESULT OpenOn(GsfInput* file, IStorage** storage) {
    // The watch must exist before the reader parses the header and directory, so that warnings
    // raised there fail the open.
    DamageWatch watch;
    GsfInfile* infile = gsf_infile_msole_new(file, nullptr);
    // Both references are dropped on failure, so a caller never unrefs file after passing it in.
    if (infile == nullptr || watch.Damaged()) {
        if (infile) g_object_unref(infile);
        g_object_unref(file);
        return STG_E_DOCFILECORRUPT;
    }
    *storage = new Storage(file, infile);
    return S_OK;
}

} // namespace

// Wraps the memory without copying or inspecting it. Its contents are read only when a storage is
// opened on it.
HRESULT CreateILockBytesOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, ILockBytes** bytes) {
    if (bytes == nullptr) return STG_E_INVALIDPOINTER;
    *bytes = nullptr;
    if (mem == nullptr) return STG_E_INVALIDPOINTER;
    *bytes = new LockBytes(mem, deleteOnRelease);
    return S_OK;
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* bytes, IStorage* priority, DWORD mode, void* exclude,
                                   DWORD reserved, IStorage** storage) {
    if (storage == nullptr) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    // Accepts only LockBytes made by CreateILockBytesOnHGlobal. Any other ILockBytes, or null,
    // gives STG_E_INVALIDPOINTER.
    auto* held = dynamic_cast<LockBytes*>(bytes);
    if (held == nullptr) return STG_E_INVALIDPOINTER;
    if (priority != nullptr || exclude != nullptr || reserved != 0) return STG_E_INVALIDFUNCTION;
    if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
    const SIZE_T size = ::GlobalSize(held->Memory());
    const void* data = ::GlobalLock(held->Memory());
    // A zero-size block may lock to null. It then fails the size test below and never reaches
    // memcmp.
    if (data == nullptr && size != 0) return STG_E_READFAULT;
    const bool compound =
        size >= sizeof Signature && std::memcmp(data, Signature, sizeof Signature) == 0;
    // The reader keeps its own copy: the memory may go before the storage.
    GsfInput* file =
        compound ? gsf_input_memory_new_clone(static_cast<const guint8*>(data), gsf_off_t(size))
                 : nullptr;
    ::GlobalUnlock(held->Memory());
    // The unlock comes before these returns, so every path balances the lock. Memory without the
    // signature, including an empty block, reports STG_E_FILEALREADYEXISTS.
    if (!compound) return STG_E_FILEALREADYEXISTS;
    if (file == nullptr) return STG_E_READFAULT;
    return OpenOn(file, storage);
}

HRESULT ReadClassStg(IStorage* storage, CLSID* clsid) {
    if (storage == nullptr || clsid == nullptr) return STG_E_INVALIDPOINTER;
    *clsid = CLSID{};
    auto* own = dynamic_cast<Storage*>(storage);
    if (own == nullptr) return STG_E_INVALIDPOINTER;
    // Without an infile, or when the reader gives no class id, *clsid stays value-initialized and
    // the result is still S_OK.
    if (own->Infile() == nullptr) return S_OK;
    guint8 raw[16] = {};
    if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(own->Infile()), raw)) return S_OK;
    // The raw bytes are little-endian: 15 03 00 00 gives Data1 0x00000315. The last eight bytes
    // copy into Data4 unchanged.
    clsid->Data1 = DWORD(raw[0]) | DWORD(raw[1]) << 8 | DWORD(raw[2]) << 16 | DWORD(raw[3]) << 24;
    clsid->Data2 = WORD(raw[4] | raw[5] << 8);
    clsid->Data3 = WORD(raw[6] | raw[7] << 8);
    std::memcpy(clsid->Data4, raw + 8, 8);
    return S_OK;
}

// Checks only the first eight bytes. It returns S_OK with the signature, S_FALSE for any other
// readable file, and STG_E_FILENOTFOUND when the file cannot be opened.
HRESULT StgIsStorageFile(LPCOLESTR name) {
    if (name == nullptr) return STG_E_INVALIDPOINTER;
    const int sig = HasSignature(ToUtf8(name));
    return sig < 0 ? STG_E_FILENOTFOUND : sig ? S_OK : S_FALSE;
}

HRESULT StgOpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude,
                       DWORD reserved, IStorage** storage) {
    if (storage == nullptr) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (name == nullptr) return STG_E_INVALIDPOINTER;
    // The checks run in order, so a null out pointer is reported before a null name, and a write
    // mode is refused before the file is touched.
    if (priority != nullptr || exclude != nullptr || reserved != 0) return STG_E_INVALIDFUNCTION;
    if (mode & (STGM_WRITE | STGM_READWRITE)) return STG_E_ACCESSDENIED;
    const std::string path = ToUtf8(name);
    const int sig = HasSignature(path);
    if (sig < 0) return STG_E_FILENOTFOUND;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), nullptr);
    if (file == nullptr) return STG_E_FILENOTFOUND;
    // Without the signature the file is refused unless STGM_CONVERT asks for it, in which case the
    // whole file is presented as Contents.
    if (!sig) {
        if (!(mode & STGM_CONVERT)) {
            g_object_unref(file);
            return STG_E_FILEALREADYEXISTS;
        }
        *storage = new Storage(file, nullptr);
        return S_OK;
    }
    return OpenOn(file, storage);
}
