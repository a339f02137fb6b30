/*
 * Packs bytes into raw DEFLATE and unpacks them again, and writes bytes as URL-safe Base64 text
 * and reads them back. Unpacking runs block by block through Reader, which pulls bits from the
 * input, turns them into symbols with Huffman tables and appends to one output string that also
 * serves as the history for back-references. Packing searches hash chains for earlier copies and
 * hands literals and matches to Writer, which packs the bits. Both directions share the length and
 * distance tables, so a change to those affects reading and writing alike.
 */
#include "engine/system/Deflate.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tw::deflate {

namespace {

constexpr int MAX_BITS = 15;

// Base lengths and extra bits of length codes 257..285, and of distance codes 0..29.
constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DIST_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DIST_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// ---- Decompression -------------------------------------------------------------------------

// A canonical Huffman code: counts of codes per length and the symbols in code order.
struct Huffman {
    // count[0] is the number of symbols without a code. The entries from 1 up drive both Build and
    // Decode.
    std::array<std::uint16_t, MAX_BITS + 1> count{};
    std::vector<std::uint16_t> symbol;

    // False when the lengths over-subscribe the code (an incomplete code is allowed, as the
    // format allows one for a single distance code).
    bool Build(const std::uint8_t* lengths, int n) {
        // Lengths must lie in 0..15, since they index count directly. For lengths {2, 1, 2} the
        // code has one entry of length 1 and two of length 2, and symbol becomes {1, 0, 2}:
        // shorter codes first, then by symbol number.
        count.fill(0);
        for (int i = 0; i < n; ++i)
            ++count[lengths[i]];
        // No symbol has a code. This still succeeds, so a block of literals alone may come with an
        // empty distance code; Decode then fails on the first attempt to use it.
        if (count[0] == n) {
            symbol.clear();
            return true;
        }
        // left counts the codes still free at each length: it doubles with each added bit and
        // drops by the codes used. Below zero, two symbols would need the same bits.
        int left = 1;
        for (int len = 1; len <= MAX_BITS; ++len) {
            left <<= 1;
            left -= count[len];
            if (left < 0) return false;
        }
        // offsets[len] is where symbols of that length start. The loop writes up to offsets[16],
        // hence the extra slot.
        std::array<std::uint16_t, MAX_BITS + 2> offsets{};
        for (int len = 1; len <= MAX_BITS; ++len)
            offsets[len + 1] = static_cast<std::uint16_t>(offsets[len] + count[len]);
        symbol.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            if (lengths[i] != 0) symbol[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
        return true;
    }
};

// Unpacks one stream. When Run returns false, out may hold a partial result, which Decompress
// discards.
class Reader {
public:
    Reader(std::string_view in, std::size_t max) : in(in), max(max) {}

    bool Run() {
        bool last = false;
        while (!last) {
            int header;
            if (!Bits(1, header)) return false;
            last = header == 1;
            int type;
            if (!Bits(2, type)) return false;
            // Stays false for block type 3, which has no reader, so such a stream is refused.
            bool ok = false;
            if (type == 0)
                ok = Stored();
            else if (type == 1)
                ok = Fixed();
            else if (type == 2)
                ok = Dynamic();
            if (!ok) return false;
        }
        // Nothing but the last byte's padding bits may follow the last block.
        return pos == in.size();
    }

    std::string out;

private:
    std::string_view in;
    std::size_t max;
    std::size_t pos = 0;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;

    // Takes bits from the low end of each byte first. Bytes are loaded only when too few bits are
    // held, so fewer than 8 remain after a call. A need of 0 reads nothing and gives 0, which the
    // codes without extra bits rely on.
    bool Bits(int need, int& value) {
        while (bitCount < need) {
            if (pos >= in.size()) return false;
            bitBuffer |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos++])) << bitCount;
            bitCount += 8;
        }
        value = static_cast<int>(bitBuffer & ((1u << need) - 1));
        bitBuffer >>= need;
        bitCount -= need;
        return true;
    }

    bool Decode(const Huffman& h, int& symbol) {
        // Walks the code one bit at a time. At each length, first is the lowest code of that
        // length and index is where its symbols begin. With the {1, 0, 2} table above, bit 0 gives
        // symbol 1 at once; bits 1, 0 reach length 2 with code 2, first 2 and index 1, giving
        // symbol[1], which is 0.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            int bit;
            if (!Bits(1, bit)) return false;
            code |= bit;
            const int count = h.count[len];
            if (code - count < first) {
                symbol = h.symbol[static_cast<std::size_t>(index + (code - first))];
                return true;
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return false; // no code of any length: the stream is broken
    }

    bool Stored() {
        // To the byte boundary: whole bytes already in the bit buffer are read again.
        pos -= static_cast<std::size_t>(bitCount / 8);
        bitBuffer = 0;
        bitCount = 0;
        if (in.size() - pos < 4) return false;
        const auto b = [&](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(in[pos + i]));
        };
        // The length is stored low byte first, followed by its complement: 5 bytes of data are
        // announced as 05 00 FA FF. A mismatch means the stream is damaged.
        const unsigned len = b(0) | (b(1) << 8);
        const unsigned nlen = b(2) | (b(3) << 8);
        pos += 4;
        if (len != (~nlen & 0xFFFFu)) return false;
        if (in.size() - pos < len || out.size() + len > max) return false;
        out.append(in.substr(pos, len));
        pos += len;
        return true;
    }

    // Reads literals and matches until the end-of-block symbol. The tables differ between fixed
    // and dynamic blocks, but the loop is the same. Each append is checked against max beforehand,
    // so out never grows past it.
    bool Codes(const Huffman& lengths, const Huffman& distances) {
        for (;;) {
            int symbol;
            if (!Decode(lengths, symbol)) return false;
            if (symbol < 256) {
                if (out.size() >= max) return false;
                out.push_back(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256) return true;
            symbol -= 257;
            // The fixed code also assigns bits to symbols 286 and 287, which have no length entry;
            // this keeps them from indexing past the tables.
            if (symbol >= 29) return false;
            int extra;
            if (!Bits(LENGTH_EXTRA[static_cast<std::size_t>(symbol)], extra)) return false;
            // Symbol 266 is entry 9: base 13 with one extra bit, so an extra bit of 1 gives length
            // 14.
            const std::size_t length =
                LENGTH_BASE[static_cast<std::size_t>(symbol)] + static_cast<std::size_t>(extra);
            int d;
            if (!Decode(distances, d) || d >= 30) return false;
            if (!Bits(DIST_EXTRA[static_cast<std::size_t>(d)], extra)) return false;
            const std::size_t distance =
                DIST_BASE[static_cast<std::size_t>(d)] + static_cast<std::size_t>(extra);
            // A distance may reach back into earlier blocks, since out spans the whole stream, but
            // not before its first byte.
            if (distance > out.size() || out.size() + length > max) return false;
            const std::size_t from = out.size() - distance;
            // Copied byte by byte because the source may overlap the bytes being added: distance 1
            // with length 5 repeats the last byte five times.
            for (std::size_t i = 0; i < length; ++i)
                out.push_back(out[from + i]);
        }
    }

    bool Fixed() {
        // Built on first use and shared by later fixed blocks. The lengths must match the ranges
        // in Writer::Symbol.
        static const auto tables = [] {
            std::array<std::uint8_t, 288> l{};
            for (int i = 0; i < 144; ++i)
                l[i] = 8;
            for (int i = 144; i < 256; ++i)
                l[i] = 9;
            for (int i = 256; i < 280; ++i)
                l[i] = 7;
            for (int i = 280; i < 288; ++i)
                l[i] = 8;
            std::array<std::uint8_t, 30> d{};
            d.fill(5);
            std::pair<Huffman, Huffman> t;
            t.first.Build(l.data(), 288);
            t.second.Build(d.data(), 30);
            return t;
        }();
        return Codes(tables.first, tables.second);
    }

    bool Dynamic() {
        int nlen, ndist, ncode;
        if (!Bits(5, nlen) || !Bits(5, ndist) || !Bits(4, ncode)) return false;
        nlen += 257;
        ndist += 1;
        ncode += 4;
        if (nlen > 286 || ndist > 30) return false;
        // Code lengths arrive in this order, so that a stream can leave out the tail; entries left
        // out stay 0, meaning unused.
        static constexpr std::array<std::uint8_t, 19> ORDER = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> codeLengths{};
        for (int i = 0; i < ncode; ++i) {
            int v;
            if (!Bits(3, v)) return false;
            codeLengths[ORDER[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(v);
        }
        Huffman lencode;
        if (!lencode.Build(codeLengths.data(), 19) || lencode.symbol.empty()) return false;
        // Room for the largest allowed 286 + 30 lengths. Both tables are read as one sequence, so
        // a repeat may run from the first into the second.
        std::array<std::uint8_t, 316> lengths{};
        int index = 0;
        while (index < nlen + ndist) {
            int symbol;
            if (!Decode(lencode, symbol)) return false;
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(index++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            int repeat;
            // 16 repeats the previous length 3 to 6 times, so it cannot come first. 17 writes 3 to
            // 10 zeros and 18 writes 11 to 138.
            if (symbol == 16) {
                if (index == 0) return false;
                value = lengths[static_cast<std::size_t>(index - 1)];
                if (!Bits(2, repeat)) return false;
                repeat += 3;
            } else if (symbol == 17) {
                if (!Bits(3, repeat)) return false;
                repeat += 3;
            } else {
                if (!Bits(7, repeat)) return false;
                repeat += 11;
            }
            if (index + repeat > nlen + ndist) return false;
            while (repeat-- > 0)
                lengths[static_cast<std::size_t>(index++)] = value;
        }
        if (lengths[256] == 0) return false; // no end-of-block code
        Huffman litlen, dist;
        if (!litlen.Build(lengths.data(), nlen) || !dist.Build(lengths.data() + nlen, ndist)) return false;
        return Codes(litlen, dist);
    }
};

// ---- Compression ---------------------------------------------------------------------------

class Writer {
public:
    std::string out;

    // Value must have no bits set above count. At most 7 bits are waiting between calls, so counts
    // up to 25 fit the 32-bit buffer.
    void Bits(std::uint32_t value, int count) {
        buffer |= value << used;
        used += count;
        while (used >= 8) {
            out.push_back(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            used -= 8;
        }
    }
    // Huffman codes go out most significant bit first.
    void Code(std::uint32_t code, int length) {
        // Bits sends the low bit first, so the code is mirrored: 110 of length 3 goes in as 011.
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    // Pads the last byte with zero bits. Without this the final bits would be lost.
    void Flush() {
        if (used > 0) out.push_back(static_cast<char>(buffer & 0xFF));
        buffer = 0;
        used = 0;
    }

    // A literal or length symbol of the fixed code.
    void Symbol(int s) {
        if (s < 144)
            Code(static_cast<std::uint32_t>(0x30 + s), 8);
        else if (s < 256)
            Code(static_cast<std::uint32_t>(0x190 + s - 144), 9);
        else if (s < 280)
            Code(static_cast<std::uint32_t>(s - 256), 7);
        else
            Code(static_cast<std::uint32_t>(0xC0 + s - 280), 8);
    }

    // Needs a length of 3 to 258 and a distance of 1 to 32768, or the searches run off the tables.
    // Searching from the top gives 258 its own code without extra bits. Length 14 at distance 6
    // becomes symbol 266 with extra bit 1, then distance code 4 with extra bit 1.
    void Match(std::size_t length, std::size_t distance) {
        int l = 28;
        while (LENGTH_BASE[static_cast<std::size_t>(l)] > length)
            --l;
        Symbol(257 + l);
        Bits(static_cast<std::uint32_t>(length - LENGTH_BASE[static_cast<std::size_t>(l)]),
             LENGTH_EXTRA[static_cast<std::size_t>(l)]);
        int d = 29;
        while (DIST_BASE[static_cast<std::size_t>(d)] > distance)
            --d;
        Code(static_cast<std::uint32_t>(d), 5);
        Bits(static_cast<std::uint32_t>(distance - DIST_BASE[static_cast<std::size_t>(d)]),
             DIST_EXTRA[static_cast<std::size_t>(d)]);
    }

private:
    std::uint32_t buffer = 0;
    int used = 0;
};

} // namespace

std::string Compress(std::string_view data) {
    constexpr std::size_t WINDOW = 32768, MIN_MATCH = 3, MAX_MATCH = 258, HASH_SIZE = 1 << 14;
    constexpr int MAX_CHAIN = 64;
    Writer w;
    w.Bits(1, 1); // one block, the last
    w.Bits(1, 2); // fixed Huffman codes
    // head holds the newest position for each hash, and previous links each position to the next
    // older one with the same hash; -1 ends a chain.
    std::vector<std::int32_t> head(HASH_SIZE, -1);
    std::vector<std::int32_t> previous(data.size(), -1);
    const auto hash = [&](std::size_t i) {
        const auto b = [&](std::size_t k) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + k]));
        };
        return ((b(0) << 10) ^ (b(1) << 5) ^ b(2)) & (HASH_SIZE - 1);
    };
    const auto insert = [&](std::size_t i) {
        // The last two positions have no three bytes to hash and cannot start a match.
        if (i + MIN_MATCH > data.size()) return;
        const std::uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = static_cast<std::int32_t>(i);
    };
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t bestLength = 0, bestDistance = 0;
        if (i + MIN_MATCH <= data.size()) {
            int chain = MAX_CHAIN;
            for (std::int32_t c = head[hash(i)]; c >= 0 && chain-- > 0;
                 c = previous[static_cast<std::size_t>(c)]) {
                const auto candidate = static_cast<std::size_t>(c);
                // Chains run from newest to oldest, so every later candidate is farther away
                // still.
                if (i - candidate > WINDOW) break;
                std::size_t length = 0;
                // The candidate may run into the bytes being matched. In "aaaa", position 1
                // matches position 0 for 3 bytes at distance 1, which the reader's byte-wise copy
                // rebuilds.
                const std::size_t limit = std::min(MAX_MATCH, data.size() - i);
                while (length < limit && data[candidate + length] == data[i + length])
                    ++length;
                // Strictly longer, so among equal lengths the nearest candidate wins. Different
                // bytes can share a hash, which is why lengths are counted from zero.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                    if (length == limit) break;
                }
            }
        }
        if (bestLength >= MIN_MATCH) {
            w.Match(bestLength, bestDistance);
            // Positions inside the match are entered too, so later data can match from the middle
            // of it. Entering happens after the search, so a position never finds itself.
            for (std::size_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            w.Symbol(static_cast<unsigned char>(data[i]));
            insert(i);
            ++i;
        }
    }
    // Ends the block. Empty input yields just the header and this symbol, the bytes 03 00.
    w.Symbol(256);
    w.Flush();
    return w.out;
}

std::optional<std::string> Decompress(std::string_view stream, std::size_t maxBytes) {
    Reader reader(stream, maxBytes);
    if (!reader.Run()) return std::nullopt;
    return std::move(reader.out);
}

std::string ToBase64Url(std::string_view bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        // Old bits fall off the top of the buffer harmlessly, as only the newest few are still
        // needed.
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(ALPHABET[(buffer >> bits) & 0x3F]);
        }
    }
    // Fills the last character with zero bits: the byte 77 gives 19 and then 16, written "TQ".
    if (bits > 0) out.push_back(ALPHABET[(buffer << (6 - bits)) & 0x3F]);
    return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // One character beyond a group of four carries only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // At the end, 4 bits remain after two spare characters or 2 after three; they are filler
        // and are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace tw::deflate
