#include "engine/system/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tw {

namespace {
StreamLogSink& StderrSink() {
    static StreamLogSink sink(stderr);
    return sink;
}
LogSink* currentSink = nullptr;
int logFile = -1;
std::string logFileName;

// Writes the whole line to the log file. The first failure (a full disk, /dev/full, a pipe
// whose reader has gone) is told once on standard error, and the file gets no more lines.
void WriteToFile(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(logFile, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            std::fprintf(stderr, "twinsay: --log: cannot write %s: %s; the log file gets no more lines\n",
                         logFileName.c_str(), std::generic_category().message(err).c_str());
            Log::CloseFile();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}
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
    if (logFile >= 0) {
        try {
            std::string text;
            text.reserve(line.size() + 12);
            text += '[';
            text += ToString(level);
            text += "] ";
            text += line;
            text += '\n';
            WriteToFile(text);
        } catch (...) {
            // out of memory: the line is lost from the file, not from the sink
        }
    }
}

LogSink* Log::SetSink(LogSink* sink) {
    LogSink* old = currentSink;
    currentSink = sink;
    return old;
}

bool Log::OpenFile(const std::string& path, std::string& error) {
    CloseFile();
    // Without blocking: a FIFO nobody reads fails at once (ENXIO) instead of hanging the start.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        error = std::generic_category().message(err);
        if (err == ENXIO) error += " (a pipe that nobody reads)";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = std::generic_category().message(EISDIR);
        return false;
    }
    // Once open, lines are written as to standard error: a reader that is slow holds the game
    // back rather than losing lines.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    logFile = fd;
    logFileName = path;
    return true;
}

void Log::CloseFile() {
    if (logFile >= 0) ::close(logFile);
    logFile = -1;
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
