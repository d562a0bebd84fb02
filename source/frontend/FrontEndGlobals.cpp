/*
 * Loads the god and flag lists, checks them completely before publishing them through the two
 * globals, and paints flag images from the pattern files the flag list names. Each global points
 * into the block held by its file image, so texts handed out by the getters last only until that
 * list is freed or, for gods, reloaded. Drawing loads the flag list on demand, reads up to two
 * patterns and colours them into one RGBA buffer, which CreateFlagPixmap uploads.
 */
#include "source/frontend/FrontEndGlobals.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkImage.h"

#include <algorithm>
#include <utility>
#include <vector>

const GodList* gGodFileList = nullptr;
const FlagList* gFlagList = nullptr;

namespace
{
// The loaded files behind the two globals; their lengths let the checks below bound every read.
WSlkImage gGodListFile;
WSlkImage gFlagListFile;

constexpr uint32_t kMaxListCount = 999;

// One of the two halves of a list root: a count and its array of text pointers.
bool ListTextsLieInFile(const WSlkImage& file, const char* fileName, const char* what, uint32_t count,
                        const RelPtr<const RelPtr<const char>>& texts)
{
    // The count comes from the file, so it is limited before it sizes the array check and the loop
    // below.
    if (count < 1 || count > kMaxListCount)
    {
        LogMessage("%s refused: %u %s (1 to %u allowed)\n", fileName, count, what, kMaxListCount);
        return false;
    }
    // This must come before the loop: reading texts[i] already reads the array inside the file.
    if (!file.HoldsRecords(texts.Get(), count))
    {
        LogMessage("%s refused: the %u %s do not lie inside the file\n", fileName, count, what);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* text = texts[i].Get();
        if (text == nullptr || !file.HoldsText(text))
        {
            LogMessage("%s refused: entry %u of the %s is not a text inside the file\n", fileName, i, what);
            return false;
        }
    }
    return true;
}

// Loads a list file; false (logged, image left empty) when missing, too short or lying.
template <typename Root>
bool LoadListFile(const char* fileName, WSlkImage& outFile)
{
    // Loaded into a local image, so a failure leaves outFile as it was.
    WSlkImage file;
    if (!file.Load(fileName, true))
    {
        LogMessage("%s could not be loaded\n", fileName);
        return false;
    }
    // The callers read the root's fields straight after this, so all 16 bytes must be present.
    if (file.GetLength() < static_cast<int32_t>(sizeof(Root)))
    {
        LogMessage("%s refused: %d bytes, too short for its header\n", fileName, file.GetLength());
        return false;
    }
    outFile = std::move(file);
    return true;
}

// The one bounds check behind the four name getters: with a count of 5, index 4 is the last entry
// and 5 gives null.
const char* ListEntry(const RelPtr<const RelPtr<const char>>& texts, uint32_t count, uint32_t index)
{
    return index < count ? texts[index].Get() : nullptr;
}

// Writes the bytes in R, G, B, A order; the opacity comes from the caller, not from the colour's
// own opacity byte.
void FillRgb(uint8_t* pixel, const FlagColour& colour, uint8_t opacity)
{
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
    pixel[3] = opacity;
}

// Both layers share one loader; the layer selects the file list and the assertion texts.
enum class FlagLayer
{
    Flag,
    Symbol
};

// The layer's pattern, or an empty buffer when the list, the index or the file is not usable
// (each logged): a short file or an index past the list would be read out of bounds, so the layer
// is skipped.
std::vector<uint8_t> LoadLayerPattern(FlagLayer layer, uint8_t index)
{
    if (gFlagList == nullptr)
    {
        WASSERT_TEXT(false, "gFlagList");
        return {};
    }
    const bool isFlag = layer == FlagLayer::Flag;
    const char* fileName = isFlag ? GetFlagFile(index) : GetSymbolFile(index);
    if (fileName == nullptr)
    {
        WASSERT_TEXT(false, isFlag ? "flagData->flagIndex < gFlagList->numFlags"
                                   : "flagData->symbolIndex < gFlagList->numSymbols");
        return {};
    }
    const void* data = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(fileName, &data, &length) != 0 || data == nullptr)
    {
        LogMessage("Flag pattern %s could not be loaded\n", fileName);
        return {};
    }
    std::vector<uint8_t> pattern;
    // Only an exact length is accepted, because the drawing loops run over the pattern's size:
    // 8192 bytes at 4 output bytes each fill the pixel buffer exactly.
    if (length == static_cast<int32_t>(kFlagPatternBytes))
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        pattern.assign(bytes, bytes + kFlagPatternBytes);
    }
    else
    {
        WASSERT_TEXT(false, isFlag ? "len == flagWidth * flagHeight" : "len == symbolWidth * symbolHeight");
        LogMessage("Flag pattern %s refused: %d bytes, %zu expected\n", fileName, length, kFlagPatternBytes);
    }
    // Reached for a refused length too, so the file buffer is released either way; the accepted
    // bytes were copied before this.
    WFile::FreeFile(data);
    return pattern;
}
} // namespace

void LoadGodList()
{
    // Reloading without freeing the earlier block would leak it at every front-end start.
    FreeGodList();
    // The earlier list is already gone here, so any return below leaves the global null rather
    // than the old list.
    WSlkImage file;
    if (!LoadListFile<GodList>(kGodListFile, file))
        return;
    const auto* root = static_cast<const GodList*>(file.GetData());
    WASSERT_TEXT(root->numGodNames < 1000, "gGodFileList->numGodNames < 1000");
    WASSERT_TEXT(root->numGodNames > 0, "gGodFileList->numGodNames > 0");
    WASSERT_TEXT(root->numGodFiles < 1000, "gGodFileList->numGodFiles < 1000");
    WASSERT_TEXT(root->numGodFiles > 0, "gGodFileList->numGodFiles > 0");
    if (!ListTextsLieInFile(file, kGodListFile, "god names", root->numGodNames, root->godNames) ||
        !ListTextsLieInFile(file, kGodListFile, "god files", root->numGodFiles, root->godFiles))
        return;
    // The screens read a god's name with the index they count by numGodFiles.
    if (root->numGodNames < root->numGodFiles)
    {
        LogMessage("%s refused: %u names for %u gods\n", kGodListFile, root->numGodNames, root->numGodFiles);
        return;
    }
    // The root pointer was taken before this move, so it relies on the move handing over the same
    // block at the same address.
    gGodListFile = std::move(file);
    gGodFileList = root;
}

void FreeGodList()
{
    // The global is cleared before its block is freed, so it never points at released memory.
    gGodFileList = nullptr;
    gGodListFile.Free();
}

void LoadFlagList()
{
    // Makes repeated calls cheap once a list is loaded; after a refusal the global is still null,
    // so the next call tries the file again.
    if (gFlagList != nullptr)
        return;
    WSlkImage file;
    if (!LoadListFile<FlagList>(kFlagListFile, file))
        return;
    const auto* root = static_cast<const FlagList*>(file.GetData());
    WASSERT_TEXT(root->numFlags < 1000, "gFlagList->numFlags < 1000");
    WASSERT_TEXT(root->numFlags > 0, "gFlagList->numFlags > 0");
    WASSERT_TEXT(root->numSymbols < 1000, "gFlagList->numSymbols < 1000");
    WASSERT_TEXT(root->numSymbols > 0, "gFlagList->numSymbols > 0");
    if (!ListTextsLieInFile(file, kFlagListFile, "flags", root->numFlags, root->flagFiles) ||
        !ListTextsLieInFile(file, kFlagListFile, "symbols", root->numSymbols, root->symbolFiles))
        return;
    gFlagListFile = std::move(file);
    gFlagList = root;
}

void FreeFlagList()
{
    gFlagList = nullptr;
    gFlagListFile.Free();
}

uint32_t GetNumFlags()
{
    WASSERT_TEXT(gFlagList != nullptr, "gFlagList");
    return gFlagList != nullptr ? gFlagList->numFlags : 0;
}

uint32_t GetNumSymbols()
{
    WASSERT_TEXT(gFlagList != nullptr, "gFlagList");
    return gFlagList != nullptr ? gFlagList->numSymbols : 0;
}

const char* GetGodName(uint32_t godIndex)
{
    return gGodFileList ? ListEntry(gGodFileList->godNames, gGodFileList->numGodNames, godIndex) : nullptr;
}

const char* GetGodFile(uint32_t godIndex)
{
    return gGodFileList ? ListEntry(gGodFileList->godFiles, gGodFileList->numGodFiles, godIndex) : nullptr;
}

const char* GetFlagFile(uint32_t flagIndex)
{
    return gFlagList ? ListEntry(gFlagList->flagFiles, gFlagList->numFlags, flagIndex) : nullptr;
}

const char* GetSymbolFile(uint32_t symbolIndex)
{
    return gFlagList ? ListEntry(gFlagList->symbolFiles, gFlagList->numSymbols, symbolIndex) : nullptr;
}

void DrawFlagPixels(const FlagData& flagData, bool drawFlag, bool drawSymbol,
                    std::span<uint8_t, kFlagPixelBytes> outPixels)
{
    LoadFlagList();
    // Needed because the layers skip pixels: an empty flag byte writes nothing and keeps this
    // transparent black.
    std::fill(outPixels.begin(), outPixels.end(), uint8_t{0});

    // A layer that is switched off or could not be loaded is an empty vector, so its loop below
    // does not run.
    const std::vector<uint8_t> flag = drawFlag ? LoadLayerPattern(FlagLayer::Flag, flagData.flagIndex)
                                               : std::vector<uint8_t>{};
    const std::vector<uint8_t> symbol = drawSymbol ? LoadLayerPattern(FlagLayer::Symbol, flagData.symbolIndex)
                                                   : std::vector<uint8_t>{};

    bool unknownFlagValue = false;
    for (size_t i = 0; i < flag.size(); ++i)
    {
        // Pattern byte i becomes the four bytes from 4 * i: pixel (3, 2) is pattern byte 131 and
        // starts at output byte 524.
        uint8_t* pixel = outPixels.data() + 4 * i;
        if (flag[i] == kFlagPatternFirst)
            FillRgb(pixel, flagData.flagColor1, 255);
        else if (flag[i] == kFlagPatternSecond)
            FillRgb(pixel, flagData.flagColor2, 255);
        else if (flag[i] != kFlagPatternEmpty)
            unknownFlagValue = true;
    }
    // Once per image rather than once per stray byte: a damaged pattern would flood the log.
    WASSERT_TEXT(!unknownFlagValue, "0");

    // Runs after the flag so that the symbol covers it; empty symbol bytes leave a drawn flag
    // visible. The test is on drawFlag, not on a loaded pattern, so a requested flag that failed
    // to load leaves those pixels transparent black.
    for (size_t i = 0; i < symbol.size(); ++i)
    {
        uint8_t* pixel = outPixels.data() + 4 * i;
        if (symbol[i] == kFlagPatternFirst)
            FillRgb(pixel, flagData.symbolColor1, 255);
        else if (symbol[i] == kFlagPatternSecond)
            FillRgb(pixel, flagData.symbolColor2, 255);
        else if (symbol[i] == kFlagPatternEmpty && !drawFlag)
            FillRgb(pixel, flagData.symbolColor1, 0);
    }
}

WPixmap* CreateFlagPixmap(const FlagData* flagData, bool drawFlag, bool drawSymbol)
{
    WASSERT_TEXT(flagData != nullptr, "flagData");
    // Starts zeroed, so a null description still yields a full-size, fully transparent image.
    std::vector<uint8_t> pixels(kFlagPixelBytes, 0);
    if (flagData != nullptr)
        DrawFlagPixels(*flagData, drawFlag, drawSymbol, std::span<uint8_t, kFlagPixelBytes>(pixels));
    else
        LoadFlagList();

    auto* pixmap = new WPixmap();
    pixmap->SetData(pixels.data(), pixels.size(), kFlagWidth, kFlagHeight, WPixmap::kPixelRGBA, true, 1);
    pixmap->Upload();
    return pixmap;
}

uint8_t BitIndex(uint8_t bits)
{
    uint8_t index = 0;
    // Only the highest set bit counts: 6 goes to 3, then 1, and gives 2. Zero skips the loop and
    // gives 0, the same as 1, so callers cannot tell no faction from the first one.
    while (bits > 1)
    {
        bits = static_cast<uint8_t>(bits >> 1);
        ++index;
    }
    return index;
}
