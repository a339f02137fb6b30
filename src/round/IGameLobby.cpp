#include "round/IGameLobby.h"

#include "engine/templates/ClassBuilder.h"

namespace tw {

// Registered as an interface, so that bindings in the lobby templates can name its handlers
// whichever lobby implements it.
void IGameLobby::BindMethods() {
    Registry::Class<IGameLobby>("IGameLobby")
        .Handler("FadeIn", &IGameLobby::FadeIn)
        .Handler("CompactPanel", &IGameLobby::CompactPanel);
}

} // namespace tw
