/*
 * Lays out text with optional size tags and turns it into draw commands. Prepare cuts the text
 * into segments of one size and those into measured words, spaces and breaks; BreakLines arranges
 * these pieces into lines of items; LayoutFor positions the lines and joins items into runs, which
 * Draw converts to screen pixels. Prepare has to run before line breaking. The version counter
 * ties both cached results, the preferred width and the layout, to the prepared text, while items
 * and lines are working storage that either computation overwrites.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/FontMetrics.h"

namespace tw {

namespace {

constexpr std::string_view OPEN_TAG = "<size=";
constexpr std::string_view CLOSE_TAG = "</size>";
constexpr float NO_LIMIT = std::numeric_limits<float>::infinity();

// Within a rounding error of the limit counts as fitting, so that a rectangle sized to a
// text's preferred width never wraps it.
bool Fits(float width, float maxWidth) {
    // For a limit of 200 the slack is 0.001 + 0.002 = 0.003. An infinite limit accepts any finite
    // width.
    return width <= maxWidth + 1e-3f + std::fabs(maxWidth) * 1e-5f;
}

// The size of a "<size=N>" tag starting at `at`, with `end` just past its '>'; 0 when the
// text there is not such a tag or N is not a positive number.
float ParseOpenTag(std::string_view s, std::size_t at, std::size_t& end) {
    if (s.substr(at, OPEN_TAG.size()) != OPEN_TAG) return 0.f;
    std::size_t i = at + OPEN_TAG.size();
    double value = 0.0;
    int digits = 0;
    // The cap of nine digits holds for the whole part only. A tenth digit then stands where a dot
    // or the closing bracket is expected, and the tag is refused.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 9) {
        value = value * 10.0 + (s[i] - '0');
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            value += (s[i] - '0') * scale;
            scale *= 0.1;
            ++i;
            ++digits;
        }
    }
    // A size of 12.5 is read as 12 + 5 x 0.1, and .5 is accepted too, but a lone dot has no digits
    // and is refused.
    if (digits == 0 || i >= s.size() || s[i] != '>') return 0.f;
    if (!(value > 0.0) || value > Text::MAX_MARKUP_SIZE) return 0.f;
    end = i + 1;
    return static_cast<float>(value);
}

// Bytes of the UTF-8 sequence starting at s[i]; a broken sequence counts as one byte so that
// it is still shown (as the font's replacement) and never splits the text unevenly.
std::size_t CodePointLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
    // continuation byte such as 0x82 matches no pattern and counts as one.
    std::size_t n = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

Text::Text() {
    // Reverses the default of Graphic, so a label catches touches only when the flag is set
    // afterwards.
    raycastTarget = false;
}

// ---- parsing and measuring ----

void Text::Prepare() const {
    // Pieces are rebuilt only when an input that shapes them differs from the stored copy. Metrics
    // are compared by address, so a change inside the same metrics object does not cause a new
    // measurement.
    const FontMetrics* metrics = &ActiveFontMetrics();
    const float base = std::isfinite(fontSize) && fontSize > 0.f ? fontSize : 0.f;
    if (prepared && source == text && sourceFont == font && sourceSize == base && sourceRich == richText &&
        sourceMetrics == metrics)
        return;
    prepared = true;
    ++version;
    if (version == 0) ++version; // 0 marks "nothing cached"
    source = text;
    sourceFont = font;
    sourceSize = base;
    sourceRich = richText;
    sourceMetrics = metrics;
    pieces.clear();
    // The keys are already stored, so this empty outcome is cached as well. Offsets into the text
    // are 32 bits wide, which sets the length limit.
    if (base <= 0.f || source.size() > std::numeric_limits<std::uint32_t>::max()) return;
    ParseSegments(base);
    for (const Segment& segment : segments)
        AddPieces(segment);
}

void Text::ParseSegments(float baseSize) const {
    // Offsets in tags, segments, pieces and items all refer to this stored copy, not to `text`,
    // which may be changed between calls.
    const std::string_view s = source;
    segments.clear();
    tags.clear();
    if (sourceRich) {
        // First find the tags and pair them up; only paired tags are markup.
        pending.clear(); // open tags waiting for their partner, as indices into `tags`
        for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
            std::size_t end = 0;
            if (const float size = ParseOpenTag(s, i, end); size > 0.f) {
                pending.push_back(static_cast<std::uint32_t>(tags.size()));
                tags.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end), size, false});
                // Stops one short of the tag's end because the next search starts at i + 1.
                i = end - 1;
            } else if (s.substr(i, CLOSE_TAG.size()) == CLOSE_TAG && !pending.empty()) {
                // A closing tag pairs with the latest open one. After open tags of 20 and 30 and a
                // single closing tag, the 30 is paired and the 20 tag stays visible as ordinary
                // text.
                tags[pending.back()].matched = true;
                pending.pop_back();
                tags.push_back({static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(i + CLOSE_TAG.size()), 0.f, true});
                i += CLOSE_TAG.size() - 1;
            }
        }
    }
    sizeStack.clear();
    // The base size stays at the bottom of the stack, so back() is valid throughout the loop.
    sizeStack.push_back(baseSize);
    std::uint32_t at = 0;
    for (const Tag& tag : tags) {
        if (!tag.matched) continue;
        // Tags are in text order, so the text between two matched ones is a segment of the size
        // now on top. Adjacent tags produce no empty segment.
        if (tag.begin > at) segments.push_back({at, tag.begin, sizeStack.back()});
        if (tag.size > 0.f)
            sizeStack.push_back(tag.size);
        else if (sizeStack.size() > 1)
            sizeStack.pop_back();
        at = tag.end;
    }
    if (at < s.size()) segments.push_back({at, static_cast<std::uint32_t>(s.size()), sizeStack.back()});
}

void Text::AddPieces(const Segment& segment) const {
    const std::string_view s = source;
    const FontMetrics& metrics = *sourceMetrics;
    std::uint32_t i = segment.begin;
    while (i < segment.end) {
        const char c = s[i];
        // Carriage returns are dropped, so a CR LF pair makes one break. A word with one inside
        // continues as a glued piece.
        if (c == '\r') {
            ++i;
            continue;
        }
        Piece p;
        p.begin = i;
        p.size = segment.size;
        if (c == '\n') {
            p.kind = PieceKind::Break;
            ++i;
        } else if (c == ' ' || c == '\t') {
            p.kind = PieceKind::Space;
            while (i < segment.end && (s[i] == ' ' || s[i] == '\t'))
                ++i;
        } else {
            p.kind = PieceKind::Word;
            while (i < segment.end && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r')
                ++i;
            // Two words in a row had no space or break between them, as happens where the size
            // changes inside a word; the mark keeps them together when lines are broken.
            p.glued = !pieces.empty() && pieces.back().kind == PieceKind::Word;
        }
        p.length = i - p.begin;
        // A break has no width, but its size is kept to give an empty line its height.
        if (p.kind != PieceKind::Break)
            p.width = metrics.MeasureWidth(sourceFont, p.size, s.substr(p.begin, p.length));
        pieces.push_back(p);
    }
}

// ---- line breaking ----

void Text::BreakLines(float maxWidth) const {
    // Fills each line greedily. Spaces wait in `pending` until a word follows them, so they count
    // inside a line but not at its end. The vector is shared with ParseSegments, which is done
    // with it by now.
    items.clear();
    lines.clear();
    pending.clear();
    if (pieces.empty()) return;
    std::uint32_t lineStart = 0;
    float lineWidth = 0.f;
    float lineSize = 0.f;
    float pendingWidth = 0.f;
    const auto finish = [&](float emptySize) {
        const auto end = static_cast<std::uint32_t>(items.size());
        // A line size of 0 means nothing was committed, so the height comes from the size passed
        // in.
        lines.push_back({lineStart, end, lineWidth, lineSize > 0.f ? lineSize : emptySize});
        lineStart = end;
        lineWidth = 0.f;
        lineSize = 0.f;
        pending.clear(); // spaces at the end of a line take no room
        pendingWidth = 0.f;
    };
    const auto commit = [&](const Piece& p) {
        items.push_back({p.begin, p.length, p.size, p.width});
        lineWidth += p.width;
        lineSize = std::max(lineSize, p.size);
    };
    const auto commitPending = [&] {
        for (std::uint32_t k : pending)
            commit(pieces[k]);
        pending.clear();
        pendingWidth = 0.f;
    };

    const auto n = static_cast<std::uint32_t>(pieces.size());
    for (std::uint32_t i = 0; i < n;) {
        const Piece& p = pieces[i];
        if (p.kind == PieceKind::Break) {
            // Two breaks in a row leave an empty line between them, as tall as the second break's
            // size.
            finish(p.size);
            ++i;
            continue;
        }
        if (p.kind == PieceKind::Space) {
            pending.push_back(i);
            pendingWidth += p.width;
            ++i;
            continue;
        }
        // A word, with any pieces glued to it across size changes.
        std::uint32_t j = i;
        float wordWidth = 0.f;
        do {
            wordWidth += pieces[j].width;
            ++j;
        } while (j < n && pieces[j].kind == PieceKind::Word && pieces[j].glued);

        const bool lineHasWords = items.size() > lineStart;
        // With a limit of 100, words 40 wide and spaces 10 wide, the second word reaches 40 + 10 +
        // 40 = 90 and stays; the third would reach 140 and wraps.
        if (Fits(lineWidth + pendingWidth + wordWidth, maxWidth)) {
            commitPending();
            for (std::uint32_t k = i; k < j; ++k)
                commit(pieces[k]);
        } else {
            // Without the check, a first word too wide for the line would leave an empty line
            // above itself.
            if (lineHasWords) finish(0.f);
            pending.clear(); // spaces before a wrapped word vanish with the break
            pendingWidth = 0.f;
            if (Fits(wordWidth, maxWidth)) {
                for (std::uint32_t k = i; k < j; ++k)
                    commit(pieces[k]);
            } else {
                // The line state is passed by reference and the last part is left unfinished, so
                // the next word can still join it.
                BreakWord(i, j, maxWidth, lineWidth, lineSize, lineStart);
            }
        }
        i = j;
    }
    // Closes the line in progress; a text that ends in a break gets an empty last line here.
    finish(pieces.back().size);
}

// Places a word wider than a line, starting on an empty line, breaking it between code points.
void Text::BreakWord(std::uint32_t first, std::uint32_t end, float maxWidth, float& lineWidth,
                     float& lineSize, std::uint32_t& lineStart) const {
    const std::string_view s = source;
    for (std::uint32_t k = first; k < end; ++k) {
        const Piece& p = pieces[k];
        for (std::uint32_t at = p.begin; at < p.begin + p.length;) {
            const auto len = static_cast<std::uint32_t>(CodePointLength(s, at));
            // Code points are measured singly, so their sum may differ from the width measured for
            // the whole piece.
            const float w = sourceMetrics->MeasureWidth(sourceFont, p.size, s.substr(at, len));
            // The first code point on a line is placed even if it is wider than the limit, so the
            // text still advances when the limit is 0.
            if (items.size() > lineStart && !Fits(lineWidth + w, maxWidth)) {
                const auto lineEnd = static_cast<std::uint32_t>(items.size());
                lines.push_back({lineStart, lineEnd, lineWidth, lineSize});
                lineStart = lineEnd;
                lineWidth = 0.f;
                lineSize = 0.f;
            }
            Item* last = items.size() > lineStart ? &items.back() : nullptr;
            // Adjoining code points of one size extend the same item; a new size or skipped bytes
            // start another.
            if (last && last->begin + last->length == at && last->size == p.size) {
                last->length += len;
                last->width += w;
            } else {
                items.push_back({at, len, p.size, w});
            }
            lineWidth += w;
            lineSize = std::max(lineSize, p.size);
            at += len;
        }
    }
}

// ---- results ----

float Text::PreferredWidth() const {
    Prepare();
    if (preferredVersion != version) {
        // With no limit only breaks in the text end a line. This overwrites items and lines, but a
        // cached layout keeps its own characters and runs and stays usable.
        BreakLines(NO_LIMIT);
        preferred = 0.f;
        for (const Line& line : lines)
            preferred = std::max(preferred, line.width);
        preferredVersion = version;
    }
    return preferred;
}

const TextLayout& Text::LayoutFor(Vec2 rectSize) const {
    Prepare();
    // With fitWidth the rectangle does not limit the lines and only affects their alignment.
    const float maxWidth = wrap && !fitWidth ? rectSize.x : NO_LIMIT;
    const float spacing = std::isfinite(lineSpacing) ? std::max(lineSpacing, 0.f) : 1.f;
    // The whole rectangle is part of the key, even for text that does not wrap, because alignment
    // uses its width and height.
    if (layoutVersion == version && layoutRect == rectSize && layoutMaxWidth == maxWidth &&
        layoutSpacing == spacing && layoutAlign == alignment && layoutVAlign == verticalAlignment)
        return layout;
    layoutVersion = version;
    layoutRect = rectSize;
    layoutMaxWidth = maxWidth;
    layoutSpacing = spacing;
    layoutAlign = alignment;
    layoutVAlign = verticalAlignment;

    BreakLines(maxWidth);
    layout.chars.clear();
    layout.runs.clear();
    layout.lineCount = static_cast<int>(lines.size());
    layout.width = 0.f;
    layout.height = 0.f;
    if (lines.empty()) return layout;

    const FontMetrics& metrics = *sourceMetrics;
    float blockHeight = 0.f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float h = metrics.LineHeight(sourceFont, lines[li].size);
        blockHeight += li + 1 < lines.size() ? h * spacing : h;
        layout.width = std::max(layout.width, lines[li].width);
    }
    layout.height = blockHeight;

    // A block taller than its rectangle gives a negative top when centred or at the bottom: 160 in
    // a height of 100 starts at -30 or -60.
    float top = 0.f;
    if (verticalAlignment == VerticalAlign::Middle)
        top = (rectSize.y - blockHeight) * 0.5f;
    else if (verticalAlignment == VerticalAlign::Bottom)
        top = rectSize.y - blockHeight;

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float lineHeight = metrics.LineHeight(sourceFont, line.size);
        float x = 0.f;
        if (alignment == HorizontalAlign::Center)
            x = (rectSize.x - line.width) * 0.5f;
        else if (alignment == HorizontalAlign::Right)
            x = rectSize.x - line.width;
        TextRun* run = nullptr;
        for (std::uint32_t k = line.firstItem; k < line.endItem; ++k) {
            const Item& item = items[k];
            // Items of one size on a line, spaces included, share a run; a new line or a new size
            // begins another.
            if (!run || run->size != item.size) {
                const float h = metrics.LineHeight(sourceFont, item.size);
                TextRun r;
                r.begin = static_cast<std::uint32_t>(layout.chars.size());
                r.size = item.size;
                r.x = x;
                // Lowers smaller text within its line so that baselines of mixed sizes meet. With
                // line heights of 48 and 24, the smaller run starts 24 x BASELINE below the line's
                // top.
                r.top = top + (lineHeight - h) * BASELINE;
                r.height = h;
                r.line = static_cast<int>(li);
                layout.runs.push_back(r);
                // Taken again after every push_back, since growth of the vector can move the runs.
                run = &layout.runs.back();
            }
            layout.chars.append(source, item.begin, item.length);
            run->length += item.length;
            run->width += item.width;
            x += item.width;
        }
        top += lineHeight * spacing;
    }
    return layout;
}

void Text::Draw(const GraphicDrawContext& context, DrawList& out) const {
    if (!(DrawAlpha(context.alpha) > 0.f)) return;
    const Rect& rect = context.rect;
    const TextLayout& laid = LayoutFor({rect.width, rect.height});
    if (laid.runs.empty()) return;
    const Vec2 px = context.PixelScale();
    const Vec2 pivot = context.ToScreen({0.f, 0.f});
    const float rotation = context.Rotation();
    for (const TextRun& run : laid.runs) {
        const std::string_view chars = laid.RunText(run);
        // Skipping a blank run shifts nothing, because the x of later runs already includes its
        // width.
        if (IsBlank(chars)) continue;
        DrawText t;
        // The letters' size follows the vertical scale, while horizontal positions below use the x
        // scale.
        t.size = run.size * px.y;
        if (!(t.size > 0.f)) continue;
        t.text.assign(chars);
        t.font = font;
        // Unturned place, relative to the pivot; the draw list turns it about the pivot.
        const float localX = rect.x + run.x;
        // The layout measures down from the rectangle's top, own space upwards from the pivot.
        // With the top edge at 50 and run.top at 10 this is 40, which at scale 2 puts the origin
        // 80 pixels above the pivot.
        const float localTop = rect.YMax() - run.top;
        t.origin = {pivot.x + localX * px.x, pivot.y - localTop * px.y};
        t.rotation = rotation;
        t.pivot = pivot;
        // The modifier is asked at the run's centre; clamping keeps runs that overflow the
        // rectangle within 0..1, and an empty side uses the middle.
        const Vec2 uv{rect.width > 0.f ? Clamp01((run.x + run.width * 0.5f) / rect.width) : 0.5f,
                      rect.height > 0.f ? Clamp01(1.f - (run.top + run.height * 0.5f) / rect.height) : 0.5f};
        t.color = ModifiedColor(context, uv);
        if (!(t.color.a > 0.f)) continue;
        out.AddText(std::move(t));
    }
}

} // namespace tw
