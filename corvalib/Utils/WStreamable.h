#pragma once
// Base through which engine objects write themselves to a byte stream and read themselves back.
// Each derived class states its own layout beside its overrides.

class WDataStream;

class WStreamable
{
public:
    WStreamable() = default;
    WStreamable(const WStreamable&) = default;
    WStreamable& operator=(const WStreamable&) = default;
    virtual ~WStreamable();

    // Both do nothing in the base. A read that meets malformed or short data logs a line, leaves
    // the object in a valid (possibly empty) state and answers false.
    virtual void WriteToStream(WDataStream& stream) const;
    virtual bool ReadFromStream(WDataStream& stream);
};
