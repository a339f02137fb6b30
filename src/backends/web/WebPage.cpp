#include "backends/web/WebPage.h"

#include <cstdlib>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "engine/system/Log.h"

namespace tw::web {

namespace {

std::string (*sceneDump)() = nullptr;
void (*showTextFieldDemo)() = nullptr;
std::string (*shownDump)() = nullptr;
std::string lastDump; // alive until the next call, while the page copies it
std::vector<bool> visibilityChanges;

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    visibilityChanges.push_back(event->hidden != 0);
    return EM_FALSE;
}

class ConsoleLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override {
        text.assign("[").append(ToString(level)).append("] ").append(line);
        // Split at newlines as the terminal device does: one console line each, at the
        // console's level for the line's (info, warn, error) through the page's Module.log.
        EM_ASM(
            {
                var lines = UTF8ToString($0, $1).split('\n');
                var level = $2 == 0 ? 'info' : $2 == 1 ? 'warn' : 'error';
                var out = Module.log ? function(l) { Module.log(level, l); } : (Module.printErr || console.warn.bind(console));
                for (var i = 0; i < lines.length; i++) out(lines[i]);
            },
            text.c_str(), static_cast<int>(text.size()), static_cast<int>(level));
    }

private:
    std::string text;
};

} // namespace

void SendLogToConsole() {
    static ConsoleLogSink sink;
    Log::SetSink(&sink);
}

void NotifyFirstFrame() {
    EM_ASM({
        if (typeof window.twinsayFirstFrame === 'function') window.twinsayFirstFrame();
    });
}

void NotifyClosed(const std::string& languageCode) {
    EM_ASM(
        {
            if (typeof window.twinsayClosed === 'function') window.twinsayClosed(UTF8ToString($0));
        },
        languageCode.c_str());
}

void NotifyFailed() {
    EM_ASM({
        if (typeof window.twinsayFailed === 'function') window.twinsayFailed();
    });
}

void PersistData() {
    EM_ASM({
        if (typeof window.twinsayPersist === 'function') window.twinsayPersist();
    });
}

void WatchVisibility() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibilityChange);
}

std::vector<bool> TakeVisibilityChanges() {
    return std::exchange(visibilityChanges, {});
}

void OpenInNewTab(const std::string& url) {
    EM_ASM(
        {
            // noopener: the policy's page gets no handle on ours (window.opener is null).
            window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer');
        },
        url.c_str());
}

void ShareLink(const std::string& url) {
    EM_ASM(
        {
            const url = UTF8ToString($0);
            if (typeof window.twinsayShare === 'function') window.twinsayShare(url);
        },
        url.c_str());
}

// The text the page gives for `which` (0: its address without the fragment; 1: the #deck=
// fragment it was opened with, at most a little over what a deck's link may hold). Asked
// twice, for its length and then into a buffer of that size.
// clang-format off
EM_JS(int, twinsay_page_text, (int which, char* buffer, int size), {
    let text = "";
    if (which === 0) {
        text = location.href.split("#")[0];
    } else if (!window.twinsayDeckTaken) {
        const hash = location.hash || "";
        if (hash.indexOf("deck=") >= 0) text = hash.length > 300000 ? hash.slice(0, 300001) : hash;
    }
    if (buffer === 0) return lengthBytesUTF8(text) + 1;
    if (which === 1) window.twinsayDeckTaken = true;
    stringToUTF8(text, buffer, size);
    return 0;
});
// clang-format on

static std::string PageText(int which) {
    const int size = twinsay_page_text(which, nullptr, 0);
    std::string text(static_cast<std::size_t>(size), '\0');
    twinsay_page_text(which, text.data(), size);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

std::string PageAddress() {
    return PageText(0);
}

std::string TakeSharedDeckFragment() {
    return PageText(1);
}

void ForgetSharedDeckFragment() {
    EM_ASM({
        try {
            if (location.hash) history.replaceState(history.state, "", location.pathname + location.search);
        } catch (e) {}
    });
}

bool CanVibrate() {
    return EM_ASM_INT({ return typeof navigator.vibrate === 'function' ? 1 : 0; }) != 0;
}

void Vibrate(int milliseconds) {
    // A phone's browser vibrates only after the player has touched the page, which every
    // pulse of the game follows; elsewhere the call does nothing.
    EM_ASM({ try { navigator.vibrate($0); } catch (e) {} }, milliseconds);
}

void ExposeDump(std::string (*dump)(), std::string (*shown)()) {
    sceneDump = dump;
    shownDump = shown;
    EM_ASM({
        window.twinsay = window.twinsay || {};
        window.twinsay.dump = function() { return JSON.parse(UTF8ToString(Module._twinsay_dump())); };
        if ($0) window.twinsay.shown = function() { return JSON.parse(UTF8ToString(Module._twinsay_shown())); };
    }, shown ? 1 : 0);
}

void ExposeTextFieldDemo(void (*show)()) {
    showTextFieldDemo = show;
    EM_ASM({
        window.twinsay = window.twinsay || {};
        window.twinsay.showTextFieldDemo = function() { Module._twinsay_show_text_field_demo(); };
    });
}

} // namespace tw::web

extern "C" EMSCRIPTEN_KEEPALIVE void twinsay_show_text_field_demo() {
    if (tw::web::showTextFieldDemo) tw::web::showTextFieldDemo();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinsay_dump() {
    tw::web::lastDump = tw::web::sceneDump ? tw::web::sceneDump() : std::string("null");
    return tw::web::lastDump.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinsay_shown() {
    tw::web::lastDump = tw::web::shownDump ? tw::web::shownDump() : std::string("null");
    return tw::web::lastDump.c_str();
}
