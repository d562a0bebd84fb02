/*
 * Holds one value of a changeable type, with numbers and bools sharing a 32-bit word and texts
 * kept in owned strings. Each setter clears the old value before storing the new payload and type,
 * so no earlier payload survives a change of type. The static makers run a setter on a fresh
 * object.
 */
#include "source/sharedNetwork/CParamValue.h"

#include <cstring>

CParamValue CParamValue::FromUnsigned(uint32_t value)
{
    CParamValue result;
    result.SetUnsigned(value);
    return result;
}

CParamValue CParamValue::FromInt(int32_t value)
{
    CParamValue result;
    result.SetInt(value);
    return result;
}

CParamValue CParamValue::FromFloat(float value)
{
    CParamValue result;
    result.SetFloat(value);
    return result;
}

CParamValue CParamValue::FromBool(bool value)
{
    CParamValue result;
    result.SetBool(value);
    return result;
}

void CParamValue::SetUnsigned(uint32_t value)
{
    Clear();
    mType = Type::kUnsigned;
    mWord = value;
}

void CParamValue::SetInt(int32_t value)
{
    Clear();
    mType = Type::kInt;
    mWord = static_cast<uint32_t>(value);
}

void CParamValue::SetFloat(float value)
{
    Clear();
    mType = Type::kFloat;
    // Copies the bits instead of converting: 1.0f is stored as 0x3F800000, not as 1.
    std::memcpy(&mWord, &value, sizeof(mWord));
}

void CParamValue::SetBool(bool value)
{
    Clear();
    mType = Type::kBool;
    mWord = value ? 1 : 0;
}

void CParamValue::SetNarrow(std::string_view text)
{
    // Copy first: `text` may view this value's own string.
    std::string copy(text);
    Clear();
    mNarrow = std::move(copy);
    mType = Type::kNarrow;
}

void CParamValue::SetWide(std::u16string_view text)
{
    // Clear would wipe the characters if the view pointed into mWide.
    std::u16string copy(text);
    Clear();
    mWide = std::move(copy);
    mType = Type::kWide;
}

void CParamValue::Clear()
{
    mType = Type::kNone;
    mWord = 0;
    mNarrow.clear();
    // Clearing alone may keep the buffer; this asks the string to release it.
    mNarrow.shrink_to_fit();
    mWide.clear();
    mWide.shrink_to_fit();
}

float CParamValue::GetFloat() const
{
    if (mType != Type::kFloat)
        return 0.0f;
    float value;
    std::memcpy(&value, &mWord, sizeof(value));
    return value;
}
