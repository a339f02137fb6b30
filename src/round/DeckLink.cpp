/*
 * Turns a list of questions into text a link can carry, and back. Encode joins the questions into
 * lines, compresses them and writes them in URL-safe Base64 behind the version mark; Url hangs the
 * result on a page's address. Decode undoes these steps in reverse and stops at the first that
 * fails, with the error set and the text left unset.
 */
#include "round/DeckLink.h"

#include "engine/system/Deflate.h"
#include "engine/system/Utf8.h"

namespace tw {

std::string DeckLink::Encode(const std::vector<std::string>& questions) {
    std::string text;
    for (const std::string& q : questions)
        text += q + "\n";
    return std::string(VERSION) + deflate::ToBase64Url(deflate::Compress(text));
}

std::string DeckLink::Url(std::string_view base, const std::vector<std::string>& questions) {
    if (const std::size_t hash = base.find('#'); hash != std::string_view::npos) base = base.substr(0, hash);
    return std::string(base) + "#" + std::string(FRAGMENT_KEY) + Encode(questions);
}

DeckLink::Decoded DeckLink::Decode(std::string_view link) {
    Decoded d;
    if (link.size() > MAX_LINK_BYTES) {
        d.error = "the link is too long to hold a deck";
        return d;
    }
    std::string_view value = link;
    if (const std::size_t hash = link.find('#'); hash != std::string_view::npos)
        value = link.substr(hash + 1);
    // The fragment may hold other parameters beside the deck: "a=1&deck=...".
    for (std::size_t start = 0; start <= value.size();) {
        // Without a further '&' find returns npos, which min turns into the end of the value, so
        // the last part is recognised below by amp == value.size().
        const std::size_t amp = std::min(value.find('&', start), value.size());
        const std::string_view part = value.substr(start, amp - start);
        if (part.starts_with(FRAGMENT_KEY)) {
            value = part.substr(FRAGMENT_KEY.size());
            break;
        }
        if (amp == value.size()) {
            // No part began with the key, so the whole has to be a bare value, such as "1.abc".
            if (!value.starts_with(VERSION)) {
                d.error = "the link holds no deck";
                return d;
            }
            break;
        }
        start = amp + 1;
    }
    if (!value.starts_with(VERSION)) {
        // Empty here means the key stood with nothing after it, as in "#deck=".
        d.error = value.empty() ? "the link holds no deck" : "the link's deck is of an unknown kind";
        return d;
    }
    value.remove_prefix(VERSION.size());
    const std::optional<std::string> compressed = deflate::FromBase64Url(value);
    if (!compressed) {
        d.error = "the link's deck is damaged (not URL-safe Base64)";
        return d;
    }
    // A short link can unpack to far more than its own length, so the text needs a limit besides
    // the one on the link.
    std::optional<std::string> text = deflate::Decompress(*compressed, MAX_TEXT_BYTES);
    if (!text) {
        d.error = "the link's deck is damaged or too large (it does not unpack)";
        return d;
    }
    if (!utf8::Decode(*text)) {
        d.error = "the link's deck is not UTF-8 text";
        return d;
    }
    d.text = std::move(text);
    return d;
}

} // namespace tw
