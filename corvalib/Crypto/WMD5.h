#pragma once
// MD5 message digest exactly as RFC 1321, and its lower-case hexadecimal text form.

#include <cstdint>

struct WMD5Context
{
    uint32_t count[2]; // message length in bits, low word first
    uint32_t state[4]; // A, B, C, D
    uint8_t buffer[64]; // bytes of the block not yet transformed
};

void MD5Init(WMD5Context& context);
// A length of 0 or less adds nothing.
void MD5Update(WMD5Context& context, const void* data, int64_t length);
// Pads, appends the bit length and writes the 16-byte digest; the context is then spent.
void MD5Final(WMD5Context& context, uint8_t outDigest[16]);
// One 64-byte block into the four state words.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

// The digest of `length` bytes as 32 lower-case hexadecimal characters, each byte high nibble
// first, and a terminator. The buffer holds at least 33 characters; it is returned.
char* MD5HexDigest(const void* data, int64_t length, char* outBuffer);
char16_t* MD5HexDigestW(const void* data, int64_t length, char16_t* outBuffer);
