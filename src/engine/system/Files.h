#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

ssize_t PosixRead(int fd, void* data, size_t size);
int PosixFlock(int fd, int operation);

// The system calls behind whole-file writing and reading. Tests replace single entries to
// inject failures; everything else leaves the POSIX defaults alone. Not thread-safe: the game
// touches files on the main thread only.
struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    ssize_t (*read)(int fd, void* data, size_t size) = &PosixRead;
    int (*flock)(int fd, int operation) = &PosixFlock; // FolderLock's
};

// The calls in use, initially PosixFileOps().
FileOps& ActiveFileOps();
// The plain POSIX calls, for restoring ActiveFileOps() after a test.
FileOps PosixFileOps();

namespace files {

// A file (not a folder) exists at `path`; symbolic links are followed.
bool Exists(const std::filesystem::path& path);

// What reading a whole file found.
struct ReadResult {
    enum class Status {
        Read,     // `content` holds the whole file
        Missing,  // nothing at the path (ENOENT)
        TooLarge, // a regular file longer than the limit: read no further
        Failed,   // something is there but could not be read: `error` says why (permissions,
                  // an I/O error, a folder or another kind of file that is not a regular one)
    };
    Status status = Status::Missing;
    std::string content;
    std::string error;
};

// Reads a regular file whole, telling a missing file, one too long, and one that cannot be
// read apart. Never blocks on a FIFO. Never throws (out of memory is a failure).
ReadResult ReadWholeChecked(const std::filesystem::path& path, std::size_t maxBytes = 16u << 20);

// The whole content of a regular file, or nullopt when it is missing, is not a regular file,
// cannot be read, or is longer than maxBytes.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::size_t maxBytes = 16u << 20);

struct WriteResult {
    bool ok;
    std::string error; // empty when ok; otherwise names the path, the failed step and the cause
    int errorNumber = 0; // the errno of the failed step; 0 when ok or when there is none
};

// Replaces the file at `path` with `content` so that a crash or a failure at any point leaves
// either the old file or the new one, never a mixture: the content goes to a new temporary
// file of a name no one else uses (TemporaryPathFor(path) + "-" + six random letters and
// digits, created exclusively, so whatever already sits at a name is never written through
// nor in the way), is flushed to the disk, and is renamed over `path`; the folder is then
// flushed as well (best effort). On failure the temporary is removed and the old file is
// untouched. Never throws.
WriteResult WriteWholeAtomic(const std::filesystem::path& path, std::string_view content);

// Removes the temporaries that writes to `path` cut short (a crash, a power loss) left
// behind: files and links named as WriteWholeAtomic names them, and the fixed name
// TemporaryPathFor(path) of older versions. Nothing else is touched, folders included. Only
// safe while no other process writes `path` (the game holds its data folder's lock).
void RemoveStaleTemporary(const std::filesystem::path& path);

// The temporaries of `path` present now (as RemoveStaleTemporary would remove them).
std::vector<std::filesystem::path> StaleTemporaries(const std::filesystem::path& path);

// Where `path` leads when it is a symbolic link (through a chain of them, at most 40): the
// last path of the chain, which may not exist yet; `path` itself when it is no link. The
// folders on the way are left as they are.
std::filesystem::path FinalTarget(const std::filesystem::path& path);

// `path` with ".tmp" appended to its file name: the stem of the temporaries' names.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

// An advisory lock on a folder, held for the life of the object (or of the process: the
// kernel lets go when it ends, however it ends, so a crash never leaves a folder locked).
// The lock is flock() on the folder itself, so that every process takes the same lock
// whoever runs it and whatever becomes of the files inside. A lock file that earlier
// versions locked instead is locked as well when it is there and can be opened. On a file
// system that cannot lock a folder (NFS emulates flock with the server's record locks, which
// need a file open for writing), every copy locks that file instead, made when missing.
class FolderLock {
public:
    enum class Outcome {
        Held,        // this process holds the lock
        Busy,        // another process holds it
        Unavailable, // the file system cannot lock here; `error` says why
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder` without waiting, and that of its file `legacyLockName`.
    Outcome Acquire(const std::filesystem::path& folder, const std::string& legacyLockName, std::string& error);
    void Release();
    bool Held() const { return fd >= 0; }

private:
    Outcome AcquireFile(const std::filesystem::path& folder, const std::string& lockName,
                        const std::string& folderError, std::string& error);

    int fd = -1;       // the folder
    int legacyFd = -1; // the lock file: earlier versions', or where no folder can be locked
};

} // namespace files
} // namespace tw
