#pragma once

#include <string>
#include <vector>

namespace tw::web {

// The game's side of the page (web/page/boot.js): what it tells the page, and the one thing
// the page may ask of it. In the browser build only.

// The first frame is on the screen: the page takes its loading screen away.
void NotifyFirstFrame();
// The game ended itself (consent declined): the page shows its closing screen, in the game's
// language ("pl" or "en"), with a button that starts the game again.
void NotifyClosed(const std::string& languageCode);
// The game could not start or stopped on an error (told on standard error): the page shows
// that it could not start.
void NotifyFailed();
// The player data changed: the page writes the data folder back to IndexedDB now.
void PersistData();
// From now on, keeps each change of the page's visibility (visibilitychange: true when
// hidden) for TakeVisibilityChanges, which hands them over in order and forgets them.
void WatchVisibility();
std::vector<bool> TakeVisibilityChanges();
// Opens an https address in a new tab that cannot reach back into the game's page.
void OpenInNewTab(const std::string& url);
// Shares a link through the Web Share API where there is one, the clipboard otherwise; the
// page tells the game how it went (twinsayShared).
void ShareLink(const std::string& url);
// The page's address without its fragment: the base of the links it shares.
std::string PageAddress();
// The shared deck the page was opened with (its #deck= fragment), once; empty when none.
std::string TakeSharedDeckFragment();
// Takes the #deck= fragment out of the address bar (history.replaceState), so that a reload
// does not offer the deck again.
void ForgetSharedDeckFragment();
// Whether the browser can vibrate the device (navigator.vibrate), and one pulse.
bool CanVibrate();
void Vibrate(int milliseconds);
// From now on the developer log goes to the page's console (Module.printErr) a line at a time,
// as the same text standard error would give it ("[info] ..."), without standard error's
// byte-by-byte way through Emscripten's terminal device.
void SendLogToConsole();
// Gives the page window.twinsay.dump(), which returns the scene as the desktop's `dump`
// writes it (parsed), from `dump`. Tests find where to tap with it. With `shown`, also
// window.twinsay.shown(): what a player sees only, for the page's mirror of the screen.
void ExposeDump(std::string (*dump)(), std::string (*shown)() = nullptr);
// Gives the page window.twinsay.showTextFieldDemo(), which calls `show`: the browser tests
// type into a text field with it before any screen of the game has one.
void ExposeTextFieldDemo(void (*show)());

} // namespace tw::web
