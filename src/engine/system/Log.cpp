#include "engine/system/Log.h"

namespace tw {

namespace {
StreamLogSink& StderrSink() {
    static StreamLogSink sink(stderr);
    return sink;
}
LogSink* currentSink = nullptr;
std::FILE* logFile = nullptr;
} // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view line) {
    (currentSink ? *currentSink : static_cast<LogSink&>(StderrSink())).Write(level, line);
    if (logFile) {
        std::fprintf(logFile, "[%s] %.*s\n", ToString(level).data(), static_cast<int>(line.size()),
                     line.data());
        std::fflush(logFile);
    }
}

LogSink* Log::SetSink(LogSink* sink) {
    LogSink* old = currentSink;
    currentSink = sink;
    return old;
}

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    logFile = std::fopen(path.c_str(), "a");
    return logFile != nullptr;
}

void Log::CloseFile() {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

void StreamLogSink::Write(LogLevel level, std::string_view line) {
    std::fprintf(stream, "[%s] %.*s\n", ToString(level).data(), static_cast<int>(line.size()), line.data());
}

CapturingLogSink::CapturingLogSink() {
    previous = Log::SetSink(this);
}
CapturingLogSink::~CapturingLogSink() {
    Log::SetSink(previous);
}

void CapturingLogSink::Write(LogLevel level, std::string_view line) {
    lines.emplace_back(level, std::string(line));
}

int CapturingLogSink::Count(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines)
        n += l.second == line;
    return n;
}

int CapturingLogSink::Count(LogLevel level, std::string_view line) const {
    int n = 0;
    for (const auto& l : lines)
        n += l.first == level && l.second == line;
    return n;
}

bool CapturingLogSink::Contains(std::string_view fragment) const {
    for (const auto& l : lines)
        if (l.second.find(fragment) != std::string::npos) return true;
    return false;
}

int CapturingLogSink::CountLevel(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines)
        n += l.first == level;
    return n;
}

std::string CapturingLogSink::Dump() const {
    std::string out;
    for (const auto& l : lines) {
        out += '[';
        out += ToString(l.first);
        out += "] ";
        out += l.second;
        out += '\n';
    }
    return out;
}

} // namespace tw
