/*
 * Filters names and chat against word lists and draws random tips, all from the language texts.
 * LoadTextFilters fills the two lists and the tip count that the other functions read; before it
 * runs the lists are empty and nothing matches. The lists are copies, while a tip's text is looked
 * up again at each draw and only its count is kept. Comparisons use a lower-cased copy, so the
 * caller's text changes only where it is masked.
 */
#include "source/game/TextFilters.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextItem.h"

#include <algorithm>
#include <vector>

namespace
{
// The most characters of a filter list taken from the language.
constexpr size_t kMaxFilterText = WSTRING_LENGTH;
// A single UTF-16 unit, so masking keeps the text's length.
constexpr char16_t kMaskCharacter = u'\u2022';

std::vector<std::u16string> sReservedNames;
std::vector<std::u16string> sDirtyWords;
int sTipCount = 0;

// The result points at the item's own string, so callers use it at once and do not store it.
const std::string* FindLanguageText(std::string_view path)
{
    const TextItem* item = gTextDatabase.FindItem(path, false);
    return item ? &item->GetText() : nullptr;
}

std::u16string ToWide(std::string_view text, size_t capacity)
{
    std::vector<char16_t> buffer(capacity, u'\0');
    // A text that does not fit comes back cut at a character boundary; that is all we keep.
    Utf8ToWide(buffer.data(), buffer.size(), text.data(), static_cast<int>(std::min(text.size(), size_t{0x7FFFFFFF})));
    // Built up to the first zero, so the unused rest of the buffer is dropped.
    return std::u16string(buffer.data());
}

void SplitInto(std::u16string_view text, std::vector<std::u16string>& out)
{
    // "ab,,c" gives "ab" and "c": the empty piece at 3 is dropped, and after "c" start becomes 6,
    // past the size of 5, which ends the loop.
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(u',', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        // An empty word would match every text, and masking it would never move on.
        if (end > start)
            out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void LoadList(std::string_view path, bool lowerCase, std::vector<std::u16string>& out)
{
    const std::string* text = FindLanguageText(path);
    if (!text || text->empty())
        return;
    std::u16string wide = ToWide(*text, kMaxFilterText);
    if (lowerCase)
        MakeLowerW(wide);
    SplitInto(wide, out);
}

std::u16string Lowered(std::u16string_view text)
{
    std::u16string copy(text);
    MakeLowerW(copy);
    return copy;
}
} // namespace

void LoadTextFilters()
{
    // LoadList appends, so without this a second load would keep the old words.
    FreeTextFilters();
    LoadList("Gui.Common.Reserved Names", true, sReservedNames);
    LoadList("Gui.Common.Dirty Words", false, sDirtyWords);
    const std::string* tips = FindLanguageText("Gui.Common.Tips");
    // Counting from the second character is valid only because the text is not empty. "a\nb\n"
    // counts 3.
    if (tips && !tips->empty())
        sTipCount = 1 + static_cast<int>(std::count(tips->begin() + 1, tips->end(), '\n'));
}

void FreeTextFilters()
{
    sReservedNames.clear();
    sDirtyWords.clear();
    sTipCount = 0;
}

bool IsReservedName(std::u16string_view name)
{
    const std::u16string lowered = Lowered(name);
    return std::find(sReservedNames.begin(), sReservedNames.end(), lowered) != sReservedNames.end();
}

bool ContainsDirtyWord(std::u16string_view text)
{
    const std::u16string lowered = Lowered(text);
    return std::any_of(sDirtyWords.begin(), sDirtyWords.end(),
                       [&](const std::u16string& word) { return lowered.find(word) != std::u16string::npos; });
}

// Positions found in the lower-cased copy are used in the text itself, so lower-casing must keep
// the length.
void MaskDirtyWords(std::u16string& text)
{
    // Matches are found in an unchanged lower-cased copy, so words that overlap are all masked.
    const std::u16string lowered = Lowered(text);
    for (const std::u16string& word : sDirtyWords)
    {
        // Moving on by one character finds overlaps: "aa" in "aaa" matches at 0 and 1, and all
        // three characters are masked.
        for (size_t at = lowered.find(word); at != std::u16string::npos; at = lowered.find(word, at + 1))
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), word.size(), kMaskCharacter);
    }
}

int GetTipCount()
{
    return sTipCount;
}

void GetRandomTip(std::u16string& outTip)
{
    outTip.clear();
    if (sTipCount == 0)
        return;
    // A count of 1 must be handled here, since the modulo below would divide by zero.
    if (sTipCount == 1)
    {
        gTextDatabase.Localize("$Gui.Common.Tips", outTip);
        return;
    }
    const std::string* tips = FindLanguageText("Gui.Common.Tips");
    if (!tips)
        return;
    const uint32_t line = RandomInt() % static_cast<uint32_t>(sTipCount - 1);
    size_t start = 0;
    for (uint32_t k = 0; k < line; ++k)
    {
        const size_t newline = tips->find('\n', start);
        // The language changed under the count: fewer lines than counted.
        if (newline == std::string::npos)
            return;
        start = newline + 1;
    }
    size_t end = tips->find('\n', start);
    if (end == std::string::npos)
        end = tips->size();
    // The first test protects an empty line, where end - 1 would lie before the line's start.
    if (end > start && (*tips)[end - 1] == '\r')
        --end;
    outTip = ToWide(std::string_view(*tips).substr(start, end - start), kMaxFilterText);
}
