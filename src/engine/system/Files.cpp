#include "engine/system/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <system_error>

namespace tw {

ssize_t PosixRead(int fd, void* data, size_t size) {
    return ::read(fd, data, size);
}

int PosixFlock(int fd, int operation) {
    return ::flock(fd, operation);
}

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

files::WriteResult Failure(const std::string& path, const std::string& step, const std::string& cause, int err) {
    return {false, "Cannot write " + path + ": " + step + " failed: " + cause, err};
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

constexpr std::size_t SUFFIX_LENGTH = 6;
constexpr char SUFFIX_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SUFFIX_LETTER_COUNT = sizeof SUFFIX_LETTERS - 1;

// Six random letters and digits for a temporary's name. The kernel's generator, or when it
// cannot answer, a mix of the process, a counter and the clock; never the game's own random
// generator, whose sequence a seed fixes.
std::string RandomSuffix() {
    unsigned char bytes[SUFFIX_LENGTH];
    if (::getentropy(bytes, sizeof bytes) != 0) { // glibc and the browser's libc both have it
        static std::uint64_t counter = 0;
        std::uint64_t x = (++counter * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned char& b : bytes) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ull;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string suffix(SUFFIX_LENGTH, 'A');
    for (std::size_t i = 0; i < SUFFIX_LENGTH; ++i)
        suffix[i] = SUFFIX_LETTERS[bytes[i] % SUFFIX_LETTER_COUNT];
    return suffix;
}

// A file name WriteWholeAtomic gives the temporaries of a file whose temporary stem is `stem`
// (or the fixed name older versions used).
bool IsTemporaryName(const std::string& name, const std::string& stem) {
    if (name == stem) return true;
    if (name.size() != stem.size() + 1 + SUFFIX_LENGTH || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '-')
        return false;
    for (std::size_t i = stem.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// How many names are tried before creating a temporary gives up: only names taken by
// something else (a leftover folder, say) make a try fail, and 62^6 names make a second try
// already rare.
constexpr int MAX_NAME_TRIES = 100;

files::WriteResult WriteAtomic(const FileOps& ops, const std::filesystem::path& path, std::string_view content,
                               std::string& created) {
    const std::string name = path.string();
    const std::string stem = files::TemporaryPathFor(path).string();

    // A new name, created exclusively and without following a link: whatever already sits at
    // a name (a symbolic link, a folder, another process's temporary) is never written
    // through, replaced nor removed; another name is tried instead.
    std::string temporary;
    int fd = -1;
    for (int attempt = 1;; ++attempt) {
        temporary = stem + "-" + RandomSuffix();
        fd = OpenRetrying(ops, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) break;
        const int err = errno;
        if (err != EEXIST || attempt >= MAX_NAME_TRIES) return Failure(name, "creating " + temporary, Describe(err), err);
    }
    created = temporary;

    constexpr int NO_PROGRESS = -1;
    // Cleans up first and builds the message after, so that even running out of memory while
    // building it leaves no open descriptor and no temporary behind.
    auto abandon = [&](const char* step, const char* what, int err, bool closeFile) {
        if (closeFile) (void)ops.close(fd);
        if (ops.unlink(temporary.c_str()) == 0) created.clear();
        return Failure(name, std::string(step) + " " + temporary + what,
                       err != NO_PROGRESS ? Describe(err) : std::string("no bytes written"),
                       err != NO_PROGRESS ? err : 0);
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
    if (ops.rename(temporary.c_str(), name.c_str()) != 0) return abandon("renaming", " over it", errno, false);
    created.clear();
    SyncFolder(ops, path);
    return {true, {}};
}

} // namespace

FileOps PosixFileOps() {
    return {&PosixOpen, &PosixWrite, &PosixFsync, &PosixClose, &PosixRename, &PosixUnlink, &PosixRead};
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

ReadResult ReadWholeChecked(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result;
    const FileOps& ops = ActiveFileOps();
    // Non-blocking so that a FIFO planted at the path cannot hang the open; regular files
    // ignore the flag.
    const int fd = OpenRetrying(ops, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        const int err = errno;
        result.status = err == ENOENT ? ReadResult::Status::Missing : ReadResult::Status::Failed;
        if (err != ENOENT) {
            try {
                result.error = Describe(err);
            } catch (...) {
            }
        }
        return result;
    }

    try {
        result.status = ReadResult::Status::Failed;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            result.error = Describe(errno);
        } else if (S_ISDIR(info.st_mode)) {
            result.error = Describe(EISDIR);
        } else if (!S_ISREG(info.st_mode)) {
            result.error = "not a regular file";
        } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
            result.status = ReadResult::Status::TooLarge;
        } else {
            std::string content;
            // The size is only a hint (the file may change); read until the end, and stop one
            // byte past the limit.
            content.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
            std::size_t done = 0;
            int failure = 0;
            while (true) {
                if (done == content.size()) {
                    if (content.size() > maxBytes) break;
                    content.resize(std::min<std::size_t>(content.size() * 2, maxBytes + 1));
                }
                const ssize_t n = ops.read(fd, content.data() + done, content.size() - done);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    failure = errno;
                    break;
                }
                if (n == 0) break;
                done += static_cast<std::size_t>(n);
            }
            if (failure != 0) {
                result.error = Describe(failure);
            } else if (done > maxBytes) {
                result.status = ReadResult::Status::TooLarge;
            } else {
                content.resize(done);
                result.content = std::move(content);
                result.status = ReadResult::Status::Read;
            }
        }
    } catch (...) {
        result.status = ReadResult::Status::Failed;
        result.content.clear();
        result.error.clear(); // out of memory: no room for a message either
    }
    (void)ops.close(fd);
    return result;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result = ReadWholeChecked(path, maxBytes);
    if (result.status != ReadResult::Status::Read) return std::nullopt;
    return std::move(result.content);
}

WriteResult WriteWholeAtomic(const std::filesystem::path& path, std::string_view content) {
    const FileOps ops = ActiveFileOps();
    std::string created; // the temporary while it exists
    try {
        return WriteAtomic(ops, path, content, created);
    } catch (...) {
        // Only building the paths and messages can throw (out of memory). The old file is
        // untouched either way.
        if (!created.empty()) (void)ops.unlink(created.c_str());
        return {false, "out of memory"};
    }
}

std::vector<std::filesystem::path> StaleTemporaries(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> found;
    try {
        const std::string stem = TemporaryPathFor(path).filename().string();
        std::filesystem::path folder = path.parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!IsTemporaryName(it->path().filename().string(), stem)) continue;
            std::error_code statusError;
            const auto type = it->symlink_status(statusError).type();
            if (!statusError && type != std::filesystem::file_type::directory) found.push_back(it->path());
        }
    } catch (...) {
    }
    return found;
}

void RemoveStaleTemporary(const std::filesystem::path& path) {
    for (const std::filesystem::path& temporary : StaleTemporaries(path))
        (void)ActiveFileOps().unlink(temporary.c_str());
}

std::filesystem::path FinalTarget(const std::filesystem::path& path) {
    constexpr int MAX_HOPS = 40; // as the kernel's own limit
    std::filesystem::path at = path;
    try {
        for (int hop = 0; hop < MAX_HOPS; ++hop) {
            std::error_code ec;
            if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) || ec) return at;
            const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
            if (ec) return at;
            at = target.is_absolute() ? target : (at.parent_path() / target).lexically_normal();
        }
    } catch (...) {
    }
    return at;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

FolderLock::~FolderLock() {
    Release();
}

void FolderLock::Release() {
    // Closing the last descriptor lets go of a lock.
    if (fd >= 0) (void)::close(fd);
    if (legacyFd >= 0) (void)::close(legacyFd);
    fd = legacyFd = -1;
}

namespace {

// Takes an exclusive lock on `f` without waiting: 0, or the errno of the failure.
int LockNow(int f) {
    while (ActiveFileOps().flock(f, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

} // namespace

FolderLock::Outcome FolderLock::Acquire(const std::filesystem::path& folder, const std::string& legacyLockName,
                                        std::string& error) {
    Release();
    // The folder itself: every copy can open it the same way whoever runs it, and no rename,
    // unlink or change of mode of a file inside it can drop or split the lock. Close-on-exec:
    // a program the game starts (the browser) must not inherit it and keep it after the game
    // has gone.
    int f;
    do {
        f = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    } while (f < 0 && errno == EINTR);
    if (f < 0) {
        error = "cannot open " + folder.string() + ": " + Describe(errno);
        return Outcome::Unavailable;
    }
    if (const int err = LockNow(f); err != 0) {
        (void)::close(f);
        if (err == EWOULDBLOCK) return Outcome::Busy;
        return AcquireFile(folder, legacyLockName, Describe(err), error);
    }
    fd = f;

    // Earlier versions locked a file in the folder instead: when one is there and this user
    // can open it, it is held too, so that a copy of such a version is kept out as well. It is
    // never created, written or followed through a link.
    const std::filesystem::path legacy = folder / legacyLockName;
    do {
        f = ::open(legacy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return Outcome::Held;
    struct stat info {};
    if (::fstat(f, &info) != 0 || !S_ISREG(info.st_mode)) {
        (void)::close(f);
        return Outcome::Held;
    }
    const int err = LockNow(f);
    if (err == EWOULDBLOCK) {
        (void)::close(f);
        Release();
        return Outcome::Busy;
    }
    if (err != 0) {
        (void)::close(f); // the folder's lock is the one that counts
        return Outcome::Held;
    }
    legacyFd = f;
    return Outcome::Held;
}

FolderLock::Outcome FolderLock::AcquireFile(const std::filesystem::path& folder, const std::string& lockName,
                                            const std::string& folderError, std::string& error) {
    // The file system locks no folder: every copy on it comes here and locks the file.
    const std::filesystem::path file = folder / lockName;
    int f;
    do {
        f = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    } while (f < 0 && errno == EINTR);
    struct stat info {};
    if (f >= 0 && (::fstat(f, &info) != 0 || !S_ISREG(info.st_mode))) {
        (void)::close(f);
        f = -1;
        errno = EINVAL;
    }
    if (f < 0) {
        error = "cannot lock the folder " + folder.string() + " (" + folderError + ") nor open " + file.string() +
                ": " + Describe(errno);
        return Outcome::Unavailable;
    }
    if (const int err = LockNow(f); err != 0) {
        (void)::close(f);
        if (err == EWOULDBLOCK) return Outcome::Busy;
        error = "cannot lock the folder " + folder.string() + " (" + folderError + ") nor " + file.string() + ": " +
                Describe(err);
        return Outcome::Unavailable;
    }
    legacyFd = f;
    return Outcome::Held;
}

} // namespace files
} // namespace tw
