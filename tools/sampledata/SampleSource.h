#pragma once
// One source file of the sample data set (data/): plain text that people edit by hand.
//
//   # a comment line
//   [Section]
//   key = value
//   bare line
//
// Lines are trimmed; blank lines and lines starting with '#' are skipped. A "[...]" line opens a
// section; lines before the first one belong to the section "". A line with '=' is a key and a
// value split at the first '=' (both trimmed; keys may hold blanks); any other line is a key
// without a value. In values, "\n" stands for a line break and "\\" for a backslash. Sections
// and lines keep their file order; a section name may repeat (one card per "[card]").

#include <string>
#include <string_view>
#include <vector>

class SampleSource
{
public:
    struct Line
    {
        std::string mKey;
        std::string mValue;
        bool mHasValue = false;
        int mLineNumber = 0;
    };

    struct Section
    {
        std::string mName;
        std::vector<Line> mLines;

        // The value of the first line with the key; `fallback` when there is none.
        std::string Get(std::string_view key, std::string_view fallback = {}) const;
        bool Has(std::string_view key) const;
    };

    // False, with the reason in the error text, when the file cannot be read or a section line
    // is not closed.
    bool Load(const std::string& path);
    bool Parse(std::string_view text, const std::string& name);

    const std::vector<Section>& GetSections() const { return mSections; }
    // The first section of that name; null when none.
    const Section* Find(std::string_view name) const;
    const std::string& GetError() const { return mError; }
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
    std::string mError;
    std::vector<Section> mSections;
};
