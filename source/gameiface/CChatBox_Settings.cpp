/*
 * Keeps the channel filters of the chat tabs in a file for each account and nation. mFilters is
 * one flat array in which a tab owns kChatFiltersPerTab neighbouring slots, each holding a channel
 * code or 0 when free. ReadChatSettings fills it from the file or from defaults, TabHasChannel
 * searches a tab's slots, and SetTabChannel changes one and saves at once.
 */
#include "source/gameiface/CChatBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>

namespace
{
constexpr char16_t kSettingsFileName[] = u"chatsettings.dat";

// The kinds of the options tab, in the order TabHasChannel numbers them (SetTabChannel counts
// from 1); any other kind stands for Conflict.
int32_t KindCode(int kind)
{
    constexpr int32_t kCodes[] = {'1', 'T', 'G', 'W', 'C'};
    return kind >= 0 && kind < 5 ? kCodes[kind] : 'F';
}
} // namespace

std::u16string CChatBox::ChatSettingsPath() const
{
    if (gpCurrNationRef == nullptr || gUserInfo == nullptr)
        return {};
    const std::u16string_view account(gUserInfo->mAccountName);
    const std::u16string_view nation(gpCurrNationRef->mName);
    if (!IsSafeFolderName(account) || !IsSafeFolderName(nation))
    {
        if (!mUnsafeNameLogged)
            LogMessage("Chat settings: the account or nation name cannot name a folder; defaults are used, "
                       "nothing is saved\n");
        mUnsafeNameLogged = true;
        return {};
    }
    const std::u16string folder = MakeNationFolderPath(account, nation);
    if (folder.empty())
        return {};
    return folder + u"/" + kSettingsFileName;
}

void CChatBox::SetDefaultChatSettings()
{
    mFilters = ChatSettingsDefaults();
}

// Without a nation the filters stay as they are. With one but no usable path, defaults apply and
// nothing is written.
void CChatBox::ReadChatSettings()
{
    if (gpCurrNationRef == nullptr)
        return;
    const std::u16string path = ChatSettingsPath();
    if (path.empty())
    {
        SetDefaultChatSettings();
        return;
    }
    const void* data = nullptr;
    int32_t length = 0;
    {
        // A missing file is normal for a new nation and is not reported; the defaults are then
        // written, so the next read finds a file.
        WQuietMissingFiles quiet;
        if (WFile::LoadFile(path.c_str(), &data, &length) != 0 || data == nullptr)
        {
            SetDefaultChatSettings();
            WriteChatSettings();
            return;
        }
    }
    // A negative length would turn into a huge size in the cast, hence the floor of 0.
    mFilters = ChatSettingsParse(std::string_view(static_cast<const char*>(data), static_cast<size_t>(std::max(length, 0))));
    WFile::FreeFile(data);
}

void CChatBox::WriteChatSettings()
{
    const std::u16string path = ChatSettingsPath();
    if (path.empty())
        return;
    // Cuts the file name's 16 characters and the slash before it off the path.
    const std::u16string folder = path.substr(0, path.size() - std::char_traits<char16_t>::length(kSettingsFileName) - 1);
    WFile::CreateDirectoryTree(folder.c_str());
    const std::string text = ChatSettingsFormat(mFilters);
    if (WFile::SaveFileW(path.c_str(), text.data(), static_cast<int32_t>(text.size()), true) != 0)
        LogMessage("Chat settings could not be saved; the previous file is kept\n");
}

bool CChatBox::TabHasChannel(int tab, int kind) const
{
    if (tab < 0 || tab >= kChatTabCount)
        return false;
    const auto* entries = &mFilters[static_cast<size_t>(tab * kChatFiltersPerTab)];
    return std::find(entries, entries + kChatFiltersPerTab, KindCode(kind)) != entries + kChatFiltersPerTab;
}

// With no free slot, or when switching off a channel the tab does not hold, nothing changes and
// nothing is saved.
void CChatBox::SetTabChannel(int tab, int kind, bool on)
{
    if (tab < 0 || tab >= kChatTabCount)
        return;
    // Kinds count from 1 here and from 0 in TabHasChannel: kind 2 here and kind 1 there both mean
    // 'T'.
    const int32_t code = KindCode(kind - 1);
    auto* entries = &mFilters[static_cast<size_t>(tab * kChatFiltersPerTab)];
    for (int i = 0; i < kChatFiltersPerTab; ++i)
    {
        if (entries[i] == code)
        {
            if (!on)
                entries[i] = 0;
            WriteChatSettings();
            return;
        }
        if (on && entries[i] == 0)
        {
            entries[i] = code;
            WriteChatSettings();
            return;
        }
    }
}
