#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The system calls behind whole-file writing (and the open/close of reading). Tests replace
// single entries to inject failures; everything else leaves the POSIX defaults alone. Not
// thread-safe: the game touches files on the main thread only.
struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The calls in use, initially PosixFileOps().
FileOps& ActiveFileOps();
// The plain POSIX calls, for restoring ActiveFileOps() after a test.
FileOps PosixFileOps();

namespace files {

// A file (not a folder) exists at `path`; symbolic links are followed.
bool Exists(const std::filesystem::path& path);

// The whole content of a regular file, or nullopt when it is missing, is not a regular file,
// cannot be read, or is longer than maxBytes.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::size_t maxBytes = 16u << 20);

struct WriteResult {
    bool ok;
    std::string error; // empty when ok; otherwise names the path, the failed step and the cause
};

// Replaces the file at `path` with `content` so that a crash or a failure at any point leaves
// either the old file or the new one, never a mixture: the content goes to
// TemporaryPathFor(path) in the same folder, is flushed to the disk, and is renamed over
// `path`; the folder is then flushed as well (best effort). On failure the temporary is removed
// and the old file is untouched. Never throws.
WriteResult WriteWholeAtomic(const std::filesystem::path& path, std::string_view content);

// Removes a temporary left behind by a write that was cut short (a crash, a power loss).
void RemoveStaleTemporary(const std::filesystem::path& path);

// `path` with ".tmp" appended to its file name.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

} // namespace files
} // namespace tw
