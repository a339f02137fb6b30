#pragma once

// Shared pieces of the fuzz checks. Each check is a class whose call operator takes one input
// and returns "" when every invariant held, or a description of the first one that broke. The
// libFuzzer entry points (fuzz/fuzz_*.cpp) abort on a description; the corpus replay in the
// test suite (tests/reliability/) reports it as a failure. Crashes, hangs and sanitizer reports
// are findings by themselves.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/system/Log.h"

namespace tw::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Swallows the developer log (millions of lines otherwise) and counts its errors.
class CountingLogSink : public LogSink {
public:
    CountingLogSink() { previous = Log::SetSink(this); }
    ~CountingLogSink() override { Log::SetSink(previous); }
    CountingLogSink(const CountingLogSink&) = delete;
    CountingLogSink& operator=(const CountingLogSink&) = delete;

    void Write(LogLevel level, std::string_view line) override {
        if (level == LogLevel::Error) {
            ++errors;
            lastError.assign(line.substr(0, 400));
        }
    }
    int errors = 0;
    std::string lastError;

private:
    LogSink* previous = nullptr;
};

// A folder of its own for one check, removed with it. Under /dev/shm when there is one, so that
// checks that touch files do not wait for a disk.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        path = base / ("twinsay-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

// Printable form of a short piece of input for messages.
inline std::string Quote(std::string_view text, std::size_t max = 120) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < max; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > max) out += "...";
    return out + "\"";
}

// A hash of an input (FNV-1a), for the checks that take a costly path on a fixed share of the
// inputs: the same input always takes the same paths, so every finding replays alone.
inline std::uint32_t InputHash(std::string_view input) {
    std::uint32_t h = 2166136261u;
    for (const char c : input) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// The libFuzzer side: a finding ends the run with the input saved as a crash.
inline void Enforce(const std::string& finding) {
    if (finding.empty()) return;
    std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n", finding.c_str());
    std::abort();
}

} // namespace tw::fuzz
