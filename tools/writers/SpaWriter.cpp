/*
 * Gathers frames and their images in memory, then writes them as one little-endian byte stream.
 * Images are attached by the index AddFrame returns, so a frame must be added before its images.
 * Build writes the archive header and then the frames, with no padding after pixel data, so a
 * reader has to step by the stored lengths. Version 2 has its own branch; any other version uses
 * the version 3 layout.
 */
#include "tools/writers/SpaWriter.h"

#include "tools/writers/WriterFiles.h"

#include <bit>

namespace
{
void PutS16(std::vector<uint8_t>& out, int16_t value)
{
    WriterPutU16(out, static_cast<uint16_t>(value));
}

void PutZeros(std::vector<uint8_t>& out, int count)
{
    out.insert(out.end(), static_cast<size_t>(count), 0);
}
} // namespace

SpaWriter::SpaWriter(int16_t version)
    : mVersion(version)
{
}

int SpaWriter::AddFrame(int16_t pixelType, int16_t width, int16_t height)
{
    Frame frame;
    frame.pixelType = pixelType;
    frame.width = width;
    frame.height = height;
    mFrames.push_back(std::move(frame));
    return static_cast<int>(mFrames.size()) - 1;
}

bool SpaWriter::AddImage(int frame, const Image& image)
{
    if (frame < 0 || frame >= static_cast<int>(mFrames.size()))
        return false;
    mFrames[static_cast<size_t>(frame)].images.push_back(image);
    return true;
}

int SpaWriter::AddSingleImageFrame(int16_t pixelType, int16_t width, int16_t height,
                                   const std::vector<uint8_t>& pixels)
{
    const int frame = AddFrame(pixelType, width, height);
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    AddImage(frame, image);
    return frame;
}

int SpaWriter::AddSolidFrame(int16_t width, int16_t height, uint32_t colour)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // The colour holds blue in its top byte, then green, red and alpha: 0x11223344 gives the
        // bytes 33 22 11 44 in red, green, blue, alpha order.
        pixels[i] = static_cast<uint8_t>(colour >> 8);
        pixels[i + 1] = static_cast<uint8_t>(colour >> 16);
        pixels[i + 2] = static_cast<uint8_t>(colour >> 24);
        pixels[i + 3] = static_cast<uint8_t>(colour);
    }
    return AddSingleImageFrame(2, width, height, pixels);
}

std::vector<uint8_t> SpaWriter::Build() const
{
    std::vector<uint8_t> out;
    out.push_back('S');
    out.push_back('p');
    PutS16(out, mVersion);
    PutS16(out, static_cast<int16_t>(mFrames.size()));
    PutS16(out, 0);
    WriterPutU32(out, static_cast<uint32_t>(mFlags));
    // The float's bit pattern goes out unchanged, not a value converted to an integer.
    WriterPutU32(out, std::bit_cast<uint32_t>(mFrameRate));

    for (const Frame& frame : mFrames)
    {
        if (mVersion == 2)
        {
            // A frame without images still gets a complete header, with data length 0.
            static const Image kNoImage;
            const Image& image = frame.images.empty() ? kNoImage : frame.images.front();
            PutS16(out, frame.pixelType);
            PutZeros(out, 2);
            PutS16(out, frame.width);
            PutS16(out, frame.height);
            // Fills bytes 8 to 11, so that the data length lands at offset 12.
            PutZeros(out, 4);
            WriterPutU32(out, static_cast<uint32_t>(image.pixels.size()));
            out.insert(out.end(), image.pixels.begin(), image.pixels.end());
            continue;
        }

        PutS16(out, frame.pixelType);
        PutZeros(out, 2);
        PutS16(out, frame.width);
        PutS16(out, frame.height);
        // Six zero bytes here put the image count at offset 14, the last field of the 16-byte
        // header.
        PutZeros(out, 6);
        PutS16(out, static_cast<int16_t>(frame.images.size()));
        for (const Image& image : frame.images)
        {
            // Two single bytes, five 16-bit fields and the 32-bit length make up the 16-byte image
            // header.
            out.push_back(image.flags);
            out.push_back(0);
            PutS16(out, image.mipLevels);
            PutS16(out, image.width);
            PutS16(out, image.height);
            PutS16(out, image.x);
            PutS16(out, image.y);
            WriterPutU32(out, static_cast<uint32_t>(image.pixels.size()));
            out.insert(out.end(), image.pixels.begin(), image.pixels.end());
        }
    }
    return out;
}

bool SpaWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
