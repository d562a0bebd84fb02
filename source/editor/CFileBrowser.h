#pragma once
// The editor's file browser ("gui/HUD/file_browser.slb"): the saved maps (rip/maps, the ".m2a"
// files, then the ".m2b" ones), or the scenarios' data files for quest loading, in a list and a
// name field. A picked row's name goes into the
// field, a double click confirms it; OK hands the field's text to the editor as its map name and
// reports 900, Cancel reports 901. The OK button reads "Load" or "Save".

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>
#include <vector>

class CVeskEditor;
class WEditText;
class WTable;

class CFileBrowser : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/file_browser.slb";
    static constexpr int32_t kList = 'FilT';
    static constexpr int32_t kNameField = 'FlNI';
    static constexpr int32_t kOkButton = 'okay';
    static constexpr int kFlagSave = 1;
    static constexpr int kFlagLoad = 2;
    static constexpr int kFlagScenarios = 4; // quest loading: the scenarios' data files, not maps

    CFileBrowser(CVeskEditor& editor, int flags);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    // The map files the browser lists, in its order.
    static std::vector<std::string> ListMapFiles();
    // The data files of gScenarioList's entries, in list order (none without a list).
    static std::vector<std::string> ListScenarioFiles();
    const std::vector<std::string>& GetRows() const { return mRows; }

private:
    CVeskEditor& mEditor;
    int mFlags;
    WTable* mTable = nullptr;
    WEditText* mNameField = nullptr;
    std::vector<std::string> mRows;
};
