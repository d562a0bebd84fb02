// Image loading of the graphics utilities: image archives through the shared image cache.

#include "corvalib/Graphics/WGraphicUtils.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstring>

namespace WGraphicUtils
{
WImageSPA* LoadImage(const char* fileName, int wrap)
{
    if (!fileName)
        return nullptr;
    char name[256];
    // A name of 255 characters still fits with its terminator; the strcpy below depends on this
    // test.
    if (std::strlen(fileName) >= sizeof(name))
    {
        LogMessage("LoadImage: name too long: %.64s...\n", fileName);
        return nullptr;
    }
    std::strcpy(name, fileName);
    if (!ReplaceExtension(name, ".spa"))
        return nullptr;
    // The cache hands the same archive to everyone who asks for that name, so the wrap mode set
    // below replaces the one an earlier caller chose.
    WImageSPA* image = WImageSPA::Acquire(name, true);
    WASSERT_TEXT(image != nullptr, "image != NULL");
    if (image)
        image->SetWrap(wrap);
    return image;
}

void ReleaseImage(WImageSPA*& inOutImage)
{
    if (inOutImage)
        WImageSPA::Release(&inOutImage);
    inOutImage = nullptr;
}
} // namespace WGraphicUtils
