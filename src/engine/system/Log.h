#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

// Where developer log lines go. Nothing written here is shown to the player.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// The process-wide developer log: information, warning and error lines.
class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Replaces the sink; null restores standard error. Returns the previous sink.
    static LogSink* SetSink(LogSink* sink);
    // Sends every line to a file as well as to the current sink (appended; created when
    // missing); false with the reason when it cannot be opened. The open never waits (a FIFO
    // without a reader fails). The first line that cannot be written is reported once on
    // standard error, and the file is closed.
    static bool OpenFile(const std::string& path, std::string& error);
    static void CloseFile();
};

// Writes "[level] line" to a stdio stream.
class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::FILE* stream) : stream(stream) {}
    void Write(LogLevel level, std::string_view line) override;

private:
    std::FILE* stream;
};

// Keeps every line for tests to inspect; installs itself for its lifetime.
class CapturingLogSink : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    void Write(LogLevel level, std::string_view line) override;

    const std::vector<std::pair<LogLevel, std::string>>& Lines() const { return lines; }
    // Number of lines exactly equal to `line` (at any level when level is omitted).
    int Count(std::string_view line) const;
    int Count(LogLevel level, std::string_view line) const;
    bool Contains(std::string_view fragment) const;
    int CountLevel(LogLevel level) const;
    void Clear() { lines.clear(); }
    std::string Dump() const;

private:
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogSink* previous = nullptr;
};

} // namespace tw
