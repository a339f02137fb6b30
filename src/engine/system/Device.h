#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// The device the game runs on: language, region, identity, storage, the browser, quitting,
// and notifications of going to the background and coming back. The desktop backend, the
// headless backend and tests each provide one.
class Device {
public:
    virtual ~Device() = default;

    // The system language as an English name ("English", "Polish", "German"), "" if unknown.
    virtual std::string SystemLanguage() const = 0;
    // The language was given for this run (--language, the page's ?language=): it then wins
    // over the language the player chose in the options, for this run.
    virtual bool LanguageGivenForRun() const { return false; }
    // The two-letter country of the preferred locale, exactly as the system gives it; none if
    // the locale names no country.
    virtual std::optional<std::string> Region() const = 0;
    // The application identifier (the package name a store would know the game by).
    virtual std::string ApplicationId() const = 0;
    // The folder where the game may keep files across runs. Exists once asked for.
    virtual std::string PersistentDataPath() const = 0;
    // Opens a web address in the browser; false if it could not be handed over.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Hands a link to whatever the platform shares with (a phone's share sheet, else the
    // clipboard); false if it could not. The desktop copies it to the clipboard.
    virtual bool ShareLink(const std::string& url) {
        (void)url;
        return false;
    }
    // The shared deck the game was opened with (a browser's #deck= fragment), handed over
    // once; empty when there is none. ForgetSharedDeck takes it out of the address.
    virtual std::string TakeSharedDeck() { return {}; }
    virtual void ForgetSharedDeck() {}
    // The address links to the game start from (the page's own in the browser).
    virtual std::string ShareBaseUrl() const { return shareBaseUrl; }
    std::string shareBaseUrl = "https://twinsay.example.com/";
    // Ends the application at the end of the current frame.
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;

    // Called with true when the application goes to the background, false when it returns.
    using PauseListener = std::function<void(bool paused)>;
    int AddPauseListener(PauseListener listener);
    void RemovePauseListener(int id);
    void NotifyPause(bool paused);

    static Device* Current();
    static void SetCurrent(Device* device);

private:
    std::vector<std::pair<int, PauseListener>> pauseListeners;
    int nextListenerId = 1;
};

// A device with fixed answers, for tests and scripted runs; records what it was asked to do.
class FakeDevice : public Device {
public:
    std::string language = "English";
    bool languageGivenForRun = false;
    std::optional<std::string> region;
    std::string applicationId = "com.twinsay.game";
    std::string dataPath;
    std::vector<std::string> openedUrls;
    std::vector<std::string> sharedLinks;
    std::string sharedDeck; // handed over once
    bool sharedDeckForgotten = false;
    bool quitRequested = false;

    std::string SystemLanguage() const override { return language; }
    bool LanguageGivenForRun() const override { return languageGivenForRun; }
    std::optional<std::string> Region() const override { return region; }
    std::string ApplicationId() const override { return applicationId; }
    std::string PersistentDataPath() const override { return dataPath; }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }
    std::string TakeSharedDeck() override { return std::exchange(sharedDeck, {}); }
    void ForgetSharedDeck() override { sharedDeckForgotten = true; }
    bool ShareLink(const std::string& url) override {
        sharedLinks.push_back(url);
        return true;
    }
    void Quit() override { quitRequested = true; }
    bool QuitRequested() const override { return quitRequested; }
};

} // namespace tw
