#include "source/gameiface/CTerritoryPopup.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Io/WInputEvent.h"

namespace
{
constexpr int kKeyEscapeCode = 27;
}

CTerritoryPopup::CTerritoryPopup(WGraphicGroup* parent) : WMenuScreen(parent) {}

int32_t CTerritoryPopup::SetOffered(int32_t index, int32_t value)
{
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(kTerritoryCount))
        mOffered[index] = value;
    return index;
}

int32_t CTerritoryPopup::IsOffered(int32_t index) const
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kTerritoryCount) ? mOffered[index] : 0;
}

int32_t CTerritoryPopup::TerritoryOfButton(uint32_t id)
{
    for (int i = 0; i < kTerritoryCount; ++i)
    {
        if (kButtonIds[i] == id)
            return i;
    }
    return kNoTerritory;
}

void CTerritoryPopup::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Hidden buttons keep their places: the offered ones do not move together.
    for (int i = 0; i < kTerritoryCount; ++i)
    {
        WGraphic* const button = FindChildByID(static_cast<int>(kButtonIds[i]));
        WASSERT_TEXT(button != nullptr, "territoryButton != NULL");
        if (button != nullptr)
            button->SetVisible(mOffered[i] != 0);
    }
    WGraphic* const ok = FindChildByID(static_cast<int>(kOkButtonId));
    WASSERT_TEXT(ok != nullptr, "okButton != NULL");
    if (ok != nullptr)
        ok->SetVisible(false);
    // The layout's focus may have fallen on a hidden button, which a key would then press:
    // the popup holds the keyboard itself, and only clicks choose.
    SwitchTarget(this);
}

int CTerritoryPopup::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputKeyDown && data.mCode == kKeyEscapeCode)
    {
        ReportToSuper(kNoTerritory);
        return 1;
    }
    // Past the screen's own focus moves: Enter and the arrows do not walk the buttons.
    return WCommander::HandleInputEvent(type, data);
}

int CTerritoryPopup::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdButton)
    {
        const int32_t territory =
            ioParam != nullptr ? TerritoryOfButton(static_cast<uint32_t>(*static_cast<const int32_t*>(ioParam)))
                               : kNoTerritory;
        ReportToSuper(territory);
        return 1;
    }
    if (command == kCmdCancel)
    {
        ReportToSuper(kNoTerritory);
        return 1;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
