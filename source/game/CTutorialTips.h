#pragma once
// Tutorial tips: one-time help screens, each with an optional spoken voice, shown the first time
// the player reaches a situation. A tip has a short name; the names already seen are kept per
// user and nation in "tips.ini" in the folder per-user folder / user name / nation name. Tips
// can be switched off as a whole.
//
// tips.ini is narrow text. Written: "disabled\r\n\r\n" when tips are off, then every seen name
// and "\r\n", in ascending byte order. Read: words split at white space, each lower-cased;
// "disable" or "disabled" switches tips off, any other word is a seen name.
//
// A user or nation name that could leave the per-user folder ('/', '\', "..", NUL, a leading
// '.') names no file: tips for that nation are not remembered, and nothing is read or written.
//
// One global instance, gTutorialTips, for the whole run. Main thread only.

#include "source/game/CVoicePlayer.h"

#include <set>
#include <string>
#include <string_view>


// What showing a tip needs of the application; the application installs one once its screen
// manager exists. Without one no tip is shown.
class CTipScreenHost
{
public:
    virtual ~CTipScreenHost() = default;
    // Runs the tip's layout modally through the application's screen manager (a help screen)
    // and returns the screen's result.
    virtual int RunTipScreen(const std::string& layoutName) = 0;
    // Around the screen: while a game mode exists, its pause level is 1 and its world hidden;
    // afterwards the world is shown again and the pause level cleared.
    virtual void OnTipOpening() = 0;
    virtual void OnTipClosed() = 0;
};

class CTutorialTips
{
public:
    using SeenSet = std::set<std::string>;

    CTutorialTips() = default;
    CTutorialTips(const CTutorialTips&) = delete;
    CTutorialTips& operator=(const CTutorialTips&) = delete;
    // Leaves the voice alone: the audio system is gone by then. See ReleaseVoice.
    ~CTutorialTips() = default;

    void SetScreenHost(CTipScreenHost* host) { mHost = host; }

    // Stores both names and reads the enabled flag from their file. Called by the front end when
    // a nation is chosen or created. Unsafe names are logged once here.
    void SetUser(std::u16string_view userName, std::u16string_view nationName);

    // Does nothing and answers true while either name is empty. Otherwise: tips on, `seen`
    // (when given) emptied, then the file read into it; a "disable" word switches tips off (and
    // ends the reading when no set is given). False when the file cannot be read: tips stay on.
    bool Load(SeenSet* seen);
    // Only while both names are set: creates the folder with its parents and writes the file
    // (without a set, only the "disabled" lines when they apply).
    void Save(const SeenSet* seen) const;
    static bool IsSeen(std::string_view name, const SeenSet& seen);

    // While a tip shows, only stores the flag. Otherwise loads the file and, when it was read and
    // the flag differs, stores the flag and writes the file. Without a file nothing changes.
    void SetEnabled(bool on);
    bool IsEnabled() const { return mEnabled; }
    bool IsShowing() const { return mShowing; }

    // Shows the tip (name in any case, stored lower-case) when tips are on, it was not seen, and
    // for "post_battle" and "battle2" only once "battle" was seen. Plays "audio/voices/tip_%s.gom"
    // when it exists, runs "gui/HUD/scr_tip_%s.slb", then marks the tip seen and writes the file.
    // Returns the screen's result; 0 when nothing was shown (a tip already showing, a name
    // missing, no screen host).
    int ShowTip(std::string_view name);

    // Stops and frees the last tip's voice. The application calls it before the audio system
    // shuts down.
    void ReleaseVoice();

    // Whether the name can name a folder inside the per-user folder.
    static bool IsSafeFolderName(std::u16string_view name);

private:
    bool HasNames() const { return !mUserName.empty() && !mNationName.empty(); }
    // The nation's folder or its tips.ini; false when the names are unsafe or the path too long.
    bool MakeFolderPath(std::u16string& outPath) const;
    bool MakeFilePath(std::u16string& outPath) const;

    std::u16string mUserName;
    std::u16string mNationName;
    bool mNamesSafe = true;          // both names may be used in a path
    bool mEnabled = true;
    CVoicePlayer mVoice;             // freed by ReleaseVoice
    bool mShowing = false;           // a tip screen is open
    CTipScreenHost* mHost = nullptr; // not owned
};

extern CTutorialTips gTutorialTips;
