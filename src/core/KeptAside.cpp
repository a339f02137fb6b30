/*
 * Renames a file to the first free numbered name beside it and reports the outcome, leaving all
 * logging to the caller.
 */
#include "core/KeptAside.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "engine/system/Files.h"

namespace tw {

KeptAside KeptAside::Move(const std::filesystem::path& path, int maxCopies) {
    KeptAside result;
    for (int n = 1; n <= maxCopies; ++n) {
        std::filesystem::path aside = path;
        aside += ".unreadable-" + std::to_string(n);
        std::error_code ec;
        // The link itself is examined, so a dangling one counts as taken; rename would silently
        // replace it.
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found)
            continue;
        result.aside = aside;
        if (ActiveFileOps().rename(path.c_str(), aside.c_str()) == 0) {
            result.outcome = Outcome::Moved;
        } else {
            result.outcome = Outcome::RenameFailed;
            result.error = errno;
        }
        return result;
    }
    return result;
}

} // namespace tw
