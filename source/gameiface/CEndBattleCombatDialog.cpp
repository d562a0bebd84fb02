/*
 * Turns the own army's block of gPlayerStats into a table with one row per unit, and keeps the
 * table, its slider and mFirstShownRow together. Loading the screen binds the widgets and then
 * calls FillTable, which loads a row layout for each record and has FillRow write it. Slider
 * messages, wheel events and the row commands end in ScrollTo, which sets the first shown row. The
 * code of the screen to go to is kept in a file-wide variable instead of the dialog, so the caller
 * can read it once the modal run is over.
 */
#include "source/gameiface/CEndBattleCombatDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/game/CVeskBattle.h"
#include "source/game/CVeskGame.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/EndBattleStats.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Outlives the dialog objects: the summary calls ResetEndCode before a run and GetEndCode after
// it, without needing the dialog that set the code.
int32_t sEndCode = 0;

// The format takes one or two ints; with a single %d the second argument is passed but ignored by
// snprintf. A null box is passed over, so the other boxes of a row are still filled.
void SetNumberText(WTextBox* box, const char* format, int32_t first, int32_t second = 0)
{
    if (box == nullptr)
        return;
    char text[48];
    std::snprintf(text, sizeof text, format, first, second);
    box->SetTextA(text);
}

// Goes from the record to the live unit by way of the world, the block's army index and the unit's
// index in that army. The result is null when there is no world or army, or when the index is past
// the army's last unit.
const CUnitAI* ResultUnit(const BattleUnitResultStats& record, int32_t block)
{
    const CGameClientObject* world = gPlayerStats.mWorld;
    const CBattleArmy* army = world != nullptr ? world->GetArmy(gPlayerStats.mArmyIndex[block]) : nullptr;
    if (army == nullptr || record.mUnitIndex >= army->GetUnitCount())
        return nullptr;
    return army->GetUnits()[record.mUnitIndex];
}

void FillRow(WGraphic2D& row, const BattleUnitResultStats& record, int32_t block)
{
    auto* group = dynamic_cast<WGraphicGroup*>(&row);
    auto* name = FindAssertedIn<WTextBox>(group, 'tidp', "unitNameTextBox");
    auto* type = FindAssertedIn<WTextBox>(group, 'type', "unitTypeTextBox");
    auto* total = FindAssertedIn<WTextBox>(group, 'ttrp', "unitsTotalTextBox");
    auto* dead = FindAssertedIn<WTextBox>(group, 'dead', "unitsDeadTextBox");
    auto* experience = FindAssertedIn<WTextBox>(group, 'xpdp', "expGainedTextBox");
    auto* level = FindAssertedIn<WTextBox>(group, 'levl', "levelTextBox");
    auto* bar = FindAssertedIn<WFillBar>(group, 'xpbr', "expBar");
    auto* routed = FindAssertedIn<WGraphic2D>(group, 'rout', "unitRouted");
    auto* levelUp = FindAssertedIn<WGraphic2D>(group, 'lvls', "unitLevelUp");
    if (name != nullptr)
    {
        // The name may fill its whole array without a closing zero, so strnlen ends the read at
        // the array's size.
        const std::u16string wide = NetUtf8ToWide(std::string(record.mName, strnlen(record.mName, sizeof record.mName)));
        name->SetTextW(wide.c_str());
    }
    if (type != nullptr)
    {
        std::u16string typeName;
        // Only a record whose mValue22 is 0 has mFirstValue looked up as a card. Without a card
        // the box is still written, with empty text, so it does not keep what the layout put
        // there.
        const CARDDEF* card = record.mValue22 == 0 && gCardList != nullptr ? gCardList->GetCard(record.mFirstValue) : nullptr;
        if (card != nullptr)
            gTextDatabase.Localize(card->name.Get() != nullptr ? card->name.Get() : "", typeName);
        type->SetTextW(typeName.c_str());
    }
    // A result naming no unit of the army counts no troops.
    const CUnitAI* unit = ResultUnit(record, block);
    SetNumberText(total, "%d", unit != nullptr ? unit->GetTroopCount() : 0);
    SetNumberText(dead, "%d (%d)", record.mValues[2], record.mValues[1]);
    SetNumberText(experience, "%d (%d)", static_cast<uint16_t>(record.mValue12), static_cast<int32_t>(record.mValue16));
    // The level is stored from 0 and shown from 1: a mValue14 of 4 reads 5.
    SetNumberText(level, "%d", record.mValue14 + 1);
    if (routed != nullptr)
    {
        routed->SetHelpText("", false);
        routed->SetVisible(false);
    }
    if (levelUp != nullptr)
    {
        levelUp->SetHelpText("", false);
        levelUp->SetVisible(record.mByte20 != 0);
    }
    if (bar != nullptr)
    {
        // The fills are range, before, after. The summary's ShowExperience puts the last two the
        // other way round, so the indices cannot be carried over between the two bars.
        const UnitExperienceFills fills = ComputeUnitExperienceFills(record.mValue14, static_cast<uint16_t>(record.mValue12),
                                                                     record.mValue16);
        if (bar->GetFillCount() != 3)
            bar->SetFillCount(3);
        bar->SetFillValue(0, static_cast<float>(fills.mRange), false);
        bar->SetFillValue(1, static_cast<float>(fills.mBefore), false);
        bar->SetFillValue(2, static_cast<float>(fills.mAfter), false);
    }
}
} // namespace

CEndBattleCombatDialog::CEndBattleCombatDialog() : WMenuScreen(nullptr)
{
}

CEndBattleCombatDialog::~CEndBattleCombatDialog() = default;

int32_t CEndBattleCombatDialog::GetEndCode()
{
    return sEndCode;
}

void CEndBattleCombatDialog::ResetEndCode()
{
    sEndCode = 0;
}

void CEndBattleCombatDialog::OnScreenLoaded(ScreenData* data)
{
    // The base loads the screen first, then the widgets are looked up, and FillTable comes last
    // because it needs the table and sets the slider's range.
    WMenuScreen::OnScreenLoaded(data);
    if (gVeskBattle != nullptr)
        gVeskBattle->SetBattleEnding();
    m_StatsTable = FindAssertedIn<WTable>(this, 'untb', "m_StatsTable");
    m_StatsSlider = BindScrollBar(*this, 'sldr', 'slic', "m_StatsSlider", kSliderMessage);
    if (m_StatsSlider != nullptr)
        AddInputMap(m_StatsSlider);
    FillTable();
}

void CEndBattleCombatDialog::FillTable()
{
    WASSERT_TEXT(m_StatsTable != nullptr, "m_StatsTable");
    WASSERT_TEXT(gCardList != nullptr && gCardList->IsSetup(), "gCardList->IsSetup()");
    if (m_StatsTable == nullptr)
        return;
    auto* staging = FindAssertedIn<WGraphic2DGroup>(this, 'tblc', "superGraphic");
    m_StatsTable->Clear();
    mFirstShownRow = 0;
    const int32_t block = OwnResultBlock();
    // The count comes from the results and is held to the size of the record array: -1 gives no
    // rows, and anything above kResultUnits gives kResultUnits. A negative block must not be used
    // as an index, so it also gives 0.
    const int32_t count = block >= 0 ? std::clamp<int32_t>(gPlayerStats.mUnitCount[block], 0, kResultUnits) : 0;
    if (count > 0)
        m_StatsTable->AddColumns(1);
    for (int32_t i = 0; i < count; ++i)
    {
        // Record i is table row i. The row is added before its layout is loaded, so a failed load
        // leaves an empty row and later records keep their places.
        m_StatsTable->AddRow();
        WGraphic2D* row = AddTableCell(*m_StatsTable, kRowLayout, staging != nullptr ? staging : static_cast<WGraphic2D*>(this),
                                       this, 0, i);
        WASSERT_TEXT(row != nullptr, "rowData");
        if (row != nullptr)
            FillRow(*row, gPlayerStats.mUnits[block][i], block);
    }
    // The slider's value is the first shown row, so its top is the count less the 13 rows in view:
    // 20 units give 0 to 7, and 13 or fewer give 0 to 0.
    if (m_StatsSlider != nullptr)
        m_StatsSlider->SetRange(0, std::max(count - kVisibleRows, 0));
    m_StatsTable->LayoutCells();
    m_StatsTable->SetEnabled(false);
}

void CEndBattleCombatDialog::ScrollTo(int32_t row)
{
    WASSERT_TEXT(m_StatsTable != nullptr, "m_StatsTable");
    WASSERT_TEXT(m_StatsSlider != nullptr, "m_StatsSlider");
    // rows stays 0 when the table is missing, so the return below also guards the use of
    // *m_StatsTable.
    int columns = 0;
    int rows = 0;
    if (m_StatsTable != nullptr)
        m_StatsTable->GetDimensions(&columns, &rows);
    if (rows <= 0)
        return;
    mFirstShownRow = ScrollTableRows(*this, 'scct', "Scroller", *m_StatsTable, m_StatsSlider, row, rows - kVisibleRows);
}

void CEndBattleCombatDialog::ListenToMessage(int message, void* ioParam)
{
    // The slider has the 31 messages from 2000 to 2030. Only 2000 scrolls; the others end here and
    // do not reach the base class.
    if (message >= kSliderMessage && message <= kSliderMessage + 30)
    {
        WASSERT_TEXT(m_StatsSlider != nullptr, "m_StatsSlider");
        if (message == kSliderMessage && m_StatsSlider != nullptr)
            ScrollTo(m_StatsSlider->GetValue());
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

int CEndBattleCombatDialog::HandleInputEvent(int type, WInputEventData data)
{
    // A positive wheel code moves the view up: at first row 5, a code of 1 asks for row 4. The
    // base class gets the event as well.
    if (type == kInputWheel)
        ScrollTo(mFirstShownRow - static_cast<int32_t>(data.mCode));
    return WMenuScreen::HandleInputEvent(type, data);
}

int CEndBattleCombatDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        auto* scroller = FindIn<WScrollView>(this, 'scct');
        WASSERT_TEXT(m_StatsTable != nullptr, "m_StatsTable");
        WASSERT_TEXT(scroller != nullptr, "Scroller");
        if (m_StatsTable != nullptr && scroller != nullptr)
            m_StatsTable->ScrollToSelection(scroller);
        break;
    }
    case kCmdCode:
    {
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        if (ioParam == nullptr)
            return 1;
        // Stored before the report, because the summary reads it after the modal run. 'CDTL' asks
        // for the screen already shown, so it is consumed without a report.
        sEndCode = *static_cast<const int32_t*>(ioParam);
        if (sEndCode == 'CDTL')
            return 1;
        ReportToSuper(kCmdCode);
        break;
    }
    case kCmdRowUp:
        ScrollTo(mFirstShownRow - 1);
        break;
    case kCmdRowDown:
        ScrollTo(mFirstShownRow + 1);
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void CEndBattleCombatDialog::Update()
{
    // The world stays off behind the results.
    if (gWorld != nullptr)
        gWorld->SetVisible(false);
    WMenuScreen::Update();
}
