#include "core/DES.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <algorithm>
#include <array>

namespace tw {

namespace {

static_assert(DES::KEY_SIZE == DES_KEY_SIZE && DES::BLOCK_SIZE == DES_BLOCK_SIZE);

// Adapters with nettle's exact cipher-function type, so that no function pointer is called
// through a cast type.
void EncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

// Sets up the key schedule and copies the password as the IV. nettle's return value only flags
// the DES weak keys; their schedule is still set, and the data must stay readable with any
// 8 bytes, so it is ignored.
void SetUp(des_ctx& ctx, std::array<std::uint8_t, DES_BLOCK_SIZE>& iv,
           std::span<const std::uint8_t> password) {
    (void)des_set_key(&ctx, password.data());
    std::copy_n(password.begin(), DES_BLOCK_SIZE, iv.begin());
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false; // continuation byte, C0/C1 (always overlong) or F5..FF
        }
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(p[i + k])) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000)) return false; // overlong
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;                                 // surrogate
        if (cp > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> DES::Encrypt(std::span<const std::uint8_t> message,
                                       std::span<const std::uint8_t> password) {
    if (password.size() != KEY_SIZE) return {};

    // PKCS#7: always 1 to 8 bytes, each holding the count.
    const std::size_t pad = BLOCK_SIZE - message.size() % BLOCK_SIZE;
    std::vector<std::uint8_t> buffer(message.begin(), message.end());
    buffer.insert(buffer.end(), pad, static_cast<std::uint8_t>(pad));

    des_ctx ctx;
    std::array<std::uint8_t, DES_BLOCK_SIZE> iv;
    SetUp(ctx, iv, password);
    cbc_encrypt(&ctx, &EncryptBlocks, DES_BLOCK_SIZE, iv.data(), buffer.size(), buffer.data(), buffer.data());
    return buffer;
}

std::optional<std::vector<std::uint8_t>> DES::Decrypt(std::span<const std::uint8_t> encrypted,
                                                      std::span<const std::uint8_t> password) {
    if (password.size() != KEY_SIZE) return std::nullopt;
    if (encrypted.empty() || encrypted.size() % BLOCK_SIZE != 0) return std::nullopt;

    std::vector<std::uint8_t> buffer(encrypted.size());
    des_ctx ctx;
    std::array<std::uint8_t, DES_BLOCK_SIZE> iv;
    SetUp(ctx, iv, password);
    cbc_decrypt(&ctx, &DecryptBlocks, DES_BLOCK_SIZE, iv.data(), encrypted.size(), buffer.data(),
                encrypted.data());

    // The last byte gives the padding length, 1..8, and every padding byte must repeat it.
    const std::uint8_t pad = buffer.back();
    if (pad == 0 || pad > BLOCK_SIZE) return std::nullopt;
    if (!std::all_of(buffer.end() - pad, buffer.end(), [pad](std::uint8_t b) { return b == pad; }))
        return std::nullopt;
    buffer.resize(buffer.size() - pad);
    return buffer;
}

std::string DES::EncryptToBase64(std::string_view message, std::string_view key) {
    if (!IsValidKey(key)) return {};
    const std::vector<std::uint8_t> encrypted = Encrypt(Bytes(message), Bytes(key));
    std::string text(BASE64_ENCODE_RAW_LENGTH(encrypted.size()), '\0');
    base64_encode_raw(text.data(), encrypted.size(), encrypted.data());
    return text;
}

std::optional<std::string> DES::DecryptFromBase64(std::string_view base64, std::string_view key) {
    if (!IsValidKey(key)) return std::nullopt;

    // nettle's decoder skips ASCII white space and insists on complete "=" padding, zero
    // trailing bits and nothing after the padding.
    std::vector<std::uint8_t> encrypted(BASE64_DECODE_LENGTH(base64.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t decodedLength = encrypted.size();
    if (!base64_decode_update(&ctx, &decodedLength, encrypted.data(), base64.size(), base64.data()))
        return std::nullopt;
    if (!base64_decode_final(&ctx)) return std::nullopt;
    encrypted.resize(decodedLength);

    std::optional<std::vector<std::uint8_t>> message = Decrypt(encrypted, Bytes(key));
    if (!message) return std::nullopt;
    std::string text(message->begin(), message->end());
    if (!IsValidUtf8(text)) return std::nullopt;
    return text;
}

} // namespace tw
