#include "backends/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "engine/system/Log.h"

namespace tw::web {

namespace {

std::string (*sceneDump)() = nullptr;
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

} // namespace tw::web

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinsay_dump() {
    tw::web::lastDump = tw::web::sceneDump ? tw::web::sceneDump() : std::string("null");
    return tw::web::lastDump.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinsay_shown() {
    tw::web::lastDump = tw::web::shownDump ? tw::web::shownDump() : std::string("null");
    return tw::web::lastDump.c_str();
}
