#pragma once
// Keeping a drawn frame as a picture for people to look at (test artefacts, never committed).

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// A 24-bit bottom-up BMP of RGBA rows read bottom-up by glReadPixels.
inline bool SaveBmp(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    uint8_t header[54] = {'B', 'M'};
    const auto put32 = [&header](int at, uint32_t value) { std::memcpy(header + at, &value, 4); };
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;  // planes
    header[28] = 24; // bits per pixel
    put32(34, imageBytes);
    std::vector<uint8_t> image(imageBytes, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            uint8_t* to = &image[y * rowBytes + static_cast<uint32_t>(x) * 3];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header), sizeof(header));
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(file);
}
