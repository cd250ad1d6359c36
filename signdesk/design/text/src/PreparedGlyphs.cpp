/*
 * Maps each font face to one PreparedGlyphs store shared for the whole process. FaceIdentity
 * builds a text key from the font's class name, whether it loaded, its name, a hash of its glyph
 * matrix and, for a TarvelFont, a hash of its file image. ForFont finds or creates the store for
 * that key under a mutex, and ForgetAll empties the map.
 */
#include "PreparedGlyphs.h"

#include <cstdio>
#include <unordered_map>

#include "mfc/CRuntimeClass.h"
#include "text/GeneralFont.h"
#include "text/TarvelFont.h"

namespace {

// FNV-1a over bytes, appended to the identity as hexadecimal.
void AppendHash(std::string& id, const void* data, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    char text[24];
    // Sixteen hex digits keep the 64-bit hash at a fixed width within the key.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    id += text;
}

std::string FaceIdentity(const GeneralFont& font, int loaded) {
    std::string id = font.GetRuntimeClass()->m_lpszClassName;
    id += loaded ? "\n1" : "\n0";
    id += static_cast<const char*>(font.fontName);
    id += '\n';
    const float matrix[6] = {font.glyphMatrix.m11, font.glyphMatrix.m12, font.glyphMatrix.m21,
                             font.glyphMatrix.m22, font.glyphMatrix.dx,  font.glyphMatrix.dy};
    AppendHash(id, matrix, sizeof matrix);
    // A native font is its file: the same name may come from another file later.
    if (const auto* native = dynamic_cast<const TarvelFont*>(&font)) {
        id += '\n';
        // A TarvelFont without a file image adds only the separator, so such fonts with the same
        // class, state, name and matrix share a store.
        if (native->FileImage() != nullptr)
            AppendHash(id, native->FileImage(), native->FileImageSize());
    }
    return id;
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, std::shared_ptr<PreparedGlyphs>>& Registry() {
    static std::unordered_map<std::string, std::shared_ptr<PreparedGlyphs>> faces;
    return faces;
}

} // namespace

std::shared_ptr<PreparedGlyphs> PreparedGlyphs::ForFont(const GeneralFont& font, int loaded) {
    const std::string id = FaceIdentity(font, loaded);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::shared_ptr<PreparedGlyphs>& store = Registry()[id];
    // The store is created on first request; the reference into the map is used only while the
    // lock is held.
    if (!store) store = std::make_shared<PreparedGlyphs>();
    return store;
}

void PreparedGlyphs::ForgetAll() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Stores already handed out live on with their holders; only the map's references go, and the
    // next ForFont for a face makes a new store.
    Registry().clear();
}
