#pragma once
// The text forms of a CParamValue, as the text database puts them in place of a placeholder:
// 1 "%u", 2 "%d", 3 "%f" (six decimals, whatever the process locale), 4 "true" or "false",
// 5 the narrow text (converted from UTF-8 in the wide form), 6 the wide text (converted to UTF-8
// in the narrow form); type 0 gives "". A text form is at most 5000 characters (UTF-8 bytes or
// UTF-16 units), cut at a character boundary.

#include <cstddef>
#include <string>

class CParamValue;

constexpr size_t kParamTextMaxLength = 5000;

std::string ParamValueToText(const CParamValue& value);
std::u16string ParamValueToWideText(const CParamValue& value);
