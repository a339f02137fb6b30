#pragma once

#include <filesystem>

namespace tw {

// Moving a damaged file of the data folder aside, to FILE.unreadable-<n> with the first free
// n from 1 to maxCopies, so that whatever it held is never overwritten by a fresh start.
struct KeptAside {
    enum class Outcome {
        Moved,        // it is at `aside` now
        RenameFailed, // the rename to `aside` failed with `error` (an errno value)
        NoFreeName,   // every name up to maxCopies is taken
    };
    Outcome outcome = Outcome::NoFreeName;
    std::filesystem::path aside;
    int error = 0;

    static KeptAside Move(const std::filesystem::path& path, int maxCopies);
};

} // namespace tw
