/*
 * Loads language folders and turns "$Key.Path" texts into finished strings. LoadLanguages fills
 * the language map, and SetLanguage picks the entry that the Localize calls search. Each of those
 * ends in ResolveImpl, which finds an item and hands it to FormatItemImpl; that splits the item's
 * text at '#' pairs and calls ResolveImpl again for nested keys, with a depth count to stop
 * endless nesting. The same templates serve wide and narrow output through the AppendText and
 * AppendParam overloads. The wide path shares one conversion buffer, so two threads must not
 * format wide text on one database at once.
 */
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/LoadingLanguageException.h"
#include "source/sharedNetwork/ParamValueText.h"
#include "source/sharedNetwork/TextItem.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

TextDatabase gTextDatabase;

namespace
{
constexpr std::string_view kLangSuffix = ".lang";

// Views into the item's text, so the segments are valid only while that text lives.
struct FormatSegment
{
    std::string_view mText;
    bool mPlaceholder = false; // the text between two '#'
};

// Cuts an item's text at '#' pairs: "Hello #name#!" gives "Hello ", placeholder "name", "!".
// An unpaired '#' stays in its literal segment.
std::vector<FormatSegment> SplitFormatText(std::string_view text)
{
    std::vector<FormatSegment> segments;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t open = text.find('#', position);
        // Without an opening '#' the second search is skipped, since npos + 1 wraps to 0 and would
        // search from the start again.
        const size_t close = open == std::string_view::npos ? open : text.find('#', open + 1);
        if (close == std::string_view::npos)
        {
            // No complete pair is left, so the rest is one literal: "a#b#c#d" gives "a",
            // placeholder "b" and "c#d".
            segments.push_back({text.substr(position), false});
            break;
        }
        if (open > position)
            segments.push_back({text.substr(position, open - position), false});
        // "##" gives an empty placeholder.
        segments.push_back({text.substr(open + 1, close - open - 1), true});
        position = close + 1;
    }
    return segments;
}

bool IsKey(std::string_view text)
{
    // A lone "$" is plain text. The size test also lets ResolveImpl read text[1] without a further
    // check.
    return text.size() > 1 && text.front() == '$';
}

std::string TrimSpaces(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of spaces only gives an empty string; substr would throw if given npos as its start.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Sorted names of the entries of a folder: sub-folders or regular files.
bool ListFolder(const std::string& folder, bool folders, std::vector<std::string>& outNames)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return false;
    // An error while advancing ends the listing, but the names found so far are kept and the
    // result is still true. Only a folder that cannot be opened gives false.
    for (; it != std::filesystem::directory_iterator(); it.increment(error))
    {
        if (error)
            break;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        if (isFolder == folders)
            outNames.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting gives the same load order on each run.
    std::sort(outNames.begin(), outNames.end());
    return true;
}
} // namespace

TextDatabase::TextDatabase() : mConvertBuffer(kConvertBufferSize, u'\0') {}

TextDatabase::~TextDatabase() = default;

void TextDatabase::UnloadAll()
{
    // mCurrent points into a language the map owns, so it is reset before the map destroys it.
    mCurrent = nullptr;
    mLanguages.clear();
}

// Adds languages to those already loaded and selects none, so SetLanguage must follow. Loading a
// name that is already present throws; call UnloadAll before loading the same list again.
// Languages added before a throw stay loaded.
void TextDatabase::LoadLanguages(const std::string& root, const std::string& languageList)
{
    std::error_code error;
    const std::string fullRoot = std::filesystem::current_path(error).string() + "/./" + root;
    LogMessage("root=%s\n", fullRoot.c_str());
    LogMessage("langs=%s\n", languageList.c_str());

    std::string diskRoot;
    WFile::FindDiskPath(fullRoot.c_str(), diskRoot);
    for (const std::string& name : ListLanguageNames(diskRoot, languageList))
    {
        TextLanguage* language = AddLanguage(name);
        if (!language)
        {
            throw LoadingLanguageException("Unable to load language '" + name +
                                           "'. The same language may be being loaded more than once.");
        }
        std::string folder;
        WFile::FindDiskPath((diskRoot + "/" + name).c_str(), folder);
        LoadLanguageFolder(folder, *language);
    }
}

std::vector<std::string> TextDatabase::ListLanguageNames(const std::string& root, const std::string& languageList)
{
    std::vector<std::string> names;
    // "*" takes each sub-folder of the root as a language. Any other list is split at commas and
    // trimmed, so "en, fr" gives "en" and "fr".
    if (languageList == "*")
    {
        if (!ListFolder(root, true, names))
            throw LoadingLanguageException("Unable to open directory '" + root + "'.");
        return names;
    }
    size_t start = 0;
    while (start <= languageList.size())
    {
        size_t comma = languageList.find(',', start);
        if (comma == std::string::npos)
            comma = languageList.size();
        names.push_back(TrimSpaces(std::string_view(languageList).substr(start, comma - start)));
        start = comma + 1;
    }
    return names;
}

// Returns null for a name already present and leaves the existing language untouched. The map owns
// the new language; the returned pointer is only borrowed.
TextLanguage* TextDatabase::AddLanguage(const std::string& name)
{
    if (mLanguages.count(name) != 0)
        return nullptr;
    auto language = std::make_unique<TextLanguage>(name);
    TextLanguage* added = language.get();
    mLanguages.emplace(name, std::move(language));
    return added;
}

void TextDatabase::LoadLanguageFolder(const std::string& folder, TextLanguage& language)
{
    std::vector<std::string> files;
    // A folder that cannot be opened is not an error here: the language stays registered without
    // texts from it.
    if (!ListFolder(folder, false, files))
        return;
    for (const std::string& file : files)
    {
        // The length test comes first because a name shorter than the suffix would make the
        // subtraction wrap.
        if (file.size() < kLangSuffix.size() ||
            ComparePaths(std::string_view(file).substr(file.size() - kLangSuffix.size()), kLangSuffix) != 0)
            continue;
        language.LoadFile(folder + "/" + file, file);
    }
}

const TextLanguage* TextDatabase::SetLanguage(std::string_view name)
{
    // An unknown name leaves no current language, so later key look-ups through it find nothing
    // and the key paths are shown instead.
    mCurrent = FindLanguage(name);
    return mCurrent;
}

const TextLanguage* TextDatabase::FindLanguage(std::string_view name) const
{
    const auto found = mLanguages.find(name);
    return found == mLanguages.end() ? nullptr : found->second.get();
}

std::vector<std::string> TextDatabase::GetLanguageNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, language] : mLanguages)
        names.push_back(name);
    return names;
}

const TextNamespace* TextDatabase::FindFile(std::string_view name) const
{
    return mCurrent ? mCurrent->FindFile(name) : nullptr;
}

// The part before the first dot names a file and the rest a namespace inside it: "a.b.c" looks for
// "b.c" in file "a". A path without a dot gives the file's own namespace.
const TextNamespace* TextDatabase::FindNamespace(std::string_view path) const
{
    const size_t dot = path.find('.');
    const TextNamespace* file = FindFile(dot == std::string_view::npos ? path : path.substr(0, dot));
    if (!file || dot == std::string_view::npos)
        return file;
    return file->FindNamespace(path.substr(dot + 1));
}

const TextItem* TextDatabase::FindItem(std::string_view path, bool warn) const
{
    const size_t dot = path.find('.');
    const TextItem* item = nullptr;
    if (const TextNamespace* file = FindFile(dot == std::string_view::npos ? path : path.substr(0, dot)))
        item = file->FindFileItem(dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1), false);
    if (!item && warn)
        LogMessage("[Language] WARNING Item Not Found: %.*s\n", static_cast<int>(path.size()), path.data());
    return item;
}

void TextDatabase::AppendText(std::u16string& out, std::string_view text)
{
    // Bad UTF-8 or a piece longer than the buffer is cut at a character boundary; the terminator
    // marks how much was converted.
    Utf8ToWide(mConvertBuffer.data(), mConvertBuffer.size(), text.data(), static_cast<int>(text.size()));
    out += mConvertBuffer.data();
}

void TextDatabase::AppendText(std::string& out, std::string_view text)
{
    out += text;
}

void TextDatabase::AppendParam(std::u16string& out, const CTextParam& param)
{
    out += ParamValueToWideText(param.GetValue());
}

void TextDatabase::AppendParam(std::string& out, const CTextParam& param)
{
    out += ParamValueToText(param.GetValue());
}

// Replaces `out` with the text for a literal or a key. A literal is copied as it stands. A key
// without an item gives its path without the leading "$" or "$.", so a missing "$Quest.Title"
// shows as "Quest.Title".
template <typename Out>
void TextDatabase::ResolveImpl(const TextContext* lookupRoot, std::string_view text, Out& out,
                               const CTextParamList* params, const TextContext* context, int depth)
{
    out.clear();
    if (!IsKey(text))
    {
        AppendText(out, text);
        return;
    }

    // "$.A.B" searches from the root even when a context is given; "$A.B" searches from the
    // context and falls back to the root only when there is no context.
    const bool fromRoot = text[1] == '.';
    const std::string_view path = text.substr(fromRoot ? 2 : 1);
    const TextContext* where = fromRoot || !context ? lookupRoot : context;
    const TextItem* item = nullptr;
    if (where)
        item = where->FindItem(path, true);
    else
        LogMessage("[Language] WARNING Item Not Found: %.*s\n", static_cast<int>(path.size()), path.data());

    // Items whose texts name each other would recurse without end. At the limit the item is
    // treated as missing, so its path is shown.
    if (item && depth >= kMaxNesting)
    {
        LogMessage("[Language] WARNING Nested keys too deep at: %.*s\n", static_cast<int>(path.size()), path.data());
        item = nullptr;
    }
    if (!item)
    {
        AppendText(out, path);
        return;
    }
    FormatItemImpl(*item, out, params, depth + 1);
}

// Appends to `out` without clearing it; callers that want a fresh text clear it first. An item
// with an empty text has no segments and adds nothing.
template <typename Out>
void TextDatabase::FormatItemImpl(const TextItem& item, Out& out, const CTextParamList* params, int depth)
{
    const std::vector<FormatSegment> segments = SplitFormatText(item.GetText());
    // A text without a placeholder is copied directly and not resolved again, so one that starts
    // with '$' is shown as it is here.
    if (segments.size() == 1 && !segments.front().mPlaceholder)
    {
        AppendText(out, item.GetText());
        return;
    }

    // Reused for each segment; ResolveImpl empties it before writing.
    Out piece;
    for (const FormatSegment& segment : segments)
    {
        if (!segment.mPlaceholder || IsKey(segment.mText))
        {
            // Literals and nested keys resolve in the item's own namespace, without the parameters.
            ResolveImpl(mCurrent, segment.mText, piece, nullptr, item.GetOwner(), depth);
            out += piece;
            continue;
        }
        const CTextParam* match = nullptr;
        if (params)
        {
            for (const CTextParam& param : *params)
            {
                // With duplicate names, the first parameter in the list wins.
                if (param.GetName() == segment.mText)
                {
                    match = &param;
                    break;
                }
            }
        }
        // A placeholder without a parameter shows its bare name, without the '#' signs.
        if (match)
            AppendParam(out, *match);
        else
            AppendText(out, segment.mText);
    }
}

void TextDatabase::Resolve(const TextContext* lookupRoot, std::string_view text, std::u16string& out,
                           const CTextParamList* params, const TextContext* context)
{
    ResolveImpl(lookupRoot, text, out, params, context, 0);
}

void TextDatabase::ResolveA(const TextContext* lookupRoot, std::string_view text, std::string& out,
                            const CTextParamList* params, const TextContext* context)
{
    // The text may view `out` itself, which is emptied first.
    const std::string copy(text);
    // Depth 0 means no item has been entered yet; ResolveImpl passes 1 to the first item it
    // formats.
    ResolveImpl(lookupRoot, std::string_view(copy), out, params, context, 0);
}

void TextDatabase::FormatItem(const TextItem& item, std::u16string& out, const CTextParamList* params)
{
    // Starts at depth 1 because the given item already counts as the first level. The text is
    // added after whatever `out` holds.
    FormatItemImpl(item, out, params, 1);
}

void TextDatabase::FormatItemA(const TextItem& item, std::string& out, const CTextParamList* params)
{
    FormatItemImpl(item, out, params, 1);
}

void TextDatabase::FormatItemTo(const TextItem& item, std::u16string& out, const CTextParamList* params)
{
    // FormatItem only appends, so the old content is removed here to make this a replacement.
    out.clear();
    FormatItem(item, out, params);
}

// Resolves against the current language without parameters, so placeholders other than nested keys
// show their names.
void TextDatabase::Localize(std::string_view text, std::u16string& out, const TextContext* context)
{
    Resolve(mCurrent, text, out, nullptr, context);
}

void TextDatabase::LocalizeWith(std::string_view text, std::u16string& out, const TextContext* context)
{
    Localize(text, out, context);
}

void TextDatabase::LocalizeWithParams(std::string_view text, std::u16string& out, const CTextParamList& params,
                                      const TextContext* context)
{
    Resolve(mCurrent, text, out, &params, context);
}

void TextDatabase::LocalizeInto(std::string_view text, std::string& out, const CTextParamList& params,
                                const TextContext* context)
{
    // Going through ResolveA lets `text` view `out` itself, so a string can be localized in place.
    ResolveA(mCurrent, text, out, &params, context);
}

void TextDatabase::LocalizeWithValue(std::string_view text, const CTextParam& param, std::u16string& out,
                                     const TextContext* context)
{
    // Wraps the single value in a list to share the path for several parameters; the text's
    // placeholder must carry this parameter's name to be replaced.
    const CTextParamList params{param};
    LocalizeWithParams(text, out, params, context);
}
