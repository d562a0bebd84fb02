/*
 * Turns wind settings into ini text and saves that text in binary mode, so line ends stay single
 * line feeds on every platform.
 */
#include "tools/writers/WindFileWriter.h"

#include <cstdio>
#include <fstream>

std::string WindFileWriter::Format(const WindFileSettings& s)
{
    char text[512];
    // Nine significant digits are enough for a float to be read back exactly.
    std::snprintf(text, sizeof text,
                  "; wind settings of the forest\n[wind]\nmatrices = %d\nleaf_angles = %d\nbend = %.9g\ngust = %.9g\n"
                  "sway_speed = %.9g\nleaf_rock = %.9g\nleaf_rustle = %.9g\nleaf_speed = %.9g\n",
                  s.mMatrices, s.mLeafAngles, s.mBend, s.mGust, s.mSwaySpeed, s.mLeafRock, s.mLeafRustle,
                  s.mLeafSpeed);
    return text;
}

bool WindFileWriter::Save(const std::string& path, const WindFileSettings& settings)
{
    std::ofstream file(path, std::ios::binary);
    file << Format(settings);
    // A file that could not be opened also fails the output above, so one check covers both.
    return static_cast<bool>(file);
}
