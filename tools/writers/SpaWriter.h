#pragma once
// Writes image archives (.spa), the format WImageSPA reads: the 16-byte archive header, then the
// frames. Version 3 gives each frame a 16-byte frame header and any number of images, each with
// a 16-byte image header; version 2 gives each frame one image and no image header (the frame
// header carries the pixel data length). All numbers little-endian.
//
// Pixel data is taken as it is, level 0 first, in the frame's pixel type (1 RGB, 2 RGBA, 3 DXT1,
// 4 DXT1 with one-bit alpha, 5 DXT3, 6 DXT5); the writer does not check it against the sizes, so
// fixtures can also build archives the reader must refuse. Shared by the tests (fixtures) and
// the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

class SpaWriter
{
public:
    struct Image
    {
        int16_t width = 0;
        int16_t height = 0;
        int16_t x = 0;             // offset inside the frame
        int16_t y = 0;
        int16_t mipLevels = 1;
        uint8_t flags = 0;         // bit 3 becomes the pixmap's extra flag
        std::vector<uint8_t> pixels;
    };

    struct Frame
    {
        int16_t pixelType = 2;
        int16_t width = 0;
        int16_t height = 0;
        std::vector<Image> images; // version 2 writes the first one only
    };

    // 3 or 2; other values are written as they are (for fixtures of refused files).
    explicit SpaWriter(int16_t version = 3);

    // Bit 0 bounce, bit 1 loop.
    void SetFlags(int32_t flags) { mFlags = flags; }
    // Frames per second; 0 is not animated.
    void SetFrameRate(float rate) { mFrameRate = rate; }

    // Appends a frame and returns its index.
    int AddFrame(int16_t pixelType, int16_t width, int16_t height);
    // Appends an image to a frame added before; false for an unknown frame.
    bool AddImage(int frame, const Image& image);
    // A frame of one image covering it at offset 0 with one level.
    int AddSingleImageFrame(int16_t pixelType, int16_t width, int16_t height, const std::vector<uint8_t>& pixels);
    // A frame of one RGBA image (type 2) filled with one colour in the engine's packing (PackColour).
    int AddSolidFrame(int16_t width, int16_t height, uint32_t colour);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

    // Field offsets, for fixtures that damage a file on purpose.
    static constexpr int kHeaderSize = 16;
    static constexpr int kVersionOffset = 2;
    static constexpr int kFrameCountOffset = 4;
    static constexpr int kFlagsOffset = 8;
    static constexpr int kFrameRateOffset = 12;
    static constexpr int kFrameHeaderSize = 16;
    static constexpr int kFrameWidthOffset = 4;      // inside a frame header
    static constexpr int kFrameImageCountOffset = 14; // version 3
    static constexpr int kFrameDataLengthOffset = 12; // version 2
    static constexpr int kImageHeaderSize = 16;
    static constexpr int kImageMipLevelsOffset = 2;   // inside an image header
    static constexpr int kImageDataLengthOffset = 12;

private:
    int16_t mVersion;
    int32_t mFlags = 0;
    float mFrameRate = 0.0f;
    std::vector<Frame> mFrames;
};
