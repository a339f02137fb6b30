/*
 * Checks how text is cut into runs by size tags, wrapped into lines and placed in a rectangle, and
 * how a label can set its own width. A fake font with fixed proportions replaces real
 * measurements, so each expected width is a character count times half the size. The font is
 * reached through a global pointer, which each fixture sets before a test and clears after it. The
 * first tests use a text component standing alone, the last ones a whole canvas that the UI system
 * lays out.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace tw;

namespace {

// The fake metrics: every code point is 0.5 × size wide, lines are 1.2 × size apart.
struct TextFixture : ::testing::Test {
    FakeFontMetrics metrics;
    Text text;
    void SetUp() override {
        SetActiveFontMetrics(&metrics);
        text.fontSize = 10.f;
    }
    // The fake dies with the fixture, so the global pointer must not outlast the test.
    void TearDown() override { SetActiveFontMetrics(nullptr); }

    // Each line as the concatenation of its runs' characters.
    std::vector<std::string> Lines(Vec2 rect) {
        const TextLayout& layout = text.LayoutFor(rect);
        // Sized by the line count and not by the runs, because a blank line has no run and would
        // otherwise go missing.
        std::vector<std::string> lines(static_cast<std::size_t>(layout.lineCount));
        for (const TextRun& run : layout.runs)
            lines[static_cast<std::size_t>(run.line)] += layout.RunText(run);
        return lines;
    }
    std::vector<std::pair<std::string, float>> Runs() {
        // Wide enough that no line of these tests wraps, so runs split at size changes alone.
        const TextLayout& layout = text.LayoutFor({10000, 100});
        std::vector<std::pair<std::string, float>> runs;
        for (const TextRun& run : layout.runs)
            runs.emplace_back(std::string(layout.RunText(run)), run.size);
        return runs;
    }
};

using TextMarkup = TextFixture;
using TextWrapping = TextFixture;
using TextPlacement = TextFixture;

// The expected runs pair the visible characters with their size; 10 is the base size. A closing
// tag belongs to the nearest open valid tag, so in "<size=20>a<size=30>b</size>" the inner pair
// works and the outer tag, left unclosed, shows as text. An opening tag with a bad, zero or
// negative size is text too, and its closing tag then has no partner unless a valid tag is still
// open. An empty pair leaves no run.
struct MarkupCase {
    const char* source;
    std::vector<std::pair<std::string, float>> runs;
};

TEST_F(TextMarkup, SizeTagsNestAndBadMarkupShowsAsWritten) {
    const MarkupCase cases[] = {
        {"plain", {{"plain", 10}}},
        {"50<size=20>%</size>", {{"50", 10}, {"%", 20}}},
        {"a<size=20>b<size=30>c</size>d</size>e", {{"a", 10}, {"b", 20}, {"c", 30}, {"d", 20}, {"e", 10}}},
        {"<size=12.5>a</size>", {{"a", 12.5f}}},
        {"<size=20>unclosed", {{"<size=20>unclosed", 10}}},
        {"stray</size> close", {{"stray</size> close", 10}}},
        {"<size=abc>x</size>", {{"<size=abc>x</size>", 10}}},
        {"<size=0>x</size>", {{"<size=0>x</size>", 10}}},
        {"<size=-3>x</size>", {{"<size=-3>x</size>", 10}}},
        {"<size=>x</size>", {{"<size=>x</size>", 10}}},
        {"<size=20>a</size></size>", {{"a", 20}, {"</size>", 10}}},
        {"<size=20>a<size=x>b</size>", {{"a<size=x>b", 20}}},
        {"<size=20>a<size=30>b</size>", {{"<size=20>a", 10}, {"b", 30}}},
        {"<size=30></size>", {}},
    };
    for (const MarkupCase& c : cases) {
        text.text = c.source;
        EXPECT_EQ(Runs(), c.runs) << c.source;
    }
}

TEST_F(TextMarkup, RichTextOffShowsTagsAsText) {
    text.richText = false;
    text.text = "<size=20>a</size>";
    EXPECT_EQ(Runs(), (std::vector<std::pair<std::string, float>>{{"<size=20>a</size>", 10}}));
    // The tags now count towards the width: 9 characters for the opening tag, 1 for the letter and
    // 7 for the closing tag.
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 17 * 5.f);
}

TEST_F(TextMarkup, PreferredWidthCountsCodePointsOfVisibleText) {
    text.text = "Zażółć gęślą jaźń"; // 17 code points, 26 bytes
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 17 * 5.f);
    text.text = "50<size=120>%</size>";
    // Each run is measured at its own size: two digits at 5 units and a percent sign at 120 / 2 =
    // 60.
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 2 * 5.f + 60.f);
    text.text = "short\nthe longest line\nmid";
    // Line breaks in the text count, so the width is that of the longest line and not the sum.
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 16 * 5.f);
    text.text = "";
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 0.f);
}

// At 5 units a character "one two" is 35 wide: it fits in 35 and breaks in 34.9. In the last case
// "x ab" alone would fit in 30, but "abcd" is one word of 10 + 20 = 30 units, so it moves down
// whole.
struct WrapCase {
    const char* source;
    float width;
    std::vector<std::string> lines;
};

TEST_F(TextWrapping, BreaksBetweenWordsThenInsideWordsThatCannotFit) {
    const WrapCase cases[] = {
        {"one two three", 40, {"one two", "three"}},
        {"one two three", 35, {"one two", "three"}}, // exactly fits
        {"one two three", 34.9f, {"one", "two", "three"}},
        {"a\nb c", 1000, {"a", "b c"}},
        {"a\n\nb", 1000, {"a", "", "b"}},
        {"ends with break\n", 1000, {"ends with break", ""}},
        {"abcdefghij", 20, {"abcd", "efgh", "ij"}},
        {"ab  cd", 15, {"ab", "cd"}},                  // spaces at the break vanish
        {"  lead", 1000, {"  lead"}},                  // leading spaces stay
        {"żółw żółw", 25, {"żółw", "żółw"}},           // widths by code point, not byte
        {"źdźbło", 15, {"źdź", "bło"}},                // never splits a character's bytes
        {"x ab<size=20>cd</size>", 30, {"x", "abcd"}}, // one word across a size change
    };
    for (const WrapCase& c : cases) {
        text.text = c.source;
        EXPECT_EQ(Lines({c.width, 500}), c.lines) << c.source << " in " << c.width;
    }
}

TEST_F(TextWrapping, WrapOffKeepsLinesWhole) {
    text.text = "one two three";
    text.wrap = false;
    // The text is 65 units wide and simply runs past the rectangle of 20.
    EXPECT_EQ(Lines({20, 500}), (std::vector<std::string>{"one two three"}));
}

// The fields are written directly, with no call to announce it, so both the width and the lines
// have to notice a new text or size by themselves.
TEST_F(TextWrapping, LayoutFollowsChangesOfTheText) {
    text.text = "ab";
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 10.f);
    EXPECT_EQ(Lines({100, 100}), (std::vector<std::string>{"ab"}));
    text.text = "abcd efgh";
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 45.f);
    EXPECT_EQ(Lines({30, 100}), (std::vector<std::string>{"abcd", "efgh"}));
    text.fontSize = 20.f;
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 90.f);
}

// Tops are measured downwards from the top of the rectangle. Each line is aligned by its own
// width, but up and down the block of 24 units moves as one: the middle starts at (100 - 24) / 2 =
// 38.
struct AlignCase {
    HorizontalAlign h;
    VerticalAlign v;
    float x0, x1, top0, top1;
};

TEST_F(TextPlacement, AlignmentPlacesLinesInTheRectangle) {
    // Lines of 10 and 20 units, 12 units tall each, in a 100 × 100 rectangle.
    text.text = "ab\nabcd";
    const AlignCase cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0, 0, 12},
        {HorizontalAlign::Center, VerticalAlign::Middle, 45, 40, 38, 50},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 90, 80, 76, 88},
    };
    for (const AlignCase& c : cases) {
        text.alignment = c.h;
        text.verticalAlignment = c.v;
        const TextLayout& layout = text.LayoutFor({100, 100});
        // Stops the test before the indexing below if a run is missing.
        ASSERT_EQ(layout.runs.size(), 2u);
        EXPECT_FLOAT_EQ(layout.runs[0].x, c.x0);
        EXPECT_FLOAT_EQ(layout.runs[1].x, c.x1);
        EXPECT_FLOAT_EQ(layout.runs[0].top, c.top0);
        EXPECT_FLOAT_EQ(layout.runs[1].top, c.top1);
        EXPECT_FLOAT_EQ(layout.height, 24.f);
    }
}

TEST_F(TextPlacement, LineSpacingAndMixedSizesShareABaseline) {
    text.text = "a\nb";
    text.lineSpacing = 1.5f;
    const TextLayout& spaced = text.LayoutFor({100, 100});
    ASSERT_EQ(spaced.runs.size(), 2u);
    // The spacing stretches the step between lines, 12 × 1.5 = 18, but not the last line, so the
    // height is 18 + 12 = 30.
    EXPECT_FLOAT_EQ(spaced.runs[1].top, 18.f);
    EXPECT_FLOAT_EQ(spaced.height, 30.f);

    text.lineSpacing = 1.f;
    text.text = "a<size=20>B</size>c";
    const TextLayout& mixed = text.LayoutFor({100, 100});
    ASSERT_EQ(mixed.runs.size(), 3u);
    EXPECT_FLOAT_EQ(mixed.height, 24.f); // the line is as tall as its largest run
    EXPECT_FLOAT_EQ(mixed.runs[1].top, 0.f);
    // The baseline sits at the same fraction of every run's own line height. The small run must
    // start lower by that fraction of the difference, 24 - 12, for the letters to stand on one
    // line.
    EXPECT_FLOAT_EQ(mixed.runs[0].top, (24.f - 12.f) * Text::BASELINE);
    EXPECT_FLOAT_EQ(mixed.runs[1].x, 5.f);
    EXPECT_FLOAT_EQ(mixed.runs[2].x, 15.f);
}

// ---- self-sizing through the UI layout ----

struct SelfSizing : ::testing::Test {
    FakeFontMetrics metrics;
    Engine engine;
    UISystem ui{engine, {1080, 2340}};
    SceneObject* canvas = nullptr;
    void SetUp() override {
        SetActiveFontMetrics(&metrics);
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { SetActiveFontMetrics(nullptr); }
    // At size 20 a character is 10 units wide. The width is fitted during the layout, so the size
    // field is not final until one has run.
    Text* Label(SceneObject* parent, const char* s) {
        SceneObject* o = engine.CreateObject("label", parent);
        auto* t = o->AddComponent<Text>();
        t->text = s;
        t->fontSize = 20.f;
        t->fitWidth = true;
        return t;
    }
};

TEST_F(SelfSizing, WidthFollowsTheTextEveryLayout) {
    engine.SetLatePhase([this] { ui.Layout(); });
    Text* t = Label(canvas, "hello");
    engine.Frame(Engine::FRAME_60);
    // Five characters at 10 units. The layout writes the result into the object's own size field,
    // replacing what was there.
    EXPECT_FLOAT_EQ(t->Owner()->Rect().sizeDelta.x, 50.f);
    t->text = "a much longer question text";
    engine.Frame(Engine::FRAME_60);
    EXPECT_FLOAT_EQ(t->Owner()->Rect().sizeDelta.x, 270.f);
    EXPECT_FLOAT_EQ(WorldRect(t->Owner()).width, 270.f);
    // A self-sizing text never wraps, even with wrapping on.
    EXPECT_EQ(t->LayoutFor({270.f, 100.f}).lineCount, 1);
}

TEST_F(SelfSizing, AnchorsApartAndInvisibleParentsStillSize) {
    SceneObject* row = engine.CreateObject("row", canvas);
    row->Rect().sizeDelta = {200, 100};
    row->AddComponent<CanvasGroup>()->alpha = 0.f; // faded out, but laid out all the same
    Text* t = Label(row, "hello");
    t->Owner()->Rect().anchorMin = {0, 0.5f};
    t->Owner()->Rect().anchorMax = {1, 0.5f};
    ui.Layout();
    // The anchors already span the row's 200 units, so the size field must be negative, -150, for
    // the label to end up 50 wide.
    EXPECT_FLOAT_EQ(t->Owner()->Rect().sizeDelta.x, 50.f - 200.f);
    EXPECT_FLOAT_EQ(WorldRect(t->Owner()).width, 50.f);
}

} // namespace
