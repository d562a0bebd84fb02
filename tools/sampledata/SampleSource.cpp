/*
 * Turns hand-edited text into sections of lines and answers look-ups by name. Load reads the whole
 * file and passes it to Parse, which replaces the sections of any earlier parse. Look-ups scan in
 * file order and stop at the first match, so repeated names are reached through GetSections.
 */
#include "tools/sampledata/SampleSource.h"

#include <fstream>
#include <sstream>

namespace
{
std::string_view Trim(std::string_view text)
{
    // The result is a view into the argument's text. Trimming '\r' matters because Load opens
    // files in binary mode, which keeps Windows line ends.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Other backslashes, including one at the very end, stay as typed.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\'))
        {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            // Skipping the pair's second character keeps an escaped backslash followed by n from
            // turning into a line break.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}
} // namespace

std::string SampleSource::Section::Get(std::string_view key, std::string_view fallback) const
{
    for (const Line& line : mLines)
    {
        // A bare line matches too and gives an empty string, not the fallback.
        if (line.mKey == key)
            return line.mValue;
    }
    return std::string(fallback);
}

bool SampleSource::Section::Has(std::string_view key) const
{
    for (const Line& line : mLines)
    {
        if (line.mKey == key)
            return true;
    }
    return false;
}

bool SampleSource::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        mName = path;
        mError = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

bool SampleSource::Parse(std::string_view text, const std::string& name)
{
    mName = name;
    mError.clear();
    mSections.clear();
    // Gives lines before the first header a section to go into, so back() below is valid.
    mSections.push_back({});
    int lineNumber = 0;
    size_t start = 0;
    // `<=` with end + 1 finishes the loop after a last line that has no line break.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[')
        {
            // This also rejects a lone "[", so the substr below has at least two characters.
            if (line.back() != ']')
            {
                mError = name + ":" + std::to_string(lineNumber) + ": section line without ']'";
                return false;
            }
            mSections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        Line entry;
        entry.mLineNumber = lineNumber;
        // "a = b = c" gives key "a" and value "b = c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
        {
            entry.mKey = std::string(line);
        }
        else
        {
            entry.mKey = std::string(Trim(line.substr(0, equals)));
            // Trimmed before unescaping, so a "\n" written at either end of a value survives.
            entry.mValue = Unescape(Trim(line.substr(equals + 1)));
            entry.mHasValue = true;
        }
        mSections.back().mLines.push_back(std::move(entry));
    }
    // The unnamed section stays only when something stood before the first header.
    if (mSections.front().mLines.empty())
        mSections.erase(mSections.begin());
    return true;
}

// The pointer refers into mSections and is good only until the next Parse.
const SampleSource::Section* SampleSource::Find(std::string_view name) const
{
    for (const Section& section : mSections)
    {
        if (section.mName == name)
            return &section;
    }
    return nullptr;
}
