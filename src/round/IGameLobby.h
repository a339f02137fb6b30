#pragma once

namespace tw {

// What a round needs of the lobby that started it; both lobby controllers implement it, on the
// lobby's root object.
class IGameLobby {
public:
    virtual ~IGameLobby() = default;
    // Fades the lobby's contents back in after a round was left with its back button.
    virtual void FadeIn() = 0;
    // Shrinks the lobby back into its menu button, with the round and the summary inside it,
    // and brings the main menu back.
    virtual void CompactPanel() = 0;

    static void BindMethods();
};

} // namespace tw
