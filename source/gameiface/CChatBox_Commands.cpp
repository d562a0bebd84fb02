/*
 * Turns typed input into chat actions and filed lines into display text. OnChatTyped works while
 * the player types, rewriting a reply word or picking a channel once the first word ends;
 * ParseCommand later splits a whole line starting with a slash and ExecuteCommand runs it. A false
 * result from these two leaves the line to be treated as ordinary text. Words are matched against
 * mCommandWords, which FillMaps loads from the text database, so until it has run no command is
 * recognised. FormatLine builds a line from its channel code, sender and text, with colours and
 * labels from one table.
 */
#include "source/gameiface/CChatBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CParamValue.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <algorithm>
#include <cstdarg>

// The length is read back from the finished buffer, so FormatWideToBuffer has to leave it
// terminated; a text that was cut reports its cut length. A null buffer or a capacity of zero
// gives 0 before the arguments are touched.
int FormatWideInto(char16_t* buffer, size_t capacity, const char16_t* format, ...)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    va_list args;
    va_start(args, format);
    FormatWideToBuffer(buffer, capacity, format, args);
    va_end(args);
    return static_cast<int>(std::char_traits<char16_t>::length(buffer));
}

namespace
{
struct ChannelLook
{
    char16_t code;
    const char16_t* label; // null: no label
    uint32_t colour;
};

// The first row doubles as the look of unknown codes, so '1' has to stay in front. A label must
// hold exactly one %ls, because ChannelPrefix passes a single argument, the channel's name.
constexpr ChannelLook kChannelLooks[] = {
    {u'1', u"[1.%ls] ", ColourWord(255, 255, 255)},
    {u'T', u"[2.%ls] ", ColourWord(255, 174, 164)},
    {u'F', u"[3.%ls] ", ColourWord(16, 96, 255)},
    {u'M', u"[4.%ls] ", ColourWord(128, 255, 255)},
    {u'S', u"[%ls] ", ColourWord(0, 255, 255)},
    {u'G', u"[%ls] ", ColourWord(64, 239, 64)},
    {u'B', u"[%ls] ", ColourWord(32, 128, 255)},
    {u'H', u"[%ls] ", ColourWord(0, 255, 255)},
    {u'W', nullptr, ColourWord(255, 96, 225)},
    {u'I', nullptr, ColourWord(255, 96, 225)},
    {u'A', nullptr, ColourWord(30, 70, 230)},
    {u'C', nullptr, ColourWord(255, 245, 200)},
    {u'E', nullptr, ColourWord(192, 192, 192)},
};
constexpr uint32_t kSpecialSender = ColourWord(255, 180, 96); // a sender whose name begins with '<'
constexpr uint32_t kHelperSender = ColourWord(128, 255, 255); // a help sender whose name begins with '*'
constexpr uint32_t kHelpSender = ColourWord(0, 255, 255);

// Falls back to the first row instead of failing: a code that is not in the table is drawn in the
// white of '1'.
const ChannelLook& LookOf(char16_t code)
{
    for (const ChannelLook& look : kChannelLooks)
        if (look.code == code)
            return look;
    return kChannelLooks[0];
}

std::u16string ColourEscape(uint32_t colour)
{
    return WFont2d::ColorCodeW(&colour);
}

// The size test comes first because the loop indexes b with a's positions.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (WEditText::ToLower(a[i]) != WEditText::ToLower(b[i]))
            return false;
    return true;
}

// Counts just these four characters; a no-break space, for example, is part of a word here.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The name travels as the parameter "nationname", so the translated text decides where it stands
// in the phrase. nationName must not be null, since the string view measures it.
std::u16string Resolve(const char* key, const char16_t* nationName)
{
    std::u16string out;
    CTextParamList params;
    params.emplace_back("nationname", CParamValue(std::u16string_view(nationName)));
    gTextDatabase.LocalizeWithParams(key, out, params);
    return out;
}
} // namespace

// Names are keyed by channel letter, commands by their fixed key in the text database, such as
// "join", with the translated word as the value. A missing namespace leaves mCommandWords as it
// is. Channels without a name here, such as 'W' or 'C', have no label in the look table either.
void CChatBox::FillMaps()
{
    const std::pair<char16_t, const char*> names[] = {
        {u'1', "$General.Chat.Channels.General"}, {u'S', "$General.Chat.Channels.System"},
        {u'T', "$General.Chat.Channels.Trade"},   {u'G', "$General.Chat.Channels.Guild"},
        {u'H', "$General.Chat.Channels.Help"},    {u'F', "$General.Chat.Channels.Conflict"},
        {u'M', "$General.Chat.Channels.Moderator"}, {u'B', "$General.Chat.Channels.Battle"},
    };
    for (const auto& [code, key] : names)
        gTextDatabase.Localize(key, mChannelNames[code]);
    if (const TextNamespace* commands = gTextDatabase.FindNamespace("General.Chat.Commands"))
    {
        for (const auto& [key, item] : commands->GetItems())
        {
            std::u16string word;
            gTextDatabase.Localize(item->GetText(), word);
            MakeLowerW(word);
            mCommandWords[key] = word;
        }
    }
}

std::u16string CChatBox::GetChannelName(char16_t letter) const
{
    // Unknown codes are entered with an empty name; the map is only ours to change.
    auto& names = const_cast<std::map<char16_t, std::u16string>&>(mChannelNames);
    return names[letter];
}

uint32_t CChatBox::ChannelColour(char16_t code)
{
    return LookOf(code).colour;
}

// The name is looked up by the row's own code, not by the one passed in, so an unknown code gets
// the number and the name of '1' together. With the name "Trade", 'T' gives the label "[2.Trade]
// ". The label is copied out of gWideFormatBuffer, which is shared with other formatting.
std::u16string CChatBox::ChannelPrefix(char16_t code, std::u16string* outLabel)
{
    const ChannelLook& look = LookOf(code);
    if (outLabel != nullptr)
    {
        outLabel->clear();
        if (look.label != nullptr)
        {
            // The channel's name fills the label's place; it is never the format itself.
            const std::u16string name = GetChannelName(look.code);
            FormatWideInto(gWideFormatBuffer, WSTRING_LENGTH, look.label, name.c_str());
            *outLabel = gWideFormatBuffer;
        }
    }
    return ColourEscape(look.colour);
}

// An empty translation never matches. Without that test a lone "/", whose word is empty, would run
// whichever command has no text.
bool CChatBox::IsCommandWord(std::u16string_view word, const std::string& key) const
{
    const auto found = mCommandWords.find(key);
    return found != mCommandWords.end() && !found->second.empty() && EqualsIgnoringCase(word, found->second);
}

bool CChatBox::IsAnyCommandWord(std::u16string_view word) const
{
    return std::any_of(mCommandWords.begin(), mCommandWords.end(), [&](const auto& entry) {
        return !entry.second.empty() && EqualsIgnoringCase(word, entry.second);
    });
}

// Resolved afresh rather than taken from mCommandWords, because the words there are lower-cased
// and this one is put into the input field for the player to see.
std::u16string CChatBox::ResolveTellWord() const
{
    std::u16string tell;
    gTextDatabase.Localize("$General.Chat.Commands.tell", tell);
    return tell;
}

// Replaces out. With the label, the channel's colour escape comes first and holds until another
// escape follows: channel 'T', sender "Fox" and text "hi" give the escape and then "[2.Trade] Fox:
// hi". Without it the line starts in whatever colour the caller set.
void CChatBox::FormatLine(const CChatLine& line, std::u16string& out, bool withLabel)
{
    out.clear();
    if (withLabel)
    {
        std::u16string label;
        out += ChannelPrefix(line.mChannel, &label);
        out += label;
    }
    const std::u16string& sender = line.mSender;
    const bool special = !sender.empty() && sender[0] == u'<';
    // A line without a sender gets no colon, so its text is not left behind a stray separator.
    const auto senderThenText = [&]() {
        if (!sender.empty())
            out += u": ";
        out += line.mText;
    };
    switch (line.mChannel)
    {
    case u'H':
        // The sender's colour is not reset afterwards, so on the help channel the message runs on
        // in the colour of its sender.
        out += ColourEscape(special ? kSpecialSender : (!sender.empty() && sender[0] == u'*') ? kHelperSender : kHelpSender);
        out += sender;
        senderThenText();
        return;
    case u'W':
        out += Resolve("$General.Chat.Whisper From", sender.c_str());
        senderThenText();
        return;
    case u'I':
        out += Resolve("$General.Chat.Whisper To", sender.c_str());
        senderThenText();
        return;
    case u'A':
        out += Resolve("$General.Chat.Warning From", sender.c_str());
        senderThenText();
        return;
    case u'C':
    {
        const size_t space = line.mText.find(u' ');
        if (space == std::u16string::npos)
        {
            if (!sender.empty())
                out += u": ";
            return;
        }
        // The first word of the text goes in brackets ahead of the sender: "Lions hello all" from
        // "Fox" becomes "[Lions] Fox: hello all".
        out += u"[" + line.mText.substr(0, space) + u"] ";
        if (special)
            out += ColourEscape(kSpecialSender) + sender + ColourEscape(ChannelColour(u'C'));
        else
            out += sender;
        if (!sender.empty())
            out += u": ";
        out += line.mText.substr(space + 1);
        return;
    }
    // System lines show their text alone, even when a sender is set.
    case u'S':
        out += line.mText;
        return;
    default:
        if (sender.empty())
        {
            out += line.mText;
            return;
        }
        // Only the name takes the special colour. The channel's escape is repeated after it, or
        // the message itself would stay in the sender's colour.
        if (special)
            out += ColourEscape(kSpecialSender) + sender + ColourEscape(ChannelColour(line.mChannel));
        else
            out += sender;
        out += u": ";
        out += line.mText;
        return;
    }
}

// Scrolls the input so that the newest characters stay in sight. A text 260 wide in a view 200
// wide sets the offset to -60 and widens the field to 260, since a narrower field would not reach
// the end of its text. A text that fits returns early, leaving offset and field width alone.
void CChatBox::KeepEndVisible(WEditText* field, const char* viewId)
{
    if (field == nullptr || mChatboxGroup == nullptr)
        return;
    auto* view = dynamic_cast<WScrollView*>(mChatboxGroup->FindByName("%s", viewId));
    if (view == nullptr)
    {
        LogAssertFailure("scrollView != NULL", __FILE__, __LINE__);
        return;
    }
    const WFont2d* font = field->GetTextBox().GetFont();
    const auto* text = static_cast<const char16_t*>(field->GetTextBuffer());
    if (font == nullptr || text == nullptr)
        return;
    const float textWidth = font->MeasureTextW(text);
    float viewRect[4] = {};
    view->GetRect(viewRect);
    if (textWidth <= viewRect[2])
        return;
    view->SetScrollOffset(viewRect[2] - textWidth, 0.0f);
    float fieldRect[4] = {};
    field->GetRect(fieldRect);
    fieldRect[2] = textWidth;
    field->SetRect(fieldRect);
}

// Needs a bound group; ParseCommand checks for one before calling. It covers both input views,
// chat and help, and a missing view is skipped.
void CChatBox::ResetInputScroll()
{
    for (const char* id : {"InpS", "hlsc"})
        if (auto* view = dynamic_cast<WScrollView*>(mChatboxGroup->FindByName("%s", id)))
            view->SetScrollOffset(0.0f, 0.0f);
}

// Expects the typed character to be in the field already, as the tests below look at the text
// including it. A typed bracket is taken off the end again. The rest concerns just the moment when
// a space ends the first word of a line that starts with a slash.
void CChatBox::OnChatTyped(char16_t typed)
{
    if (mInputText == nullptr)
        return;
    std::u16string text = GetInputText(false);
    if ((typed == u'[' || typed == u']') && !text.empty())
    {
        text.pop_back();
        mInputText->SetTextW(text.c_str());
    }
    KeepEndVisible(mInputText, "InpS");
    if (typed != u' ' || text.empty() || text[0] != u'/')
        return;
    // One white space in total means that the space just typed closed the first word. "/r " goes
    // on from here, while "/r hello " holds two and is left alone, so later words never trigger a
    // rewrite.
    if (std::count_if(text.begin(), text.end(), IsWhiteSpace) != 1)
        return;
    std::u16string word = text.substr(1);
    while (!word.empty() && IsWhiteSpace(word.back()))
        word.pop_back();
    // The reply word is swapped for the tell word and the name on the spot, so the player sees who
    // will receive the line before writing it. Without a reply name the text stays as typed.
    if (IsCommandWord(word, "r") || IsCommandWord(word, "reply"))
    {
        if (gChatClient == nullptr || gChatClient->GetReplyName().empty())
            return;
        const std::u16string tell = ResolveTellWord();
        char16_t buffer[WSTRING_LENGTH];
        FormatWideInto(buffer, WSTRING_LENGTH, u"/%ls %ls ", tell.c_str(), gChatClient->GetReplyName().c_str());
        mInputText->SetTextW(buffer);
        return;
    }
    // Command words take precedence over channel shortcuts, so a channel whose shortcut equals a
    // command word cannot be picked this way.
    if (IsAnyCommandWord(word) || gChatClient == nullptr)
        return;
    // A result of 0 means that the word is no channel shortcut; the text then stays in the field
    // unchanged.
    const char16_t code = gChatClient->SelectChannelByShortcut(word);
    if (code != 0)
        gChatClient->SetChannel(word, code);
}

// True means that the line was dealt with as a command. False covers plain text, an unknown word
// and the one-letter channels, which go out as text. The input views are scrolled back to the
// start in either case, once the widgets are known to exist.
bool CChatBox::ParseCommand()
{
    if (mChatboxGroup == nullptr)
    {
        LogAssertFailure("mChatboxGroup != NULL", __FILE__, __LINE__);
        return false;
    }
    if (mInputText == nullptr)
    {
        LogAssertFailure("inputText", __FILE__, __LINE__);
        return false;
    }
    ResetInputScroll();
    const std::u16string text = GetInputText(false);
    if (text.empty() || text[0] != u'/')
        return false;
    const size_t space = text.find(u' ');
    // For "/join Lions" the space is at index 5, so four characters from index 1 give "join" and
    // the rest is "Lions".
    std::u16string word = text.substr(1, space == std::u16string::npos ? std::u16string::npos : space - 1);
    const std::u16string rest = space == std::u16string::npos ? std::u16string() : text.substr(space + 1);
    // A null rest says that no space followed the word, an empty one that nothing followed the
    // space: "/join" passes null and "/join " passes an empty text.
    return ExecuteCommand(word, space == std::u16string::npos ? nullptr : rest.c_str());
}

// Lower-cases the caller's word in place. The order of the tests matters where translated words
// coincide, as the first match wins; the reply word in particular has to come before the
// one-letter test, which would otherwise return false for "r".
bool CChatBox::ExecuteCommand(std::u16string& word, const char16_t* rest)
{
    MakeLowerW(word);
    if (IsCommandWord(word, "r") || IsCommandWord(word, "reply"))
    {
        if (gChatClient != nullptr && !gChatClient->GetReplyName().empty() && mInputText != nullptr)
        {
            const std::u16string tell = ResolveTellWord();
            char16_t buffer[WSTRING_LENGTH];
            FormatWideInto(buffer, WSTRING_LENGTH, u"/%ls %ls %ls", tell.c_str(), gChatClient->GetReplyName().c_str(),
                           rest ? rest : u"");
            // The line is rewritten as a tell and sent again from the field. Tell has no entry in
            // the tables below, so the rewritten line is not caught here a second time. Without a
            // reply name nothing is sent, yet the command still counts as handled.
            mInputText->SetTextW(buffer);
            SendInput(false);
        }
        return true;
    }
    // "/2 hello" becomes "/T hello" in the field. The result is false so that the rewritten line
    // still goes out as a message; other single characters, '1' among them, are passed on
    // unchanged.
    if (word.size() == 1)
    {
        // The digits name channels by number; the server knows them by letter.
        const char16_t letter = word[0] == u'2' ? u'T' : word[0] == u'3' ? u'F' : word[0] == u'4' ? u'M' : 0;
        if (letter != 0 && mInputText != nullptr)
        {
            std::u16string text = GetInputText(false);
            if (text.size() > 1)
                text[1] = letter;
            mInputText->SetTextW(text.c_str());
        }
        return false;
    }
    using ClientCall = void (*)(CChatClient&, const char16_t*);
    const std::pair<const char*, ClientCall> clientCalls[] = {
        {"join", [](CChatClient& c, const char16_t* r) { c.JoinChannel(r); }},
        {"leave", [](CChatClient& c, const char16_t* r) { c.LeaveChannel(r); }},
        {"create", [](CChatClient& c, const char16_t* r) { c.CreateChannel(r); }},
        {"friend", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kAddFriend); }},
        {"unfriend", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kRemoveFriend); }},
    };
    // Mute, warn and the two who commands are given an empty text in place of a missing argument.
    // The social commands, like the calls in the first table, receive null as it is.
    const std::pair<const char*, ClientCall> laterCalls[] = {
        {"mute", [](CChatClient& c, const char16_t* r) { c.Mute(r ? r : u""); }},
        {"warn", [](CChatClient& c, const char16_t* r) { c.Warn(r ? r : u""); }},
        {"who", [](CChatClient& c, const char16_t* r) { c.RequestWho(r ? r : u""); }},
        {"whois", [](CChatClient& c, const char16_t* r) { c.RequestWho(r ? r : u""); }},
        {"ignore", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kAddIgnore); }},
        {"block", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kAddIgnore); }},
        {"unignore", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kRemoveIgnore); }},
        {"unblock", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kRemoveIgnore); }},
        {"allow", [](CChatClient& c, const char16_t* r) { c.AddSocialEntry(r, CChatClient::kRemoveIgnore); }},
    };
    // Empties the input and reports success even without a chat client, so a command typed while
    // disconnected does not go out as a message.
    const auto run = [&](ClientCall call) {
        if (gChatClient != nullptr)
            call(*gChatClient, rest);
        if (mInputText != nullptr)
            mInputText->SetTextW(u"");
        return true;
    };
    for (const auto& [key, call] : clientCalls)
        if (IsCommandWord(word, key))
            return run(call);
    if (IsCommandWord(word, "clear"))
    {
        ClearTabs(true);
        if (mInputText != nullptr)
            mInputText->SetTextW(u"");
        return true;
    }
    if (IsCommandWord(word, "refresh"))
    {
        Refresh(nullptr, false);
        Refresh(nullptr, true);
        if (mInputText != nullptr)
            mInputText->SetTextW(u"");
        return true;
    }
    for (const auto& [key, call] : laterCalls)
        if (IsCommandWord(word, key))
            return run(call);
    return false;
}
