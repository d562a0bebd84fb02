#pragma once
// A named value for a localised text: "#name#" in an item's text is replaced by the text form of
// the value of the parameter called "name" (names compare exactly, case-sensitive).

#include "source/sharedNetwork/CParamValue.h"

#include <string>
#include <string_view>
#include <vector>

class CTextParam
{
public:
    CTextParam(std::string_view name, const CParamValue& value) : mName(name), mValue(value) {}

    const std::string& GetName() const { return mName; }
    const CParamValue& GetValue() const { return mValue; }
    CParamValue& GetValue() { return mValue; }

private:
    std::string mName;
    CParamValue mValue;
};

// The ordered parameter list of the text database's formatted look-ups; the caller fills it and
// owns it. Copies are deep.
using CTextParamList = std::vector<CTextParam>;

// Releases every parameter (names and owned texts) and empties the list.
void DestroyTextParams(CTextParamList& params);
