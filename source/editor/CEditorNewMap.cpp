/*
 * Takes the new-map dialog's entries through a check and into the creator's variables. Accepting
 * reads the width, then the height, both under one parsing rule; the first bad side brings up a
 * message and ends the command with nothing stored. Once both pass, the three outputs are filled
 * before the acceptance is reported upwards, so whoever receives the report can read them at once.
 */
#include "source/editor/CEditorNewMap.h"

#include "source/frontend/CMsgDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Graphics/WTextBox.h"

#include <cstdio>
#include <cstdlib>

CEditorNewMap::CEditorNewMap(char* outName, int32_t* outWidth, int32_t* outHeight)
    : mNamePtr(outName), mWidthPtr(outWidth), mHeightPtr(outHeight)
{
}

int CEditorNewMap::ParseSide(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty or non-numeric text leaves end at the start. "64" passes; "0", "13" and "70" give -1.
    if (end == text.c_str() || value < 2 || value > kMaxSide || value % 2 != 0)
        return -1;
    return static_cast<int>(value);
}

std::string CEditorNewMap::FieldText(int32_t id) const
{
    const auto* field = dynamic_cast<const WEditText*>(const_cast<CEditorNewMap*>(this)->FindChildByID(id));
    WASSERT_TEXT(field != nullptr, "editText");
    // A missing field reads as empty text, which ParseSide then refuses as a side.
    if (!field)
        return {};
    char text[256] = {};
    field->GetTextBox().GetText(text, sizeof(text));
    return text;
}

void CEditorNewMap::Refuse(const char* format) const
{
    char text[128];
    std::snprintf(text, sizeof(text), format, kMaxSide);
    CMsgDialog dialog;
    dialog.Show("$Error.Input Error", text, "OK", kCmdAccept);
}

int CEditorNewMap::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdCancel)
    {
        ReportToSuper(kCmdCancel);
        return 1;
    }
    if (command != kCmdAccept)
        return WMenuScreen::HandleCommand(command, ioParam);
    const int width = ParseSide(FieldText(kWidthField));
    if (width < 0)
    {
        Refuse("Width must be an EVEN number between 1 and %d");
        return 1;
    }
    const int height = ParseSide(FieldText(kHeightField));
    if (height < 0)
    {
        Refuse("Height must be an EVEN number between 1 and %d");
        return 1;
    }
    *mWidthPtr = width;
    *mHeightPtr = height;
    // The size matches the creator's 256-character buffer, so a longer name is cut and still
    // terminated.
    std::snprintf(mNamePtr, 256, "%s", FieldText(kNameField).c_str());
    ReportToSuper(kCmdAccept);
    return 1;
}
