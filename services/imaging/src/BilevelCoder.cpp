/*
 * Codes bilevel rows in the toolkit's version-1 container, describing each row against the row
 * before by its change positions. The steps are vertical offsets up to 3, pass, a horizontal pair
 * of runs and end of row, plus a mode 10 that folds consecutive zero-offset steps. Every mode,
 * repeat count and run goes through one of 22 adaptive Huffman trees chosen by context. Encode
 * writes the header, pulls rows through a RowSource, optionally removes isolated pixels and writes
 * bits most significant first. Decoder mirrors it: Start allocates its state, then each Row call
 * pulls bytes through the Fill callback and produces one row. Both sides must update the same
 * trees in the same order, so symbol order, contexts and Update have to change on both sides
 * together.
 */
#include <imaging/BilevelCoder.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace bilevel {

namespace {

// Run symbols 0..179 are the runs themselves; 180..187 announce a long run with 9..16 extra bits,
// and a row of at most 65535 keeps run-180 below 2^16, so eight long symbols suffice.
constexpr int kRunSymbols = 188;
// Alphabet of the mode and repeat trees: modes 0..10 and repeat counts 0..63.
constexpr int kShortSymbols = 64;
// Room for a full tree: each of at most 188 symbols adds a leaf and turns the old escape into an
// internal node, so 2*188+1 = 377 of the 378 positions can be in use.
constexpr int kMaxNodes = 2 * (kRunSymbols + 1);
// Symbol value held by the escape leaf, which stands for every symbol not yet in the tree;
// kInternal marks internal nodes.
constexpr int kEscape = -2;
constexpr int kInternal = -1;
// When the root weight reaches this, Update calls Rescale, which halves the leaf weights so the
// counts stay bounded.
constexpr std::int32_t kRescaleAt = 0x9000;
constexpr int kLongRun = 180;
constexpr int kModeModels = 9;
// Model 9 codes repeat counts for mode 10, models 10..21 code runs (6 length buckets for each
// colour), and models 0..8 code modes by context.
constexpr int kRepeatModel = kModeModels;
constexpr int kRunModel = kModeModels + 1;
constexpr int kModels = kRunModel + 12;
// Largest valid mode; mode-tree literals can reach 15, so Row rejects 11..15 itself.
constexpr int kModeMax = 10;

// One adaptive Huffman tree. Nodes sit at positions ordered by weight; the root is the last
// position, new nodes take the free positions below.
struct Model {
    int symbols = 0;
    int literalBits = 0;
    // root, free and nyt are positions; free is the highest unused position, and new nodes fill
    // downwards from it.
    int root = kMaxNodes - 1;
    int free = kMaxNodes - 2;
    int nyt = kMaxNodes - 1;
    std::int32_t weight[kMaxNodes];
    std::int16_t parent[kMaxNodes];
    std::int16_t left[kMaxNodes];
    std::int16_t right[kMaxNodes];
    std::int16_t symbol[kMaxNodes];
    // Position of each symbol's leaf, -1 while the symbol is not in the tree; sized for 8-bit
    // literals.
    std::int16_t leafOf[256];

    void Init(int count, int bits) {
        symbols = count;
        literalBits = bits;
        root = nyt = kMaxNodes - 1;
        free = root - 1;
        // 0xFF bytes make every int16 entry -1.
        std::memset(leafOf, 0xFF, sizeof leafOf);
        weight[root] = 0;
        parent[root] = -1;
        left[root] = right[root] = -1;
        symbol[root] = kEscape;
    }

    // Exchanges the contents of two positions while each position keeps its own parent, which
    // moves whole subtrees; the children's parent links and the escape or leaf lookups are then
    // pointed at the new positions.
    void Swap(int a, int b) {
        std::swap(left[a], left[b]);
        std::swap(right[a], right[b]);
        std::swap(symbol[a], symbol[b]);
        std::swap(weight[a], weight[b]);
        for (int p : {a, b}) {
            if (left[p] >= 0) {
                parent[left[p]] = std::int16_t(p);
                parent[right[p]] = std::int16_t(p);
            } else if (symbol[p] == kEscape) {
                nyt = p;
            } else {
                leafOf[symbol[p]] = std::int16_t(p);
            }
        }
    }

    // Raises weights from q up to the root, first moving q to the highest position of equal weight
    // (unless that is its parent) so positions stay ordered by weight. Example: weights 2,2,3 at
    // positions 5,6,7 with q=5 give leader 6; after the swap position 6 becomes 3.
    void Update(int q) {
        for (;;) {
            int leader = q;
            while (leader < root && weight[leader + 1] == weight[q])
                ++leader;
            if (leader != q && leader != parent[q]) {
                Swap(q, leader);
                q = leader;
            }
            ++weight[q];
            if (q == root) break;
            q = parent[q];
        }
        // Checked only after the whole path is updated, so the rebuild sees a consistent tree.
        if (weight[root] >= kRescaleAt) Rescale();
    }

    // The escape leaf splits into a new escape and the symbol's leaf.
    void Add(int s) {
        // The leaf takes the higher free position and the escape the one below; both start at
        // weight 0, so the order by weight holds before Update raises the leaf.
        const int old = nyt, leaf = free, escape = free - 1;
        free -= 2;
        for (int p : {leaf, escape}) {
            weight[p] = 0;
            parent[p] = std::int16_t(old);
            left[p] = right[p] = -1;
        }
        symbol[leaf] = std::int16_t(s);
        symbol[escape] = kEscape;
        left[old] = std::int16_t(escape);
        right[old] = std::int16_t(leaf);
        symbol[old] = kInternal;
        leafOf[s] = std::int16_t(leaf);
        nyt = escape;
        // Gives the new leaf weight 1 and adds 1 along the old escape's path.
        Update(leaf);
    }

    // Leaves halved (at least 1, the escape 0) and the tree rebuilt by merging the two lightest
    // nodes; the order they are taken in is the new order of positions.
    void Rescale() {
        struct Node {
            std::int32_t weight;
            std::int16_t symbol, left, right;
        };
        Node nodes[kMaxNodes];
        int leaves = 0;
        // Leaves are the positions from free+1 to root without a left child; weights halve
        // rounding up (1 stays 1, 5 becomes 3), and the escape gets 0.
        for (int p = free + 1; p <= root; ++p)
            if (left[p] < 0)
                nodes[leaves++] = {symbol[p] == kEscape ? 0 : (weight[p] + 1) / 2, symbol[p], -1,
                                   -1};
        // Stable insertion sort by weight (small arrays).
        for (int i = 1; i < leaves; ++i)
            for (int j = i; j > 0 && nodes[j - 1].weight > nodes[j].weight; --j)
                std::swap(nodes[j - 1], nodes[j]);
        int order[kMaxNodes];
        int taken = 0, q1 = 0, q2 = leaves, made = leaves;
        // Two-queue merge: q1 walks the sorted leaves, q2 the internal nodes made so far, which
        // come out in nondecreasing weight; on a tie the leaf is taken first.
        auto next = [&]() {
            const bool first = q1 < leaves && (q2 >= made || nodes[q1].weight <= nodes[q2].weight);
            return first ? q1++ : q2++;
        };
        // Runs until one node is left, the new root. Example: escape 0, A 2, B 3 first merge into
        // a node of 2, then that node and B into 5, giving the order escape, A, node, B, root.
        while ((leaves - q1) + (made - q2) > 1) {
            const int x = next(), y = next();
            order[taken++] = x;
            order[taken++] = y;
            nodes[made++] = {nodes[x].weight + nodes[y].weight, kInternal, std::int16_t(x),
                             std::int16_t(y)};
        }
        order[taken++] = made - 1;
        int positionOf[kMaxNodes];
        // The 2n-1 nodes take the top positions in taken order, so weights rise towards the root
        // as Update requires.
        const int base = root - (taken - 1);
        for (int i = 0; i < taken; ++i)
            positionOf[order[i]] = base + i;
        for (int i = 0; i < taken; ++i) {
            const Node& n = nodes[order[i]];
            const int p = base + i;
            weight[p] = n.weight;
            symbol[p] = n.symbol;
            left[p] = std::int16_t(n.left < 0 ? -1 : positionOf[n.left]);
            right[p] = std::int16_t(n.right < 0 ? -1 : positionOf[n.right]);
            if (n.left >= 0) {
                parent[left[p]] = std::int16_t(p);
                parent[right[p]] = std::int16_t(p);
            } else if (n.symbol == kEscape) {
                nyt = p;
            } else {
                leafOf[n.symbol] = std::int16_t(p);
            }
        }
        parent[root] = -1;
        // Positions below base become free for later Adds.
        free = base - 1;
    }
};

} // namespace

// All 22 trees for one direction, about 110 KB in all; both Encode and Decoder allocate them
// dynamically.
struct Models {
    Model model[kModels];
    void Init() {
        for (int i = 0; i < kModeModels; ++i)
            model[i].Init(kShortSymbols, 4);
        model[kRepeatModel].Init(kShortSymbols, 6);
        for (int i = kRunModel; i < kModels; ++i)
            model[i].Init(kRunSymbols, 8);
    }
};

namespace {

// Context from the row's previous mode: -1 at row start gives 0 and mode 0 gives 1; modes 1-2, 3-4
// and 5-6 share a context each, and 7..10 each have their own, 9 contexts in all.
int ModeContext(int last) {
    static constexpr int kContext[] = {1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8};
    return last < 0 ? 0 : kContext[last];
}

int RunBucket(int run) {
    return run == 0 ? 0 : run <= 2 ? 1 : run <= 8 ? 2 : run <= 32 ? 3 : run <= 128 ? 4 : 5;
}

// Example: colour 1 whose previous run was 20 uses model 10 + 6 + 3 = 19.
int RunModelOf(int colour, int lastRun) {
    return kRunModel + colour * 6 + RunBucket(lastRun);
}

// The changes of a row (positions where the colour differs from the pixel before, the first
// against colour 0), then four sentinels at width. Returns the count.
int Changes(const std::uint8_t* pixels, int width, int* out) {
    // out must hold width+4 entries: at most one change per pixel plus the four sentinels.
    int n = 0;
    std::uint8_t colour = 0;
    for (int x = 0; x < width; ++x)
        if (pixels[x] != colour) {
            colour = pixels[x];
            out[n++] = x;
        }
    for (int i = 0; i < 4; ++i)
        out[n + i] = width;
    return n;
}

// b1 and b2 for a0 and its colour; `j` is the first change after a0 and only moves on.
void FindB(const int* ref, int& j, int a0, int colour, int& b1, int& b2) {
    while (ref[j] <= a0) // the sentinels stop it: a0 < width
        ++j;
    // Change i turns the colour into 1 when i is even: b1 has index parity `colour`.
    const int k = (j & 1) != colour ? j + 1 : j;
    // j stops at the first sentinel at the latest and k is at most one past j, so k+1 stays inside
    // the four sentinels.
    b1 = ref[k];
    b2 = ref[k + 1];
}

// Packs bits most significant first into the caller's vector, appending a byte every 8 bits.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(std::uint32_t value, int count) {
        while (count-- > 0) {
            acc_ = acc_ << 1 | ((value >> count) & 1);
            if (++n_ == 8) {
                out_.push_back(std::uint8_t(acc_));
                acc_ = n_ = 0;
            }
        }
    }
    void Flush() {
        // The last partial byte is padded with zero bits on the right.
        if (n_ > 0) out_.push_back(std::uint8_t(acc_ << (8 - n_)));
        acc_ = n_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    unsigned acc_ = 0;
    int n_ = 0;
};

// Writes the root-to-leaf path (right child = 1) of the symbol's leaf; for a new symbol it writes
// the escape's path and then the symbol in literalBits bits. The tree is updated after the bits,
// in the same order Decoder::Symbol uses.
void PutSymbol(Model& m, BitWriter& w, int s) {
    const int leaf = m.leafOf[s];
    const int from = leaf >= 0 ? leaf : m.nyt;
    std::uint32_t path[kMaxNodes];
    int depth = 0;
    // The path is collected from leaf to root and written in reverse.
    for (int p = from; p != m.root; p = m.parent[p])
        path[depth++] = m.right[m.parent[p]] == p ? 1 : 0;
    while (depth > 0)
        w.Put(path[--depth], 1);
    if (leaf >= 0) {
        m.Update(leaf);
    } else {
        w.Put(std::uint32_t(s), m.literalBits);
        m.Add(s);
    }
}

// The tree is chosen by the previous run of the same colour, which carries over from row to row,
// as Decoder keeps lastRun_.
void PutRun(Models& ms, BitWriter& w, int colour, int run, int (&lastRun)[2]) {
    Model& m = ms.model[RunModelOf(colour, lastRun[colour])];
    lastRun[colour] = run;
    if (run < kLongRun) {
        PutSymbol(m, w, run);
        return;
    }
    // k is the smallest value with run-180 < 2^(9+k). Example: run 700 gives 520, which is at
    // least 512, so k=1: symbol 181, then 520 in 10 bits.
    int k = 0;
    while (run - kLongRun >= 1 << (9 + k))
        ++k;
    PutSymbol(m, w, kLongRun + k);
    w.Put(std::uint32_t(run - kLongRun), 9 + k);
}

// One coded step of a row: mode 0..9 and, for mode 9, its two runs.
struct Op {
    int mode, run1, run2;
};

} // namespace

// Version byte 1 selects the bilevel layout; bit 5 of byte 21 is bottomUp as Encode writes it
// (0x20), its low nibble the index-zero-white flag, and the word at 22 the clean flag.
bool ParseHeader(const std::uint8_t* d, std::size_t size, Header& h) {
    if (size < kHeaderBytes || std::memcmp(d, "KOVA", 4) != 0 || d[20] != 1) return false;
    h.width = d[16] | d[17] << 8;
    h.height = d[18] | d[19] << 8;
    h.bottomUp = (d[21] & 0x30) >= 0x20;
    h.indexZeroWhite = (d[21] & 0x0F) != 0;
    h.clean = (d[22] | d[23] << 8) == 1;
    return true;
}

// Flips a pixel whose eight neighbours all differ from it; edge columns, and rows lacking a row
// above or below, are copied unchanged. Neighbours are read from the unmodified rows, so an
// earlier flip never affects a later test.
void CleanRow(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
              int width, std::uint8_t* out) {
    std::memcpy(out, row, std::size_t(width));
    if (above == nullptr || below == nullptr) return;
    for (int x = 1; x + 1 < width; ++x) {
        const std::uint8_t v = row[x];
        if (above[x - 1] != v && above[x] != v && above[x + 1] != v && row[x - 1] != v &&
            row[x + 1] != v && below[x - 1] != v && below[x] != v && below[x + 1] != v)
            out[x] = std::uint8_t(v ^ 1);
    }
}

// Returns false only for dimensions outside 1..65535, the range of the 16-bit header fields.
bool Encode(int width, int height, RowSource source, void* user, const EncodeOptions& options,
            std::vector<std::uint8_t>& out) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return false;
    out.assign(kHeaderBytes, 0);
    std::memcpy(out.data(), "KOVA", 4);
    out[16] = std::uint8_t(width);
    out[17] = std::uint8_t(width >> 8);
    out[18] = std::uint8_t(height);
    out[19] = std::uint8_t(height >> 8);
    out[20] = 1;
    out[21] = std::uint8_t((options.bottomUp ? 0x20 : 0) |
                           (options.indexZeroWhite != options.invert ? 1 : 0));
    out[22] = options.clean ? 1 : 0;

    const std::size_t w = std::size_t(width);
    // Ring of three raw rows: row y in raw[y%3], the one before in raw[(y+2)%3], the one after in
    // raw[(y+1)%3]; the next row is fetched before the current one is cleaned because cleaning
    // reads it.
    std::vector<std::uint8_t> raw[3];
    for (auto& r : raw)
        r.assign(w, 0);
    std::vector<std::uint8_t> row(w);
    // The first row's reference holds only sentinels, an all-zero row, as Decoder::Start sets it.
    std::vector<int> ref(w + 4, width), cur(w + 4, width);
    auto models = std::make_unique<Models>();
    models->Init();
    BitWriter bits(out);
    int lastRun[2] = {0, 0};
    // Raw rows in file order, kept three at a time for the cleaning.
    auto fetch = [&](int i, std::uint8_t* pixels) {
        // File row i is source row height-1-i when bottomUp.
        source(user, options.bottomUp ? height - 1 - i : i, pixels);
        if (options.invert)
            for (std::size_t x = 0; x < w; ++x)
                pixels[x] ^= 1;
    };
    fetch(0, raw[0].data());
    std::vector<Op> ops;
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height) fetch(y + 1, raw[(y + 1) % 3].data());
        if (options.clean)
            CleanRow(y > 0 ? raw[(y + 2) % 3].data() : nullptr, raw[y % 3].data(),
                     y + 1 < height ? raw[(y + 1) % 3].data() : nullptr, width, row.data());
        else
            std::memcpy(row.data(), raw[y % 3].data(), w);
        Changes(row.data(), width, cur.data());
        ops.clear();
        // a0 starts before the row (-1) with colour 0; c indexes the current row's changes and j
        // the reference's.
        int a0 = -1, colour = 0, j = 0, c = 0;
        while (a0 < width) {
            while (cur[c] <= a0)
                ++c;
            const int a1 = cur[c];
            // No change left: mode 8 ends the row.
            if (a1 >= width) {
                ops.push_back({8, 0, 0});
                break;
            }
            int b1, b2;
            FindB(ref.data(), j, a0, colour, b1, b2);
            // Pass (7): the reference pair ends before a1, so a0 jumps to b2 and the colour stays.
            if (b2 < a1) {
                ops.push_back({7, 0, 0});
                a0 = b2;
                continue;
            }
            const int d = a1 - b1;
            // Vertical: offset d becomes mode 0, 2d-1 to the right (1,3,5) or -2d to the left
            // (2,4,6), the inverse of Row's kOffset.
            if (d >= -3 && d <= 3) {
                ops.push_back({d == 0 ? 0 : d > 0 ? 2 * d - 1 : -2 * d, 0, 0});
                a0 = a1;
                colour ^= 1;
                continue;
            }
            // Horizontal (9): runs from a0 (0 at row start) to a1 and from a1 to a2; a2 may be the
            // sentinel width, which ends the row without a mode 8, and Row accepts that too.
            const int a2 = cur[c + 1];
            ops.push_back({9, a1 - (a0 < 0 ? 0 : a0), a2 - a1});
            a0 = a2;
        }
        // Runs of mode 0 become mode 10.
        int last = -1;
        auto putMode = [&](int mode) {
            PutSymbol(models->model[ModeContext(last)], bits, mode);
            last = mode;
        };
        colour = 0;
        for (std::size_t i = 0; i < ops.size();) {
            const Op& op = ops[i];
            if (op.mode == 0) {
                std::size_t n = 0;
                // Groups hold at most 65 steps because the repeat tree codes n-2 in 0..63.
                // Example: 70 zero steps become a group of 65 (mode 10, then 63) and one of 5
                // (mode 10, then 3).
                while (i + n < ops.size() && ops[i + n].mode == 0 && n < 65)
                    ++n;
                if (n >= 2) {
                    putMode(10);
                    PutSymbol(models->model[kRepeatModel], bits, int(n) - 2);
                } else {
                    putMode(0);
                }
                // Each zero step flips the colour, so only an odd count changes it.
                if (n % 2 == 1) colour ^= 1;
                i += n;
                continue;
            }
            putMode(op.mode);
            // Modes 1..6 flip the colour; pass keeps it, and the horizontal pair flips it twice.
            if (op.mode <= 6) colour ^= 1;
            if (op.mode == 9) {
                PutRun(*models, bits, colour, op.run1, lastRun);
                PutRun(*models, bits, colour ^ 1, op.run2, lastRun);
            }
            ++i;
        }
        // This row's changes become the next row's reference.
        std::swap(ref, cur);
    }
    bits.Flush();
    return true;
}

// Buffers come from alloc_ and go back through free_; each one Start obtained is released, even
// when a later allocation failed.
Decoder::~Decoder() {
    if (models_ != nullptr) free_(models_);
    if (buffer_ != nullptr) free_(buffer_);
    if (ref_ != nullptr) free_(ref_);
    if (cur_ != nullptr) free_(cur_);
}

// The buffer size is clamped to 64 bytes..1 MiB. The trees are constructed in place and
// initialised only after all four allocations succeed.
int Decoder::Start(int width, int buffer, Fill fill, void* user) {
    if (width < 1 || width > 65535 || fill == nullptr) return kDamaged;
    width_ = width;
    fill_ = fill;
    user_ = user;
    capacity_ = buffer < 64 ? 64 : buffer > (1 << 20) ? (1 << 20) : buffer;
    models_ = static_cast<Models*>(alloc_(sizeof(Models)));
    buffer_ = static_cast<std::uint8_t*>(alloc_(std::size_t(capacity_)));
    ref_ = static_cast<int*>(alloc_((std::size_t(width) + 4) * sizeof(int)));
    cur_ = static_cast<int*>(alloc_((std::size_t(width) + 4) * sizeof(int)));
    if (models_ == nullptr || buffer_ == nullptr || ref_ == nullptr || cur_ == nullptr)
        return kNoMemory;
    new (models_) Models;
    models_->Init();
    // Only the four sentinels are set: the first row's reference has no changes, matching Encode.
    for (int i = 0; i < 4; ++i)
        ref_[i] = width;
    return kOk;
}

// The next bit, -1 past the end (readError_ tells a failed read).
int Decoder::Bit() {
    // bit_ counts the bits left in buffer_[at_], read most significant first as BitWriter writes
    // them; a new fill happens only when the buffer is used up, and its count is clamped to the
    // capacity.
    if (bit_ == 0) {
        if (at_ >= size_) {
            const int n = fill_(user_, buffer_, capacity_);
            if (n <= 0) {
                if (n < 0) readError_ = 1;
                return -1;
            }
            size_ = n > capacity_ ? capacity_ : n;
            at_ = 0;
        }
        bit_ = 8;
    }
    --bit_;
    const int b = (buffer_[at_] >> bit_) & 1;
    if (bit_ == 0) ++at_;
    return b;
}

// Reads count bits, first bit highest; a short read gives kReadError if the fill callback failed,
// kDamaged otherwise.
int Decoder::Bits(int count, std::uint32_t& value) {
    value = 0;
    while (count-- > 0) {
        const int b = Bit();
        if (b < 0) return readError_ ? kReadError : kDamaged;
        value = value << 1 | std::uint32_t(b);
    }
    return kOk;
}

// Walks from the root one bit per level to a leaf, then updates the tree as PutSymbol did after
// writing.
int Decoder::Symbol(int index, int& s) {
    Model& m = models_->model[index];
    int p = m.root;
    while (m.left[p] >= 0) {
        const int b = Bit();
        if (b < 0) return readError_ ? kReadError : kDamaged;
        p = b ? m.right[p] : m.left[p];
    }
    if (p != m.nyt) {
        s = m.symbol[p];
        m.Update(p);
        return kOk;
    }
    std::uint32_t literal;
    if (const int r = Bits(m.literalBits, literal); r != kOk) return r;
    // A literal outside the alphabet or already in the tree would break the tree, so it counts as
    // damage.
    if (int(literal) >= m.symbols || m.leafOf[literal] >= 0) return kDamaged;
    s = int(literal);
    m.Add(s);
    return kOk;
}

int Decoder::Run(int colour, int& run) {
    int s;
    if (const int r = Symbol(RunModelOf(colour, lastRun_[colour]), s); r != kOk) return r;
    if (s >= kRunSymbols) return kDamaged;
    run = s;
    // Symbols 180..187 take 9..16 extra bits, the inverse of PutRun.
    if (s >= kLongRun) {
        std::uint32_t extra;
        if (const int r = Bits(9 + (s - kLongRun), extra); r != kOk) return r;
        run = kLongRun + int(extra);
    }
    // Stored only once the run is known, as PutRun does, so the next run of this colour picks the
    // same tree.
    lastRun_[colour] = run;
    return kOk;
}

// Decodes one row into one byte per pixel (0 or 1) and keeps its changes as the next reference, so
// rows must be read in order after Start. The checks keep every fill inside the row and a0
// strictly rising, so damaged data ends in kDamaged.
int Decoder::Row(std::uint8_t* pixels) {
    const int width = width_;
    int a0 = -1, colour = 0, j = 0, last = -1, repeat = 0;
    auto fill = [&](int to) {
        const int from = a0 < 0 ? 0 : a0;
        std::memset(pixels + from, colour, std::size_t(to - from));
    };
    while (a0 < width) {
        int mode = 0;
        // A pending repeat is a mode-0 step that reads no symbol and leaves last unchanged, as in
        // the encoder's group.
        if (repeat > 0) {
            --repeat;
        } else {
            if (const int r = Symbol(ModeContext(last), mode); r != kOk) return r;
            if (mode > kModeMax) return kBadSymbol;
            last = mode;
            if (mode == 10) {
                int n;
                if (const int r = Symbol(kRepeatModel, n); r != kOk) return r;
                // Symbol n announces n+2 zero steps: this one and n+1 repeats.
                repeat = n + 1;
                mode = 0;
            }
        }
        int b1, b2;
        FindB(ref_, j, a0, colour, b1, b2);
        if (mode <= 6) {
            static constexpr int kOffset[] = {0, 1, -1, 2, -2, 3, -3};
            const int a1 = b1 + kOffset[mode];
            // Example: b1 = 10 with mode 4 (offset -2) gives a1 = 8, which must lie past a0 and
            // inside the row.
            if (a1 <= a0 || a1 >= width) return kDamaged;
            fill(a1);
            a0 = a1;
            colour ^= 1;
        } else if (mode == 7) {
            if (b2 >= width) return kDamaged;
            fill(b2);
            a0 = b2;
        } else if (mode == 8) {
            fill(width);
            a0 = width;
        } else if (mode == 9) {
            int r1, r2;
            if (const int r = Run(colour, r1); r != kOk) return r;
            if (const int r = Run(colour ^ 1, r2); r != kOk) return r;
            const int start = a0 < 0 ? 0 : a0;
            const long a1 = long(start) + r1, a2 = a1 + r2;
            if (a1 <= a0 || a1 >= width || a2 <= a1 || a2 > width) return kDamaged;
            fill(int(a1));
            a0 = int(a1);
            colour ^= 1;
            fill(int(a2));
            a0 = int(a2);
            colour ^= 1;
        }
    }
    // Repeats left over past the row's end mean the stream and the row disagree.
    if (repeat > 0) return kDamaged;
    Changes(pixels, width, cur_);
    std::swap(ref_, cur_);
    return kOk;
}

} // namespace bilevel
