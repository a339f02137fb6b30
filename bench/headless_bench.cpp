// One frame of a representative screen on the headless backend (update, layout, draw list and
// software rendering at 540 x 1170), the same draw list rendered by a bare loop over the
// backend (so the engine's share of a frame can be read off), and the start-up of the twinsay
// binary from process start to its first frame drawn, headless, with its peak memory.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/HeadlessBackend.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

extern char** environ;

namespace {

using namespace tw;

constexpr Color CLEAR{0.16f, 0.11f, 0.29f, 1.f};

class VerticalGradient : public MeshModifier {
public:
    Color top{0.45f, 0.27f, 0.86f, 1.f}, bottom{0.94f, 0.36f, 0.56f, 1.f};
    Color VertexColor(Vec2 uv, Color) const override { return Color::Lerp(bottom, top, uv.y); }
};

// What a screen of the game keeps doing: a percentage counting up beside a filling ring, a
// fading caption, a pulsing button.
class Animate : public Component {
public:
    Image* ring = nullptr;
    Text* percent = nullptr;
    CanvasGroup* caption = nullptr;
    SceneObject* pulse = nullptr;
    float value = 0.f;
    void Pulse(float s) { pulse->Rect().SetUniformScale(s); }
    void Again() {
        Tween::Value(this, 1.f, 0.92f, 0.4f).OnUpdate(&Animate::Pulse).OnComplete(&Animate::Again);
    }

protected:
    void Start() override { Again(); }
    void Update() override {
        value = value >= 100.f ? 0.f : value + 1.f;
        ring->fillAmount = value / 100.f;
        percent->text = std::to_string(static_cast<int>(value)) + "%";
        caption->alpha = 0.5f + 0.5f * std::sin(value * 0.1f);
    }
};

SceneObject* Panel(Engine& e, SceneObject* parent, const char* name, Vec2 at, Vec2 size, Color c,
                   float radius) {
    SceneObject* o = e.CreateObject(name, parent);
    o->Rect().anchoredPosition = at;
    o->Rect().sizeDelta = size;
    auto* image = o->AddComponent<Image>();
    image->shape = ImageShape::RoundedRectangle;
    image->cornerRadius = radius;
    image->color = c;
    return o;
}

Text* Label(Engine& e, SceneObject* parent, const char* name, const char* text, Vec2 at, Vec2 size,
            float fontSize, const char* font = "", HorizontalAlign align = HorizontalAlign::Center) {
    SceneObject* o = e.CreateObject(name, parent);
    o->Rect().anchoredPosition = at;
    o->Rect().sizeDelta = size;
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->font = font;
    t->alignment = align;
    t->verticalAlignment = VerticalAlign::Middle;
    t->color = {0.15f, 0.08f, 0.25f, 1.f};
    return t;
}

// A round's summary screen: gradient background, six answer rows with marks, a ring with
// the percentage, two buttons, a header and captions: 30 texts, 20 rounded shapes, a ring.
void BuildScreen(Engine& e) {
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    SceneObject* bg = e.CreateObject("Background", canvas);
    bg->Rect().anchorMin = {0, 0};
    bg->Rect().anchorMax = {1, 1};
    bg->Rect().sizeDelta = {0, 0};
    bg->AddComponent<Image>()->raycastTarget = false;
    bg->AddComponent<VerticalGradient>();

    Panel(e, canvas, "Card", {0, 80}, {980, 1900}, {1, 1, 1, 0.35f}, 60);
    Label(e, canvas, "Header", "Podsumowanie rundy", {0, 1030}, {900, 120}, 76, "Bold");
    Label(e, canvas, "Subheader", "Jak dobrze się znacie?", {0, 900}, {900, 80}, 52);
    const char* questions[] = {"Danie na Wigilię",           "Miasto nad morzem", "Owoc, który jest żółty",
                               "Coś, co zabierasz na plażę", "Szczyt w Tatrach",  "Imię psa z bajki"};
    for (int i = 0; i < 6; ++i) {
        const float y = 700.f - static_cast<float>(i) * 130.f;
        Panel(e, canvas, "Row", {0, y}, {900, 110}, {1, 1, 1, 0.8f}, 30);
        Panel(e, canvas, "Mark", {380, y}, {70, 70},
              i % 2 ? Color{0.9f, 0.3f, 0.3f, 1} : Color{0.3f, 0.75f, 0.4f, 1}, 35);
        Label(e, canvas, "Question", questions[i], {-10, y}, {700, 90}, 44, "", HorizontalAlign::Left);
        Label(e, canvas, "Number", std::to_string(i + 1).c_str(), {-400, y}, {60, 90}, 44, "Bold");
        Label(e, canvas, "Answer", i % 2 ? "nie" : "jinx!", {260, y}, {160, 90}, 36, "Bold");
    }
    SceneObject* ringObject = e.CreateObject("Ring", canvas);
    ringObject->Rect().anchoredPosition = {0, -330};
    ringObject->Rect().sizeDelta = {420, 420};
    auto* ring = ringObject->AddComponent<Image>();
    ring->shape = ImageShape::Ring;
    ring->ringThickness = 36;
    ring->color = {1, 1, 1, 1};
    Text* percent = Label(e, canvas, "Percent", "0%", {0, -330}, {400, 160}, 120, "Bold");

    SceneObject* captionObject = e.CreateObject("Caption", canvas);
    auto* caption = captionObject->AddComponent<CanvasGroup>();
    Label(e, captionObject, "Line1", "Powiedzcie to razem!", {0, -600}, {900, 80}, 56, "Bold");
    Label(e, captionObject, "Line2", "Trzy, dwa, jeden…", {0, -670}, {900, 60}, 40);
    SceneObject* again = Panel(e, canvas, "PlayAgain", {-230, -850}, {420, 150}, {0.3f, 0.75f, 0.4f, 1}, 75);
    Label(e, again, "Label", "Zagraj jeszcze raz", {0, 0}, {400, 100}, 40, "Bold");
    SceneObject* menu = Panel(e, canvas, "Menu", {230, -850}, {420, 150}, {0.45f, 0.27f, 0.86f, 1}, 75);
    Label(e, menu, "Label", "Menu", {0, 0}, {400, 100}, 40, "Bold");
    for (int i = 0; i < 4; ++i)
        Panel(e, canvas, "Dot", {-150.f + static_cast<float>(i) * 100.f, -1030}, {40, 40}, {1, 1, 1, 0.7f},
              20);
    Label(e, canvas, "Footer1", "Twinsay", {0, -1110}, {600, 60}, 36, "Bold");
    Label(e, canvas, "Footer2", "6 pytań · 4 zgodne", {0, -1160}, {600, 50}, 30);
    Label(e, canvas, "Footer3", "Runda 12", {-400, -1160}, {200, 50}, 30);

    auto* animate = e.CreateObject("Animate")->AddComponent<Animate>();
    animate->ring = ring;
    animate->percent = percent;
    animate->caption = caption;
    animate->pulse = again;
}

struct Screen {
    HeadlessBackend backend;
    Engine engine;
    std::unique_ptr<UISystem> ui;
    bool ok = false;
    explicit Screen(bool draw) {
        HeadlessBackend::Options o;
        o.fontsFolder = std::string(TWINSAY_SOURCE_ASSETS) + "/fonts";
        std::string error;
        ok = backend.Open(o, error);
        if (!ok) return;
        SetActiveFontMetrics(&backend.Fonts());
        ui = std::make_unique<UISystem>(engine, backend.ScreenSize());
        BuildScreen(engine);
        if (draw)
            engine.SetLatePhase([this] { backend.Draw(ui->BuildDrawList(), CLEAR); });
        else
            engine.SetLatePhase([this] { ui->Layout(); });
    }
    ~Screen() { SetActiveFontMetrics(nullptr); }
};

// Everything a windowed frame does, with the headless backend's software renderer.
void BM_HeadlessFrame(benchmark::State& state) {
    Screen s(true);
    if (!s.ok) return state.SkipWithError("cannot open the headless screen");
    s.engine.AdvanceFrames(120); // every number of the counter is cached, the pools have grown
    for (auto _ : state)
        s.engine.Frame(Engine::FRAME_60);
    // To look at the screen being measured: TWINSAY_BENCH_SHOT=/tmp/frame.png
    if (const char* shot = std::getenv("TWINSAY_BENCH_SHOT")) {
        std::string error;
        if (!s.backend.SaveScreenshot(shot, s.ui->BuildDrawList(), CLEAR, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["commands"] = static_cast<double>(s.ui->BuildDrawList().Size());
    state.counters["laid_out"] = static_cast<double>(s.ui->LaidOutCount());
}

// The same screen's draw list, rendered by a bare loop over the backend.
void BM_BackendOnly(benchmark::State& state) {
    Screen s(true);
    if (!s.ok) return state.SkipWithError("cannot open the headless screen");
    s.engine.AdvanceFrames(120);
    const DrawList list = s.ui->BuildDrawList();
    for (auto _ : state)
        s.backend.Draw(list, CLEAR);
}

// A headless frame as a scripted run has it: update and layout, no pixels.
void BM_HeadlessFrameWithoutPixels(benchmark::State& state) {
    Screen s(false);
    if (!s.ok) return state.SkipWithError("cannot open the headless screen");
    s.engine.AdvanceFrames(120);
    for (auto _ : state)
        s.engine.Frame(Engine::FRAME_60);
}

// twinsay --headless --quit-after 0: from the process's start to its first frame, drawn.
// Reports the wall time per run and the child's peak resident memory.
void BM_StartupToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec).parent_path() / "twinsay";
    if (!fs::exists(binary)) return state.SkipWithError("twinsay is not built beside this benchmark");
    const fs::path data = fs::temp_directory_path() / ("twinsay-bench-" + std::to_string(getpid()));
    std::vector<std::string> args{
        binary.string(), "--headless",  "--quit-after", "0",
        "--data-dir",    data.string(), "--log",        (data / "log.txt").string()};
    fs::create_directories(data);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return state.SkipWithError("cannot start twinsay");
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("twinsay failed");
        state.SetIterationTime(seconds);
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    fs::remove_all(data, ec);
}

} // namespace

BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessFrameWithoutPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
