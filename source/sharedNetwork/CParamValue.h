#pragma once
// A typed value that fills a named placeholder of a localised text (see CTextParam).
// The type codes are those the text forms and the callers use: 0 none, 1 unsigned, 2 signed,
// 3 float, 4 bool, 5 narrow (UTF-8) text, 6 wide (UTF-16) text. Text values own their copy.

#include <cstdint>
#include <string>
#include <string_view>

class CParamValue
{
public:
    enum class Type : int32_t
    {
        kNone = 0,
        kUnsigned = 1,
        kInt = 2,
        kFloat = 3,
        kBool = 4,
        kNarrow = 5,
        kWide = 6,
    };

    CParamValue() = default;
    // A type-6 value holding a copy.
    explicit CParamValue(std::u16string_view wide) { SetWide(wide); }
    // A type-5 value holding a copy.
    explicit CParamValue(std::string_view narrow) { SetNarrow(narrow); }
    CParamValue(const CParamValue&) = default;
    CParamValue(CParamValue&&) noexcept = default;
    // A deep copy; assigning a value to itself changes nothing.
    CParamValue& operator=(const CParamValue&) = default;
    CParamValue& operator=(CParamValue&&) noexcept = default;

    static CParamValue FromUnsigned(uint32_t value);
    static CParamValue FromInt(int32_t value);
    static CParamValue FromFloat(float value);
    static CParamValue FromBool(bool value);

    // Each replaces the value (an owned text is freed).
    void SetUnsigned(uint32_t value);
    void SetInt(int32_t value);
    void SetFloat(float value);
    void SetBool(bool value);
    void SetNarrow(std::string_view text);
    void SetWide(std::u16string_view text);
    // Type 0, owned text freed.
    void Clear();

    Type GetType() const { return mType; }
    // The payload as its type reads it; 0 / false / "" for another type.
    uint32_t GetUnsigned() const { return mType == Type::kUnsigned ? mWord : 0; }
    int32_t GetInt() const { return mType == Type::kInt ? static_cast<int32_t>(mWord) : 0; }
    float GetFloat() const;
    bool GetBool() const { return mType == Type::kBool && mWord != 0; }
    const std::string& GetNarrow() const { return mNarrow; }
    const std::u16string& GetWide() const { return mWide; }

private:
    Type mType = Type::kNone;
    uint32_t mWord = 0;    // the 32-bit payload of types 1 to 4 (a float's bits for type 3)
    std::string mNarrow;   // type 5 only
    std::u16string mWide;  // type 6 only
};
