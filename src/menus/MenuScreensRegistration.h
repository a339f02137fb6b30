#pragma once

namespace tw {

// Registers the menu screens' component classes (expanding panel, main menu, lobbies,
// how-to-play, options) with the Registry. Call it after RegisterMenusComponents and
// RegisterRoundComponents, whose classes their templates use; calling it again is harmless.
void RegisterMenuScreensComponents();

} // namespace tw
