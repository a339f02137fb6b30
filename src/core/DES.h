#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The cipher of the player data file: DES in cipher-block-chaining mode with PKCS#7 padding,
// the 8 password bytes serving as both key and initialisation vector. Key and IV are fixed, so
// the same message always gives the same bytes. DES itself and Base64 come from nettle.
//
// Nothing here throws on bad input: a password that is not 8 bytes, a ciphertext of the wrong
// length or with broken padding, and text that is not Base64 all give an empty or absent result.
class DES {
public:
    static constexpr std::size_t KEY_SIZE = 8;
    static constexpr std::size_t BLOCK_SIZE = 8;

    // True for a key the text operations accept: exactly 8 ASCII characters. Usable in a
    // static_assert on the build-time key.
    static constexpr bool IsValidKey(std::string_view key) {
        if (key.size() != KEY_SIZE) return false;
        for (char c : key)
            if (static_cast<unsigned char>(c) > 0x7F) return false;
        return true;
    }

    // The padded ciphertext, a multiple of 8 bytes and 1 to 8 bytes longer than the message.
    // Empty when the password is not 8 bytes (a valid ciphertext is never empty).
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> message,
                                             std::span<const std::uint8_t> password);

    // The message, or nullopt when the password is not 8 bytes, the length is not a positive
    // multiple of 8, or the padding is not exactly PKCS#7.
    static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> encrypted,
                                                            std::span<const std::uint8_t> password);

    // Base64 (standard alphabet, "=" padding, one line) of the encrypted bytes of `message`.
    // The message's bytes are encrypted as they are; callers pass UTF-8. Empty when `key` is not
    // a valid key (see IsValidKey).
    static std::string EncryptToBase64(std::string_view message, std::string_view key);

    // The decrypted text. White space inside the Base64 text is ignored. nullopt for an invalid
    // key, invalid Base64, a bad DES length or padding, or a result that is not valid UTF-8 (strictly: no
    // overlong forms, no surrogates, nothing above U+10FFFF).
    static std::optional<std::string> DecryptFromBase64(std::string_view base64, std::string_view key);
};

} // namespace tw
