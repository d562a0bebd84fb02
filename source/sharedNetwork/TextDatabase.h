#pragma once
// The localised texts of every loaded language, as a tree: language, file root, namespaces,
// items. A text such as "$Common.OK" is a key: looked up relative to a context (a file root or
// namespace) when one is given, else from the current language; "$.Gui.Common.OK" is always
// looked up from the current language. A missing key shows as its own path without the "$"
// (or "$.") and logs one warning. Item texts may hold "#name#" placeholders, filled from
// CTextParam values, and nested keys "#$Key#" (relative to the item's namespace) or
// "#$.File.Key#", resolved to a depth of kMaxNesting.
//
// One instance, gTextDatabase, lives for the whole run; languages are never unloaded, so every
// pointer it hands out stays valid. Main thread only: one conversion buffer serves every lookup.

#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextLanguage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TextContext;
class TextItem;
class TextNamespace;

class TextDatabase
{
public:
    // Wide characters of the conversion buffer: a converted piece is at most one less.
    static constexpr int kConvertBufferSize = 8096;
    // Nested keys deeper than this show as their path (a key that names itself stops here).
    static constexpr int kMaxNesting = 8;

    TextDatabase();
    TextDatabase(const TextDatabase&) = delete;
    TextDatabase& operator=(const TextDatabase&) = delete;
    ~TextDatabase();

    // Loads the languages of a root folder (relative to the working folder), one sub-folder per
    // language: "*" for every sub-folder, else a comma-separated list (blanks around names are
    // dropped). Logs "root=%s\n" and "langs=%s\n". Throws LoadingLanguageException when the root
    // cannot be listed, when a language is loaded twice, and for malformed files.
    void LoadLanguages(const std::string& root, const std::string& languageList);
    static std::vector<std::string> ListLanguageNames(const std::string& root, const std::string& languageList);
    // A new language, or null when the name is loaded already.
    TextLanguage* AddLanguage(const std::string& name);
    // Every "*.lang" file of the folder (suffix compared without case), in name order. A folder
    // that cannot be read gives an empty language.
    void LoadLanguageFolder(const std::string& folder, TextLanguage& language);

    // The language becomes current; a name that is not loaded leaves no current language.
    const TextLanguage* SetLanguage(std::string_view name);
    const TextLanguage* GetCurrentLanguage() const { return mCurrent; }
    const TextLanguage* FindLanguage(std::string_view name) const;
    // Names of the loaded languages, in name order.
    std::vector<std::string> GetLanguageNames() const;
    // Drops every language and the current one, invalidating what was handed out. The program
    // never calls it; tests sharing one process do, between tests.
    void UnloadAll();

    // Below the current language (null without one).
    const TextNamespace* FindFile(std::string_view name) const;
    // "File.Path": the namespace below that file root; "File" alone gives the file root.
    const TextNamespace* FindNamespace(std::string_view path) const;
    // "File.Path.Key"; warns "[Language] WARNING Item Not Found: %s" when missing.
    const TextItem* FindItem(std::string_view path, bool warn = true) const;

    // Resolves a text into `out` (replacing what it held). `lookupRoot` serves "$." keys and, when
    // no context is given, "$" keys. Texts that are not keys ("$" alone, or no leading "$") come
    // back unchanged. `params` may be null.
    void Resolve(const TextContext* lookupRoot, std::string_view text, std::u16string& out,
                 const CTextParamList* params, const TextContext* context);
    void ResolveA(const TextContext* lookupRoot, std::string_view text, std::string& out,
                  const CTextParamList* params, const TextContext* context);
    // Appends the item with its placeholders filled.
    void FormatItem(const TextItem& item, std::u16string& out, const CTextParamList* params);
    void FormatItemA(const TextItem& item, std::string& out, const CTextParamList* params);
    // FormatItem into an emptied string.
    void FormatItemTo(const TextItem& item, std::u16string& out, const CTextParamList* params);

    // The call forms: Resolve from the current language.
    void Localize(std::string_view text, std::u16string& out, const TextContext* context = nullptr);
    void LocalizeWith(std::string_view text, std::u16string& out, const TextContext* context = nullptr);
    void LocalizeWithParams(std::string_view text, std::u16string& out, const CTextParamList& params,
                            const TextContext* context = nullptr);
    void LocalizeInto(std::string_view text, std::string& out, const CTextParamList& params,
                      const TextContext* context = nullptr);
    // One named value; the list is built for the call.
    void LocalizeWithValue(std::string_view text, const CTextParam& param, std::u16string& out,
                           const TextContext* context = nullptr);

private:
    template <typename Out>
    void ResolveImpl(const TextContext* lookupRoot, std::string_view text, Out& out, const CTextParamList* params,
                     const TextContext* context, int depth);
    template <typename Out>
    void FormatItemImpl(const TextItem& item, Out& out, const CTextParamList* params, int depth);
    // UTF-8 onto the end of `out`, through the conversion buffer.
    void AppendText(std::u16string& out, std::string_view text);
    void AppendText(std::string& out, std::string_view text);
    void AppendParam(std::u16string& out, const CTextParam& param);
    void AppendParam(std::string& out, const CTextParam& param);

    std::map<std::string, std::unique_ptr<TextLanguage>, std::less<>> mLanguages; // by name, byte order
    const TextLanguage* mCurrent = nullptr;
    std::vector<char16_t> mConvertBuffer; // kConvertBufferSize characters
};

// The one text database of the process.
extern TextDatabase gTextDatabase;
