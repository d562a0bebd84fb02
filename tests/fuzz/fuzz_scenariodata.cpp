// A quest scenario file: any bytes as a scenario data file. A file that is taken is read whole
// (every text to its end) and exported; a refused one leaves the model as it was.

#include "corvalib/Io/WSlkImage.h"
#include "source/editor/ScenarioDataModel.h"
#include "source/editor/ScenarioExport.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("quest.slb", data, size))
        return 0;
    ScenarioDataModel model;
    model.mValues.mMap = 'KEEP';
    if (!ScenarioDataModel::Load("quest.slb", model))
    {
        if (model.mValues.mMap != 'KEEP' || !model.mAiActions.empty())
            __builtin_trap();
        return 0;
    }
    size_t texts = 0;
    for (const auto& list : {&model.mAiActions, &model.mVictoryConditions, &model.mFailureConditions})
        for (const ScenarioActionEntry& entry : *list)
            texts += FuzzTouchText(entry.mText.c_str());
    for (const AiEventEntry& event : model.mAiEvents)
        texts += FuzzTouchText(event.mTriggerText.c_str());
    std::string sheet;
    std::string error;
    if (!ScenarioExportBuild(model, sheet, error) && error.empty())
        __builtin_trap();
    return texts == SIZE_MAX ? 1 : 0;
}
