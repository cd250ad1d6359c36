// Fuzz target of the 1-bit coder: the bytes (after a width and a height) decoded; rows that
// decode are encoded again and must decode to themselves.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <imaging/BilevelCoder.h>

namespace {

// Cursor over the input that the decoder pulls from. Fill copies at most what remains, so `at`
// never passes `size`.
struct Source {
    const std::uint8_t* data;
    std::size_t size, at;
};

// The decoder's input callback. It copies up to `capacity` bytes from the cursor, advances it and
// returns the count, which is 0 once the data are used up.
int Fill(void* user, std::uint8_t* buffer, int capacity) {
    auto* s = static_cast<Source*>(user);
    const std::size_t n = std::min<std::size_t>(std::size_t(capacity), s->size - s->at);
    std::memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return int(n);
}

// A plain malloc hook, paired with std::free when the decoder is made.
void* Alloc(std::size_t n) {
    return std::malloc(n);
}

// Decodes `height` rows of `width`; false when the data do not decode.
bool Decode(const std::uint8_t* data, std::size_t size, int width, int height,
            std::vector<std::uint8_t>& rows) {
    Source source{data, size, 0};
    bilevel::Decoder decoder(Alloc, std::free);
    // 64 is handed to Start where the module passes the host's buffer size. The rows are sized
    // only after Start succeeds.
    if (decoder.Start(width, 64, Fill, &source) != bilevel::kOk) return false;
    // The product stays small because the caller limits width to 512 and height to 64.
    rows.assign(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        if (decoder.Row(rows.data() + std::size_t(width) * std::size_t(y)) != bilevel::kOk)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Width comes from 9 bits: data[0] is the low byte and the low bit of data[1] is bit 8, plus
    // one, giving 1..512. For example, bytes 0xFF, 0x01 give 1 + 511 = 512.
    const int width = 1 + (data[0] | (data[1] & 1) << 8);
    // Height is 1..64. For example, data[2] = 200 gives 1 + 200 % 64 = 9.
    const int height = 1 + data[2] % 64;
    std::vector<std::uint8_t> rows;
    // Input that does not decode simply ends the run. Only rows that decoded are fed to the round
    // trip.
    if (!Decode(data + 3, size - 3, width, height, rows)) return 0;
    struct Rows {
        const std::vector<std::uint8_t>* rows;
        int width;
    } user{&rows, width};
    std::vector<std::uint8_t> file;
    bilevel::EncodeOptions options;
    // Encoding rows that decoded must succeed, so any failure aborts and the fuzzer records it as
    // a crash.
    if (!bilevel::Encode(
            width, height,
            [](void* u, int y, std::uint8_t* pixels) {
                // The encoder's row callback copies row y of the decoded pixels, one byte per
                // pixel, into the encoder's buffer.
                const auto* r = static_cast<const Rows*>(u);
                std::memcpy(pixels, r->rows->data() + std::size_t(r->width) * std::size_t(y),
                            std::size_t(r->width));
            },
            &user, options, file))
        std::abort();
    std::vector<std::uint8_t> again;
    // The encoder's output starts with kHeaderBytes of header, which is skipped because Decode
    // takes only the coded data. Failing to decode, or decoding to different rows, aborts.
    if (!Decode(file.data() + bilevel::kHeaderBytes, file.size() - bilevel::kHeaderBytes, width,
                height, again) ||
        again != rows)
        std::abort();
    return 0;
}
