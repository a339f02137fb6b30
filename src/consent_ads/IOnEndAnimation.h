#pragma once

namespace tw {

// A panel whose closing clip tells it, at the clip's end, that it has finished closing.
class IOnEndAnimation {
public:
    virtual ~IOnEndAnimation() = default;

    // The panel's closing clip has ended.
    virtual void OnEndAnimation() = 0;
};

} // namespace tw
