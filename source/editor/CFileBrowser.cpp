/*
 * Fills a list with map or scenario file names and turns the user's choice into the editor's map
 * name. Loading the screen looks up its controls, then builds mRows from the map folder or from
 * gScenarioList, as the flags say, and shows those rows in the table. A table command carries only
 * a row number, which is looked up in mRows, so the table and mRows must keep the same order. The
 * name goes to the editor before the result is reported upwards.
 */
#include "source/editor/CFileBrowser.h"

#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorLists.h"
#include "source/editor/EditorMapFile.h"
#include "source/sharedNetwork/CScenarioList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WStringList.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr float kRowHeight = 20.0f;
constexpr float kColumnWidth = 300.0f;
} // namespace

CFileBrowser::CFileBrowser(CVeskEditor& editor, int flags) : mEditor(editor), mFlags(flags)
{
}

std::vector<std::string> CFileBrowser::ListMapFiles()
{
    std::string folder(kEditorMapFolder);
    folder.pop_back(); // no trailing '/'
    std::vector<std::string> names;
    for (const char* suffix : {".m2a", ".m2b"})
    {
        WStringList list;
        WFile::ListDirectory(folder.c_str(), suffix, list, false);
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            names.emplace_back(list.Get(i));
    }
    return names;
}

std::vector<std::string> CFileBrowser::ListScenarioFiles()
{
    std::vector<std::string> names;
    const ScenarioListFile* list = gScenarioList ? gScenarioList->GetList() : nullptr;
    // The list test comes first in the condition: a non-null list implies a non-null
    // gScenarioList, so the count is never asked of a null pointer.
    for (int i = 0; list && i < gScenarioList->GetScenarioCount(); ++i)
    {
        const ScenarioEntry& entry = list->mEntries[static_cast<size_t>(i)];
        // Entries without a file name are skipped, so a row number is not a scenario index: if
        // entry 2 has no name, row 2 shows entry 3.
        if (entry.mDataFile && entry.mDataFile.Get()[0] != '\0')
            names.emplace_back(entry.mDataFile.Get());
    }
    return names;
}

void CFileBrowser::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mTable = dynamic_cast<WTable*>(FindChildByID(kList));
    WASSERT_TEXT(mTable != nullptr, "mTable != NULL");
    mNameField = dynamic_cast<WEditText*>(FindChildByID(kNameField));
    WASSERT_TEXT(mNameField != nullptr, "mFileNameEdit != NULL");
    if (auto* ok = dynamic_cast<WTextButton*>(FindChildByID(kOkButton)))
        ok->SetTextA((mFlags & kFlagLoad) ? "Load" : "Save");
    if (mNameField)
    {
        // Typing goes straight into the name; Enter there is OK.
        mNameField->SetTextA(mEditor.GetMapName());
        FocusControlById(kNameField);
    }

    // Scenarios are tested first because the flags combine: 6 is kFlagLoad plus kFlagScenarios and
    // would otherwise list maps.
    if (mFlags & kFlagScenarios)
        mRows = ListScenarioFiles();
    else if (mFlags & (kFlagSave | kFlagLoad))
        mRows = ListMapFiles();
    else
        mRows.clear();
    EditorFillList(mTable, mRows, kColumnWidth, kRowHeight);
}

int CFileBrowser::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    case WTable::kCmdActivated:
    {
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // A missing selection or a row outside mRows counts as handled and leaves the typed name
        // alone.
        if (!selection || selection->mRow < 0 || selection->mRow >= static_cast<int>(mRows.size()))
            return 1;
        if (mNameField)
            mNameField->SetTextA(mRows[selection->mRow].c_str());
        // The field already holds the row's name here, so a double click takes the same path as
        // OK.
        if (command == WTable::kCmdActivated)
            return HandleCommand(kCmdAccept, nullptr);
        return 1;
    }
    case kCmdAccept:
    {
        if (!mNameField)
            return HandleCommand(kCmdCancel, nullptr);
        char name[256] = {};
        mNameField->GetTextBox().GetText(name, sizeof(name));
        mEditor.SetMapName(name);
        ReportToSuper(kCmdAccept);
        return 1;
    }
    case kCmdCancel:
        ReportToSuper(kCmdCancel);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
