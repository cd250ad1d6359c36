/*
 * Builds test inputs in memory: MakeCompoundImage writes the streams through a libgsf
 * compound-file writer backed by a memory buffer and copies out the finished image, and
 * MakePresentationStream lays out a little-endian header followed by the data.
 */
#include "testing/CompoundImage.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace sdtest {

std::vector<std::uint8_t> MakeCompoundImage(const std::vector<CompoundStream>& streams,
                                            const std::uint8_t* clsid) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    if (clsid != nullptr) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), clsid);
    for (const CompoundStream& s : streams) {
        GsfOutput* child = gsf_outfile_new_child(root, s.name.c_str(), FALSE);
        // An empty stream is still created, with size zero.
        if (!s.bytes.empty()) gsf_output_write(child, s.bytes.size(), s.bytes.data());
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Closing the root finishes the image in the sink, so the bytes are taken only after it.
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    std::vector<std::uint8_t> image(bytes, bytes + gsf_output_size(sink));
    g_object_unref(sink);
    return image;
}

std::vector<std::uint8_t> MakePresentationStream(std::uint32_t format, std::uint32_t width,
                                                 std::uint32_t height,
                                                 const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    put(0xFFFFFFFFu);
    put(format);
    put(4); // no target device
    put(1); // content aspect
    put(0xFFFFFFFFu);
    put(2); // advise flags
    put(0);
    put(width);
    put(height);
    // Ten four-byte fields precede the data, so 3 bytes of data give a 43-byte stream.
    put(std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace sdtest
