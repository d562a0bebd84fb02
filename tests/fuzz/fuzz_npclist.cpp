// The advisor table "cards/npc_list.slb" as the quest panel loads it: any bytes as the file, then
// one line queued for every advisor index the table could name and a few past it.

#include "source/gameiface/CQuestDialog.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("cards");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput(CQuestDialog::kNpcList, data, size))
        return 0;
    CQuestDialog dialog(nullptr);
    dialog.OnScreenLoaded(nullptr);
    for (int32_t advisor = -2; advisor < dialog.GetAdvisorCount() + 2 && advisor < 64; ++advisor)
        dialog.QueueAdvisorLine(advisor, "line");
    return 0;
}
