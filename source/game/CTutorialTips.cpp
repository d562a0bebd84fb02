/*
 * Decides whether a help screen is due, runs it and records that it was seen. The state lives in a
 * small text file per user and nation, which ShowTip and SetEnabled read afresh before acting and
 * rewrite as a whole. SetUser must come first, since without both names nothing is shown or
 * stored. ShowTip also needs a screen host, through which it blocks until the screen closes.
 */
#include "source/game/CTutorialTips.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WStringUtils.h"
#include "platform/win32/Win32Text.h"
#include "source/game/PerUserFolder.h"

#include <cctype>

CTutorialTips gTutorialTips;

namespace
{
constexpr uint16_t kVoiceGroup = 2;
constexpr uint16_t kVoiceVolume = 100;

// Compares plain characters, so the locale has no influence and bytes above 127 count as parts of
// a word.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

bool CTutorialTips::IsSafeFolderName(std::u16string_view name)
{
    if (name.empty() || name.front() == u'.')
        return false;
    // The length is given because the set contains a NUL, which would otherwise end the literal
    // early.
    if (name.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos)
        return false;
    return name.find(u"..") == std::u16string_view::npos;
}

void CTutorialTips::SetUser(std::u16string_view userName, std::u16string_view nationName)
{
    mUserName = userName;
    mNationName = nationName;
    // An empty name is not a bad name: it means no nation is chosen yet, and HasNames covers that
    // case.
    mNamesSafe = (mUserName.empty() || IsSafeFolderName(mUserName)) &&
                 (mNationName.empty() || IsSafeFolderName(mNationName));
    if (!mNamesSafe)
        LogMessage("Tutorial tips: the user or nation name cannot name a folder; tips are not remembered\n");
    Load(nullptr);
}

bool CTutorialTips::MakeFolderPath(std::u16string& outPath) const
{
    outPath.clear();
    if (!mNamesSafe || !HasNames())
        return false;
    return MakePerUserPath(mUserName + u'/' + mNationName, outPath);
}

bool CTutorialTips::MakeFilePath(std::u16string& outPath) const
{
    outPath.clear();
    if (!mNamesSafe || !HasNames())
        return false;
    return MakePerUserPath(mUserName + u'/' + mNationName + u"/tips.ini", outPath);
}

bool CTutorialTips::Load(SeenSet* seen)
{
    if (!HasNames())
        return true;
    // Set before anything can fail, so a missing or unreadable file leaves tips on.
    mEnabled = true;
    if (seen)
        seen->clear();

    std::u16string path;
    if (!MakeFilePath(path))
        return false;
    // A nation that has seen no tip may have no file yet, so the failed read must not raise an
    // assertion. The earlier setting is restored straight after.
    const bool previousAutoAssert = WFile::SetAutoAssert(false);
    const void* buffer = nullptr;
    int32_t length = 0;
    const bool read = WFile::LoadFile(path.c_str(), &buffer, &length) == 0;
    WFile::SetAutoAssert(previousAutoAssert);
    if (!read)
        return false;

    const std::string_view text(static_cast<const char*>(buffer), static_cast<size_t>(length));
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && IsWhiteSpace(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !IsWhiteSpace(text[at]))
            ++at;
        // White space at the end of the text leads here with an empty word.
        if (at == start)
            break;
        std::string word(text.substr(start, at - start));
        MakeLower(word);
        if (word == "disable" || word == "disabled")
        {
            mEnabled = false;
            // Without a set the flag is all that is wanted. With one, reading goes on: "disabled",
            // "battle" gives tips off and one seen name.
            if (!seen)
                break;
        }
        else if (seen)
        {
            seen->insert(std::move(word));
        }
    }
    WFile::FreeFile(buffer);
    return true;
}

void CTutorialTips::Save(const SeenSet* seen) const
{
    std::u16string folder;
    std::u16string path;
    if (!MakeFolderPath(folder) || !MakeFilePath(path))
        return;
    WFile::CreateDirectoryTree(folder.c_str());

    std::string text = mEnabled ? "" : "disabled\r\n\r\n";
    // The file is replaced, not extended, so a caller that passes no set drops the recorded names.
    if (seen)
    {
        for (const std::string& name : *seen)
        {
            text += name;
            text += "\r\n";
        }
    }
    if (WFile::SaveFileW(path.c_str(), text.data(), static_cast<int32_t>(text.size()), true) != 0)
        LogMessage("Tutorial tips: could not write %s\n", win32::Utf16ToUtf8(path).c_str());
}

bool CTutorialTips::IsSeen(std::string_view name, const SeenSet& seen)
{
    return seen.find(std::string(name)) != seen.end();
}

void CTutorialTips::SetEnabled(bool on)
{
    // ShowTip writes the file once its screen closes, and that write includes a flag changed in
    // the meantime.
    if (mShowing)
    {
        mEnabled = on;
        return;
    }
    SeenSet seen;
    // Load sets mEnabled from the file, so the comparison is with the stored state. The names it
    // read are handed back to Save to survive the rewrite.
    if (Load(&seen) && mEnabled != on)
    {
        mEnabled = on;
        Save(&seen);
    }
}

void CTutorialTips::ReleaseVoice()
{
    mVoice.Stop();
}

int CTutorialTips::ShowTip(std::string_view name)
{
    if (mShowing || !HasNames())
        return 0;
    if (!mHost)
    {
        LogMessage("Tutorial tips: no screen to show a tip on\n");
        return 0;
    }
    std::string tip(name);
    MakeLower(tip);
    SeenSet seen;
    // The result is ignored on purpose: an unreadable file gives an empty set with tips on, so the
    // tip can show and Save can then create the file.
    Load(&seen);
    if (!mEnabled || IsSeen(tip, seen))
        return 0;
    if ((tip == "post_battle" || tip == "battle2") && !IsSeen("battle", seen))
        return 0;

    // Started before the screen because RunTipScreen returns only after the player has closed it.
    mVoice.Play("audio/voices/tip_" + tip + ".gom", kVoiceGroup, kVoiceVolume);

    mHost->OnTipOpening();
    LogMessage("Opening tutorial popup: %s\n", tip.c_str());
    // While this is set, a nested ShowTip returns 0 and SetEnabled leaves the file alone.
    mShowing = true;
    const int result = mHost->RunTipScreen("gui/HUD/scr_tip_" + tip + ".slb");
    mShowing = false;
    mHost->OnTipClosed();

    seen.insert(tip);
    Save(&seen);
    return result;
}
