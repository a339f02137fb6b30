#include "engine/system/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

namespace tw {

namespace {

// open is variadic in C; FileOps needs a fixed signature.
int PosixOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t PosixWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}
int PosixFsync(int fd) {
    return ::fsync(fd);
}
int PosixClose(int fd) {
    return ::close(fd);
}
int PosixRename(const char* from, const char* to) {
    return ::rename(from, to);
}
int PosixUnlink(const char* path) {
    return ::unlink(path);
}

int OpenRetrying(const FileOps& ops, const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ops.open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FsyncRetrying(const FileOps& ops, int fd) {
    int rc;
    do {
        rc = ops.fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

std::string Describe(int err) {
    return std::generic_category().message(err) + " (errno " + std::to_string(err) + ")";
}

files::WriteResult Failure(const std::string& path, const std::string& step, const std::string& cause) {
    return {false, "Cannot write " + path + ": " + step + " failed: " + cause};
}

// Flushes the folder entry of the rename. Best effort: some file systems refuse to fsync a
// folder, and the data itself is already safe.
void SyncFolder(const FileOps& ops, const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = OpenRetrying(ops, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    (void)FsyncRetrying(ops, fd);
    (void)ops.close(fd);
}

files::WriteResult WriteAtomic(const FileOps& ops, const std::filesystem::path& path,
                               std::string_view content) {
    const std::string name = path.string();
    const std::string temporary = files::TemporaryPathFor(path).string();

    // A temporary left by an earlier crash is removed first, so that whatever sits at that name
    // (a symbolic link included) is never written through.
    (void)ops.unlink(temporary.c_str());
    const int fd =
        OpenRetrying(ops, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int err = errno;
        (void)ops.unlink(temporary.c_str());
        return Failure(name, "creating " + temporary, Describe(err));
    }

    constexpr int NO_PROGRESS = -1;
    // Cleans up first and builds the message after, so that even running out of memory while
    // building it leaves no open descriptor and no temporary behind.
    auto abandon = [&](const char* step, const char* what, int err, bool closeFile) {
        if (closeFile) (void)ops.close(fd);
        (void)ops.unlink(temporary.c_str());
        return Failure(name, std::string(step) + " " + temporary + what,
                       err != NO_PROGRESS ? Describe(err) : std::string("no bytes written"));
    };

    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t chunk = std::min<std::size_t>(content.size() - done, SSIZE_MAX);
        const ssize_t written = ops.write(fd, content.data() + done, chunk);
        if (written < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            return abandon("writing", "", err, true);
        }
        // A write that makes no progress would loop for ever.
        if (written == 0 || static_cast<std::size_t>(written) > chunk)
            return abandon("writing", "", NO_PROGRESS, true);
        done += static_cast<std::size_t>(written);
    }

    if (FsyncRetrying(ops, fd) != 0) return abandon("flushing", "", errno, true);
    // On Linux the descriptor is gone after close even when it fails; EINTR there loses
    // nothing, since the data was flushed above.
    if (ops.close(fd) != 0 && errno != EINTR) return abandon("closing", "", errno, false);
    if (ops.rename(temporary.c_str(), name.c_str()) != 0)
        return abandon("renaming", " over it", errno, false);
    SyncFolder(ops, path);
    return {true, {}};
}

} // namespace

FileOps PosixFileOps() {
    return {&PosixOpen, &PosixWrite, &PosixFsync, &PosixClose, &PosixRename, &PosixUnlink};
}

FileOps& ActiveFileOps() {
    static FileOps ops = PosixFileOps();
    return ops;
}

namespace files {

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::size_t maxBytes) {
    const FileOps& ops = ActiveFileOps();
    // Non-blocking so that a FIFO planted at the path cannot hang the open; regular files
    // ignore the flag.
    const int fd = OpenRetrying(ops, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;

    std::optional<std::string> result;
    try {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uintmax_t>(info.st_size) <= maxBytes) {
            std::string content;
            // The size is only a hint (the file may change); read until the end, and stop one
            // byte past the limit.
            content.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
            std::size_t done = 0;
            bool failed = false;
            while (true) {
                if (done == content.size()) {
                    if (content.size() > maxBytes) break;
                    content.resize(std::min<std::size_t>(content.size() * 2, maxBytes + 1));
                }
                const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    failed = true;
                    break;
                }
                if (n == 0) break;
                done += static_cast<std::size_t>(n);
            }
            if (!failed && done <= maxBytes) {
                content.resize(done);
                result = std::move(content);
            }
        }
    } catch (...) {
        result.reset(); // out of memory
    }
    (void)ops.close(fd);
    return result;
}

WriteResult WriteWholeAtomic(const std::filesystem::path& path, std::string_view content) {
    const FileOps ops = ActiveFileOps();
    try {
        return WriteAtomic(ops, path, content);
    } catch (...) {
        // Only building the paths and messages can throw (out of memory). Cleaning up here may
        // itself fail for the same reason; the old file is untouched either way.
        try {
            RemoveStaleTemporary(path);
        } catch (...) {
        }
        return {false, "out of memory"};
    }
}

void RemoveStaleTemporary(const std::filesystem::path& path) {
    try {
        (void)ActiveFileOps().unlink(TemporaryPathFor(path).c_str());
    } catch (...) {
    }
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

} // namespace files
} // namespace tw
