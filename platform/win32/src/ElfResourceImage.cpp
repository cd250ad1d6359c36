// Reads SdResourceTable out of a shared object's file without loading it.
//
// The table is constant data with pointers in it. In the file a pointer is the link-time
// address of its target, given by a relocation (relative, or absolute against a symbol the
// module defines) or, where none applies, by the word in place. Every address is turned
// into a file offset through the loadable segments' file bytes only; anything that falls
// outside them (run-time data, another module's symbol) makes the table unreadable.

#include "ElfResourceImage.h"

#include <cstddef>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace sdmodule {

namespace {

// Parses a 64-bit little-endian shared object for the host machine from a byte buffer and rebuilds
// its resource table as host objects. readLayout collects the loadable segments and the section
// headers, readSymbols finds the dynamic symbol table, and readRelocations fills the ElfFile's
// maps of resolved and unresolved pointer slots. These must run in that order: relocations are
// matched to the symbol table's section index, and every address lookup needs the segments.
// readTable then copies the directory, its entries, their strings and their data into an
// ElfResourceImage that owns all of them.
constexpr std::size_t maxFileSize = std::size_t(64) << 20;
// Longest string textAt accepts, not counting its terminator; a longer or unterminated string
// fails the read.
constexpr std::size_t maxTextLength = 4096;
// Caps the entry count read from the directory, which bounds the resize in readTable.
constexpr std::uint32_t maxEntries = 0xFFFE;
constexpr std::uint32_t sectionRelr = 19; // SHT_RELR

#if defined(__x86_64__)
constexpr unsigned hostMachine = EM_X86_64;
constexpr std::uint32_t relocRelative = 8; // R_X86_64_RELATIVE
constexpr std::uint32_t relocAbsolute = 1; // R_X86_64_64
#elif defined(__aarch64__)
constexpr unsigned hostMachine = EM_AARCH64;
constexpr std::uint32_t relocRelative = 1027; // R_AARCH64_RELATIVE
constexpr std::uint32_t relocAbsolute = 257;  // R_AARCH64_ABS64
#else
#error "the resource reader knows the relocations of x86-64 and AArch64 only"
#endif

// A view over the caller's bytes, which must outlive it, plus the address maps that later passes
// fill. loads starts empty, so every address lookup fails until readLayout has run.
class ElfFile {
public:
    ElfFile(const unsigned char* bytes, std::size_t size) : bytes(bytes), size(size) {}

    // Testing size - offset only after offset <= size means a huge offset or length cannot wrap
    // around; a zero length at offset == size counts as inside.
    bool inside(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size && length <= size - offset;
    }
    template <class T> bool read(std::uint64_t offset, T& out) const {
        if (!inside(offset, sizeof(T))) return false;
        std::memcpy(&out, bytes + offset, sizeof(T));
        return true;
    }

    // The file offset of [address, address + length) when it lies wholly in the file
    // bytes of one loadable segment.
    bool offsetOf(std::uint64_t address, std::uint64_t length, std::uint64_t& offset) const {
        // Segments are tried in program-header order and the first whose file bytes hold the whole
        // range wins. Example: p_vaddr 0x2000, p_offset 0x1000 and p_filesz 0x300 map address
        // 0x2100 with length 8 to offset 0x1100. Address 0x2300 fails because it lies past the
        // file bytes.
        for (const Elf64_Phdr& segment : loads) {
            if (address < segment.p_vaddr) continue;
            std::uint64_t into = address - segment.p_vaddr;
            if (into > segment.p_filesz || length > segment.p_filesz - into) continue;
            offset = segment.p_offset + into;
            return inside(offset, length);
        }
        return false;
    }

    bool readAt(std::uint64_t address, void* out, std::size_t length) const {
        std::uint64_t offset = 0;
        if (!offsetOf(address, length, offset)) return false;
        std::memcpy(out, bytes + offset, length);
        return true;
    }

    // The pointer stored at address: 0 for a null pointer.
    bool pointerAt(std::uint64_t address, std::uint64_t& value) const {
        // This check comes first, so a slot that is marked unresolved fails even if another
        // relocation also resolved it. A relocated value is returned only if the slot itself lies
        // in file bytes; a slot with no relocation reads the raw word in place.
        if (unresolved.count(address)) return false;
        auto it = relocated.find(address);
        if (it != relocated.end()) {
            value = it->second;
            std::uint64_t offset = 0;
            return offsetOf(address, 8, offset);
        }
        return readAt(address, &value, sizeof value);
    }

    bool textAt(std::uint64_t address, std::string& out) const {
        // Each byte is mapped through offsetOf separately, so a string cannot run past its
        // segment's file bytes. Characters are appended to out, which is not cleared first.
        for (std::size_t n = 0; n < maxTextLength; ++n) {
            char c = 0;
            if (!readAt(address + n, &c, 1)) return false;
            if (c == '\0') return true;
            out.push_back(c);
        }
        return false;
    }

    const unsigned char* bytes;
    std::size_t size;
    std::vector<Elf64_Phdr> loads;
    std::unordered_map<std::uint64_t, std::uint64_t> relocated;
    std::unordered_set<std::uint64_t> unresolved;
};

// Where the dynamic symbols and their name strings lie in the file, as set by readSymbols. index
// lets readRelocations accept absolute relocations only from sections that link to this table.
struct SymbolTable {
    std::uint64_t offset = 0, count = 0;
    std::uint64_t namesOffset = 0, namesSize = 0;
    std::uint32_t index = 0; // section index
};

bool symbolAt(const ElfFile& file, const SymbolTable& table, std::uint64_t i, Elf64_Sym& sym) {
    return i < table.count && file.read(table.offset + i * sizeof(Elf64_Sym), sym);
}

bool nameOf(const ElfFile& file, const SymbolTable& table, const Elf64_Sym& sym,
            const char* wanted) {
    // Comparing length + 1 bytes includes the terminator, so a longer name with the same prefix
    // does not match; the length check keeps those bytes inside the string section. Example:
    // st_name 10, namesSize 20 and a 9-character name compares bytes 10 to 19.
    std::size_t length = std::strlen(wanted);
    return sym.st_name < table.namesSize && length < table.namesSize - sym.st_name &&
           std::memcmp(file.bytes + table.namesOffset + sym.st_name, wanted, length + 1) == 0;
}

bool fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

// Keeps only PT_LOAD segments, each checked to have its file bytes inside the buffer. Every
// section header, including index 0, is copied so that the indices used by sh_link stay valid.
bool readLayout(ElfFile& file, std::vector<Elf64_Shdr>& sections, std::string& error) {
    Elf64_Ehdr header{};
    if (!file.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return fail(error, "not an ELF file");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_machine != hostMachine)
        return fail(error, "not a shared object of this machine");
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_shentsize != sizeof(Elf64_Shdr))
        return fail(error, "unexpected header sizes");
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!file.read(header.e_phoff + i * sizeof segment, segment))
            return fail(error, "program headers outside the file");
        if (segment.p_type == PT_LOAD) {
            if (!file.inside(segment.p_offset, segment.p_filesz))
                return fail(error, "a segment lies outside the file");
            file.loads.push_back(segment);
        }
    }
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!file.read(header.e_shoff + i * sizeof section, section))
            return fail(error, "section headers outside the file");
        sections.push_back(section);
    }
    return true;
}

// Only the first SHT_DYNSYM section is used. Its sh_link must name a string table that lies in the
// file.
bool readSymbols(const ElfFile& file, const std::vector<Elf64_Shdr>& sections, SymbolTable& table,
                 std::string& error) {
    for (std::uint32_t i = 0; i < sections.size(); ++i) {
        const Elf64_Shdr& s = sections[i];
        if (s.sh_type != SHT_DYNSYM) continue;
        if (s.sh_entsize != sizeof(Elf64_Sym) || !file.inside(s.sh_offset, s.sh_size) ||
            s.sh_link >= sections.size())
            return fail(error, "bad symbol table");
        const Elf64_Shdr& names = sections[s.sh_link];
        if (names.sh_type != SHT_STRTAB || !file.inside(names.sh_offset, names.sh_size))
            return fail(error, "bad symbol names");
        table = {s.sh_offset, s.sh_size / sizeof(Elf64_Sym), names.sh_offset, names.sh_size, i};
        return true;
    }
    return fail(error, "no dynamic symbols");
}

// Records, for each pointer slot, the link-time address it will hold. A relative relocation gives
// its addend, and an absolute one against a symbol defined in this module gives the symbol value
// plus the addend. A RELR entry gives the word in place. Any other relocation, or an absolute one
// against an undefined symbol or through another symbol table, marks the slot unresolved. Sections
// of other types, SHT_REL included, are ignored.
bool readRelocations(ElfFile& file, const std::vector<Elf64_Shdr>& sections,
                     const SymbolTable& symbols, std::string& error) {
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type == SHT_RELA) {
            if (s.sh_entsize != sizeof(Elf64_Rela) || !file.inside(s.sh_offset, s.sh_size))
                return fail(error, "bad relocations");
            for (std::uint64_t at = 0; at + sizeof(Elf64_Rela) <= s.sh_size;
                 at += sizeof(Elf64_Rela)) {
                Elf64_Rela r{};
                file.read(s.sh_offset + at, r);
                std::uint32_t type = ELF64_R_TYPE(r.r_info);
                if (type == relocRelative) {
                    file.relocated[r.r_offset] = std::uint64_t(r.r_addend);
                } else if (type == relocAbsolute) {
                    Elf64_Sym sym{};
                    if (s.sh_link == symbols.index &&
                        symbolAt(file, symbols, ELF64_R_SYM(r.r_info), sym) &&
                        sym.st_shndx != SHN_UNDEF)
                        file.relocated[r.r_offset] = sym.st_value + std::uint64_t(r.r_addend);
                    else
                        file.unresolved.insert(r.r_offset);
                } else {
                    file.unresolved.insert(r.r_offset);
                }
            }
        } else if (s.sh_type == sectionRelr) {
            if (s.sh_entsize != 8 || !file.inside(s.sh_offset, s.sh_size))
                return fail(error, "bad packed relocations");
            // An even word is an address; an odd word a bitmap of the 63 words after the
            // last address. The addend is the word in place.
            std::uint64_t next = 0;
            for (std::uint64_t at = 0; at + 8 <= s.sh_size; at += 8) {
                std::uint64_t word = 0;
                file.read(s.sh_offset + at, word);
                if ((word & 1) == 0) {
                    std::uint64_t value = 0;
                    // A slot outside the file bytes is left out of the map; pointerAt then fails
                    // on it through readAt.
                    if (file.readAt(word, &value, 8)) file.relocated[word] = value;
                    next = word + 8;
                } else {
                    // Bit 0 is the tag, so bit k + 1 marks the word at next + 8k. Example: after
                    // the address word 0x1000, next is 0x1008; the bitmap 0x5 marks only 0x1010,
                    // and next then moves to 0x1200.
                    for (int bit = 0; bit < 63; ++bit) {
                        std::uint64_t where = next + std::uint64_t(bit) * 8;
                        std::uint64_t value = 0;
                        if ((word >> (bit + 1)) & 1 && file.readAt(where, &value, 8))
                            file.relocated[where] = value;
                    }
                    next += 63 * 8;
                }
            }
        }
    }
    return true;
}

// The first three 32-bit words at the table address are checked as magic, version and count. A
// nonzero count needs a non-null entries pointer, while a zero count leaves the directory's
// entries null. Entry fields are read one at a time at their host offsets. Each name, type name
// and data block is copied into the image, so the result never points into the file buffer. Any
// failure discards the partial image and returns null.
std::unique_ptr<ElfResourceImage> readTable(ElfFile& file, std::uint64_t address,
                                            std::string& error) {
    auto image = std::make_unique<ElfResourceImage>();
    std::uint32_t head[3] = {};
    std::uint64_t entries = 0;
    if (!file.readAt(address, head, sizeof head) ||
        !file.pointerAt(address + offsetof(SdResourceDirectory, entries), entries)) {
        error = "the resource table is not in the file";
        return nullptr;
    }
    if (head[0] != SD_RESOURCE_MAGIC || head[1] != SD_RESOURCE_VERSION || head[2] > maxEntries ||
        (head[2] && !entries)) {
        error = "not a resource table of this version";
        return nullptr;
    }
    image->entries.resize(head[2]);
    for (std::uint32_t i = 0; i < head[2]; ++i) {
        std::uint64_t at = entries + std::uint64_t(i) * sizeof(SdResourceEntry);
        SdResourceEntry& entry = image->entries[i];
        std::uint64_t name = 0, data = 0, typeName = 0;
        if (!file.readAt(at + offsetof(SdResourceEntry, type), &entry.type, 4) ||
            !file.readAt(at + offsetof(SdResourceEntry, id), &entry.id, 4) ||
            !file.readAt(at + offsetof(SdResourceEntry, size), &entry.size, 4) ||
            !file.pointerAt(at + offsetof(SdResourceEntry, name), name) ||
            !file.pointerAt(at + offsetof(SdResourceEntry, data), data) ||
            !file.pointerAt(at + offsetof(SdResourceEntry, typeName), typeName)) {
            error = "a resource entry is not in the file";
            return nullptr;
        }
        if (name) {
            image->texts.emplace_back();
            if (!file.textAt(name, image->texts.back())) {
                error = "a resource name is not in the file";
                return nullptr;
            }
            entry.name = image->texts.back().c_str();
        }
        if (typeName) {
            image->texts.emplace_back();
            if (!file.textAt(typeName, image->texts.back())) {
                error = "a resource type name is not in the file";
                return nullptr;
            }
            entry.typeName = image->texts.back().c_str();
        }
        // The block is zero-filled and one byte longer than the data, so the data is always
        // followed by a zero byte. A size of zero reads nothing but still needs a non-null data
        // pointer.
        std::vector<unsigned char>& block = image->blocks.emplace_back(std::size_t(entry.size) + 1);
        // Every entry points at its data; a null pointer is one filled when the module runs.
        if (!data || (entry.size && !file.readAt(data, block.data(), entry.size))) {
            error = "resource data is not in the file";
            return nullptr;
        }
        entry.data = block.data();
    }
    image->directory = {head[0], head[1], head[2],
                        image->entries.empty() ? nullptr : image->entries.data()};
    return image;
}

} // namespace

// Runs the three passes in order, then reads the table at the first defined object symbol whose
// name is the table's name. Its st_value is a link-time address, which offsetOf maps through the
// segments. The buffer may be freed once this returns.
std::unique_ptr<ElfResourceImage> readElfResources(const unsigned char* bytes, std::size_t size,
                                                   std::string& error) {
    ElfFile file(bytes, size);
    std::vector<Elf64_Shdr> sections;
    SymbolTable symbols;
    if (!readLayout(file, sections, error) || !readSymbols(file, sections, symbols, error) ||
        !readRelocations(file, sections, symbols, error))
        return nullptr;
    for (std::uint64_t i = 0; i < symbols.count; ++i) {
        Elf64_Sym sym{};
        if (!symbolAt(file, symbols, i, sym)) break;
        if (sym.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(sym.st_info) == STT_OBJECT &&
            nameOf(file, symbols, sym, SD_RESOURCE_TABLE_SYMBOL))
            return readTable(file, sym.st_value, error);
    }
    error = "no resource table";
    return nullptr;
}

// Loads the whole file, up to 64 MiB, into memory before parsing. A failed tellg gives a negative
// size, which is reported as too large. Errors from the parser get the path as a prefix.
std::unique_ptr<ElfResourceImage> readElfResources(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || std::uint64_t(size) > maxFileSize) {
        error = path + ": too large for a module";
        return nullptr;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = path + ": cannot be read";
        return nullptr;
    }
    auto image = readElfResources(bytes.data(), bytes.size(), error);
    if (!image) error = path + ": " + error;
    return image;
}

} // namespace sdmodule
