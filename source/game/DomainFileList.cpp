/*
 * Turns a relocatable list file into strings, checking each pointer against the loaded image
 * before following it.
 */
#include "source/game/DomainFileList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WSlkImage.h"

std::vector<std::string> ReadEventMapSetList(const char* fileName)
{
    std::vector<std::string> names;
    WSlkImage image;
    if (!image.Load(fileName, false))
    {
        LogMessage("Can't read %s\n", fileName);
        return names;
    }
    const auto* root = static_cast<const DomainFileListRoot*>(image.GetData());
    // The root must lie in the image before mCount may be read. A count of 0 skips the table check
    // and gives an empty list without a log line.
    if (!image.HoldsRecords(root, 1) || root->mCount < 0 ||
        (root->mCount > 0 && !image.HoldsRecords(root->mNames.Get(), root->mCount)))
    {
        LogMessage("%s refused: its names do not lie inside it\n", fileName);
        return names;
    }
    for (int32_t i = 0; i < root->mCount; ++i)
    {
        const char* name = root->mNames.Get()[i].Get();
        if (name == nullptr || !image.HoldsText(name))
        {
            LogMessage("%s: name %d refused\n", fileName, i);
            continue;
        }
        names.emplace_back(name);
    }
    return names;
}
