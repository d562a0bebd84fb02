/*
 * Runs the paged build panel as a view of the domain mode and the nation's records. OnScreenLoaded
 * turns the layout's buttons into type buttons and derives the grid. RefreshGifts, run on load and
 * on each gift message, puts the free counts on the buttons, adds buttons where needed and works
 * out the number of pages. RefreshList reads those counts back from the button texts to build
 * tooltips and enabled states. A click returns through HandleCommand as a type index for the mode,
 * whose chosen type and last placement result then feed the text line.
 */
#include "source/gameiface/CBuildDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WStdList.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t kBuildContainer = 'coct';
constexpr int32_t kButtonContainer = 'btct';
constexpr int32_t kChosenText = 'bltx';
constexpr int32_t kPageGroup = 'Page';
constexpr int32_t kPreviousButton = 'pglf';
constexpr int32_t kNextButton = 'pgri';
constexpr int32_t kPageText = 'ptxt';
constexpr int32_t kUndoButton = 'undo';
constexpr int32_t kClearButton = 'Rest';
constexpr uint32_t kButtonFont = 'MED2';
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kFreeColour = ColourWord(128, 255, 128);
constexpr uint32_t kShortColour = ColourWord(255, 52, 42);
constexpr uint32_t kErrorColour = ColourWord(255, 0, 0);

std::u16string Localized(const char* key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return text;
}

// TooltipOf takes an empty result to mean that no free building of the type is left.
std::u16string ButtonText(const WSpriteButton& button)
{
    char text[32] = {};
    button.GetText(text, sizeof(text));
    return NetUtf8ToWide(text);
}

// Accepts a null record, so callers can pass the result of a type lookup unchecked; a null or
// nameless record gives an empty text.
std::u16string TypeName(const BuildingTypeInfo* info)
{
    if (info == nullptr || info->name.Get() == nullptr)
        return {};
    return Localized(info->name.Get());
}
} // namespace

// Remembers the mode that is current now; HandleInputEvent later compares it with the one current
// at that time.
CBuildDialog::CBuildDialog(WGraphicGroup* parent) : WMenuScreen(parent), mDomain(CVeskDomain::Current())
{
}

CBuildDialog::~CBuildDialog() = default;

bool CBuildDialog::IsStandardBuildType(int32_t type)
{
    switch (type)
    {
    case 1: case 2: case 3: case 6: case 7: case 8: case 9: case 10:
    case 12: case 15: case 16: case 17: case 28: case 32:
        return true;
    default:
        return false;
    }
}

const char* CBuildDialog::PlacementErrorKey(int32_t error, int32_t sizeClass)
{
    switch (error)
    {
    case 1: return "$Gui.Domain.Build Errors.Invalid Location";
    case 2: return "$Gui.Domain.Build Errors.Location Occupied";
    case 3: return "$Gui.Domain.Build Errors.Steep Terrain";
    case 4: return "$Gui.Domain.Build Errors.Designated Location";
    case 5: return "$Gui.Domain.Build Errors.Location Reserved";
    case 6: return "$Gui.Domain.Build Errors.Only Adjacent To Wall";
    case 7:
        return sizeClass < 2 ? "$Gui.Domain.Build Errors.Adjacent To Large"
                             : "$Gui.Domain.Build Errors.No Adjacent Structures";
    case 8: return "$Gui.Domain.Build Errors.Close To Reserved Location";
    case 9: return "$Gui.Domain.Build Errors.Close To Wall";
    case 10: return "$Gui.Domain.Build Errors.Adjacent In a Row";
    case 11: return "$Gui.Domain.Build Errors.Obstructs";
    case 12: return "$Gui.Domain.Build Errors.Out of Bounds";
    default: return nullptr;
    }
}

// Gifts of types 7, 12 and 7 give {7, 2} and {12, 1}. Null items are skipped, and an empty list
// gives an empty result.
std::vector<std::pair<int32_t, int32_t>> CBuildDialog::CountGiftsByType(const WStdList& gifts)
{
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (int i = 0; i < gifts.GetCount(); ++i)
    {
        const auto* const gift = static_cast<const GiftRecord*>(gifts.GetItemAddress(i));
        if (gift == nullptr)
            continue;
        auto entry = std::find_if(counts.begin(), counts.end(),
                                  [gift](const auto& counted) { return counted.first == gift->buildingType; });
        if (entry == counts.end())
            counts.emplace_back(gift->buildingType, 1);
        else
            ++entry->second;
    }
    return counts;
}

std::pair<int32_t, int32_t> CBuildDialog::GridOf(float width, float height)
{
    // A container narrower or lower than one cell still holds one column and one row, so the
    // paging never divides by zero.
    const int32_t columns = (static_cast<int32_t>(width) + 2) / kCellSize;
    // Columns are allowed a missing gap after the last button, rows are not: a container of 198 by
    // 198 holds (198 + 2) / 50 = 4 columns but 198 / 50 = 3 rows.
    const int32_t rows = static_cast<int32_t>(height) / kCellSize;
    return {std::max(columns, 1), std::max(rows, 1)};
}

// Virtual, so a subclass can supply prices; TooltipOf reads the gold, wood and stone fields of the
// result.
domain::Costs CBuildDialog::CostsOf(int32_t) const
{
    return {};
}

CNation* CBuildDialog::Nation() const
{
    return mDomain != nullptr ? mDomain->GetNation() : nullptr;
}

int32_t CBuildDialog::ShownType(int32_t type) const
{
    // The nation record carries no house level: the house stays the first house.
    return type;
}

// Gives -1 for a null graphic, for one that is no sprite button and for a button with another
// command, because the parameter is read as a type only under kCmdSelectType.
int32_t CBuildDialog::TypeOfButton(const WGraphic* graphic)
{
    const auto* const button = dynamic_cast<const WSpriteButton*>(graphic);
    if (button == nullptr || button->GetCommand() != kCmdSelectType)
        return -1;
    return button->GetCommandParam();
}

// The layout's buttons are set up before the grid is measured. That works because existing buttons
// keep their place; the column and row counters matter only for buttons created later.
void CBuildDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mBuildContainer = FindChildByID(kBuildContainer);
    WASSERT_TEXT(mBuildContainer != nullptr, "mBuildContainer");
    mButtonContainer = dynamic_cast<WScrollView*>(FindChildByID(kButtonContainer));
    WASSERT_TEXT(mButtonContainer != nullptr, "mButtonContainer");
    if (mButtonContainer == nullptr)
        return;
    int count = 0;
    std::vector<WGraphic*> children;
    mButtonContainer->GetChildren(children);
    for (WGraphic* child : children)
    {
        auto* const button = dynamic_cast<WSpriteButton*>(child);
        // A button with parameter 0 gets no type here. RefreshGifts hides it afterwards, since
        // neither 0 nor -1 is a standard type.
        if (button == nullptr || button->GetCommandParam() == 0)
            continue;
        // The layout names a type by its four-character id. SetupBuildButton replaces that
        // parameter with the manager's type index, which is what the rest of the panel works with.
        const int32_t type = gBuildingManager != nullptr
                                 ? gBuildingManager->FindTypeIndex(static_cast<uint32_t>(button->GetCommandParam()))
                                 : CBuildingManager::kNoBuildingType;
        if (type == CBuildingManager::kNoBuildingType)
        {
            char code[8] = {};
            LogMessage("Build panel: button '%s' names no building type; skipped\n",
                       FourCCToString(static_cast<uint32_t>(button->GetCommandParam()), code));
            // Once hidden, the button is free for SetupBuildButton to reuse for another type.
            button->SetVisible(false);
            continue;
        }
        SetupBuildButton(type, 0, button);
        ++count;
    }
    const auto [columns, rows] = GridOf(mButtonContainer->GetWidthf(), mButtonContainer->GetHeightf());
    mColumns = static_cast<int16_t>(columns);
    mRowsPerPage = rows;
    // New buttons continue after the layout's own, which are taken to fill the grid row by row: 10
    // buttons in 4 columns make the next cell column 2, row 2.
    mNextColumn = static_cast<int16_t>(count % mColumns);
    mNextRow = static_cast<int16_t>(count / mColumns);
    if (Nation() != nullptr && Nation()->GetCurrentTerritory() != 0)
    {
        // No button is passed, so the call searches by id first: a keep button already in the
        // layout is used again instead of doubled.
        SetupBuildButton(kKeepType, 0, nullptr);
        SetupBuildButton(kOuterKeepType, 0, nullptr);
    }
    // On a first load mLastPage is still 0, so this only puts the grid at its top and hides the
    // page controls. RefreshGifts below finds the real page count and shows the page again.
    ShowPage(0);
    gTutorialTips.ShowTip("build");
    RefreshGifts();
}

void CBuildDialog::BeginBuildMode()
{
    if (mDomain != nullptr)
        mDomain->SetBuildMode(true);
}

// Picks the button in this order: the one passed in, one in the container whose ID is the type's
// id, the first hidden one, and last a new one in the next grid cell. An ID match only has its
// text and visibility changed and returns early; the others go through the whole setup. Returns
// null when the container, the manager or the type record is missing.
WSpriteButton* CBuildDialog::SetupBuildButton(int32_t type, int32_t count, WSpriteButton* existing)
{
    if (mButtonContainer == nullptr || gBuildingManager == nullptr)
        return nullptr;
    type = ShownType(type);
    // GetTypeInfo takes an int8_t, so the range is checked before the cast: 262 would otherwise
    // wrap to 6 and fetch another type's record.
    const BuildingTypeInfo* const info =
        type >= 0 && type <= INT8_MAX ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)) : nullptr;
    if (info == nullptr)
    {
        LogMessage("Build panel: no building type %d\n", type);
        return nullptr;
    }
    const int32_t id = static_cast<int32_t>(info->typeId);
    WSpriteButton* button = existing;
    if (button == nullptr)
    {
        std::vector<WGraphic*> children;
        mButtonContainer->GetChildren(children);
        for (WGraphic* child : children)
        {
            auto* const candidate = dynamic_cast<WSpriteButton*>(child);
            if (candidate == nullptr)
                continue;
            if (candidate->GetID() == id)
            {
                // Gifts of the same kind add up on one button.
                if (count >= 1)
                {
                    // The text on the button is the running total: one that shows 2 and gets 3
                    // more shows 5. RefreshGifts blanks all texts before it adds, or each refresh
                    // would count the same gifts again. The text must be empty or a number, since
                    // std::stoi throws on anything else.
                    const std::u16string text = ButtonText(*candidate);
                    const int32_t shown = text.empty() ? 0 : std::stoi(std::string(text.begin(), text.end()));
                    candidate->SetTextA(std::to_string(count + shown).c_str());
                }
                else
                {
                    candidate->SetTextA("");
                }
                candidate->SetVisible(true);
                return candidate;
            }
            // The first hidden button is only remembered and the loop goes on, because a later
            // child may still match the ID and has priority.
            if (button == nullptr && !candidate->IsVisible())
                button = candidate;
        }
    }
    const bool created = button == nullptr;
    if (created)
        button = new WSpriteButton(mButtonContainer);
    button->SetID(id);
    // The button sits in the scroll view, but its command is directed to this panel, where
    // HandleCommand picks up the type.
    button->SetSuperCommander(this);
    button->SetCommand(kCmdSelectType);
    button->SetCommandParam(type);
    button->SetSize(kButtonSize, kButtonSize);
    button->SetVisible(true);
    WTextBox& box = button->GetTextBox();
    box.SetFont(WFontManager2d::GetInstance()->GetFont(kButtonFont));
    box.SetColor(kWhite);
    button->SetTextOffset(4, 2);
    if (created)
    {
        // Only a new button is placed; a reused one stays in its old cell. Column 1, row 2 is at
        // (50, 100), and the 48-unit button leaves a gap of 2 in its cell.
        button->SetPosition(static_cast<float>(mNextColumn * kCellSize), static_cast<float>(mNextRow * kCellSize));
        if (++mNextColumn >= mColumns)
        {
            mNextColumn = 0;
            ++mNextRow;
        }
    }
    button->SetTextA(count >= 1 ? std::to_string(count).c_str() : "");
    // The building records name no icon image: the button shows its count only.
    return button;
}

// Rebuilds the gift state from scratch: every count is blanked and every button of a non-standard
// type hidden, then SetupBuildButton brings back those with a gift. Buttons are hidden and not
// deleted, so later gifts can use them again. The page count follows from the lowest button still
// visible.
void CBuildDialog::RefreshGifts()
{
    if (mButtonContainer == nullptr)
        return;
    std::vector<WGraphic*> children;
    mButtonContainer->GetChildren(children);
    for (WGraphic* child : children)
    {
        auto* const button = dynamic_cast<WSpriteButton*>(child);
        if (button == nullptr)
            continue;
        button->SetTextA("");
        if (!IsStandardBuildType(TypeOfButton(button)))
            button->SetVisible(false);
    }
    if (Nation() != nullptr)
        for (const auto& [type, count] : CountGiftsByType(Nation()->GetGifts()))
            SetupBuildButton(type, count, nullptr);
    // The gifts may have added buttons.
    mButtonContainer->GetChildren(children);
    float bottom = 0.0f;
    for (WGraphic* child : children)
    {
        const auto* const button = dynamic_cast<const WGraphic2D*>(child);
        if (button != nullptr && button->IsVisible())
        {
            float rect[4] = {};
            button->GetRect(rect);
            bottom = std::max(bottom, rect[1] + rect[3]);
        }
    }
    // Rounded up because a button ends 2 units short of its cell: a lowest edge of 248 gives
    // ceil(4.96) = 5 rows. With 3 rows per page the last page is (5 - 1) / 3 = 1. The subtraction
    // keeps 6 rows at two pages, where 6 / 3 = 2 would add an empty third.
    const auto rowsUsed = static_cast<int32_t>(std::ceil(bottom / kCellSize));
    mLastPage = rowsUsed > 0 ? (rowsUsed - 1) / mRowsPerPage : 0;
    // Stays on the player's page, or moves to the last one if there are now fewer pages.
    ShowPage(mCurrentPage);
}

void CBuildDialog::ShowPage(int32_t page)
{
    WGraphic* const pageGroup = FindChildByID(kPageGroup);
    // mLastPage is an index, so 0 means a single page, which needs no controls.
    if (mLastPage <= 0)
    {
        mCurrentPage = 0;
        if (mButtonContainer != nullptr)
            mButtonContainer->SetScrollOffset(0.0f, 0.0f);
        if (pageGroup != nullptr)
            pageGroup->SetVisible(false);
        return;
    }
    mCurrentPage = std::clamp(page, 0, mLastPage);
    // The content moves up by whole pages, hence the minus sign: page 2 with 3 rows per page is at
    // -(2 * 3 * 50) = -300.
    if (mButtonContainer != nullptr)
        mButtonContainer->SetScrollOffset(0.0f, -static_cast<float>(mCurrentPage * mRowsPerPage * kCellSize));
    if (pageGroup != nullptr)
        pageGroup->SetVisible(true);
    if (WGraphic* const previous = FindChildByID(kPreviousButton))
        previous->SetEnabled(mCurrentPage != 0);
    if (WGraphic* const next = FindChildByID(kNextButton))
        next->SetEnabled(mCurrentPage != mLastPage);
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID(kPageText)))
    {
        // Pages count from 0 inside and from 1 on screen: page 0 with last page 1 reads "1/2".
        const std::string line = std::to_string(mCurrentPage + 1) + "/" + std::to_string(mLastPage + 1);
        text->SetTextA(line.c_str());
    }
}

// Counts in the nation's current territory, the same one its callers ask the building limit for,
// so the two numbers can be compared.
int32_t CBuildDialog::CountInTerritory(int32_t type) const
{
    const CNation* const nation = Nation();
    if (nation == nullptr)
        return 0;
    const int32_t territory = nation->GetCurrentTerritory();
    return nation->CountBuildingsOfClass(territory, type);
}

// Builds the tooltip line by line and decides along the way whether the button can be used.
// outUsable starts as true; a reached limit or a missing resource sets it to `free`, so a gift
// building stays usable in spite of both. The free count is read from the button's text, which
// must therefore be up to date.
std::u16string CBuildDialog::TooltipOf(WSpriteButton& button, int32_t type, bool& outUsable)
{
    const CNation* const nation = Nation();
    const NationInfo* const record = nation != nullptr ? nation->GetNation() : nullptr;
    const BuildingTypeInfo* const info =
        gBuildingManager != nullptr ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)) : nullptr;
    const int32_t count = CountInTerritory(type);
    const std::u16string freeText = ButtonText(button);
    const bool free = !freeText.empty();
    outUsable = true;

    std::u16string tooltip;
    gTextDatabase.LocalizeWithParams("$General.Common.Build Something", tooltip,
                                     {CTextParam("structure", CParamValue(std::u16string_view(TypeName(info))))});
    if (free)
    {
        std::u16string remaining;
        gTextDatabase.LocalizeWithParams("$General.Common.Num Free Remaining", remaining,
                                         {CTextParam("number", CParamValue(std::u16string_view(freeText)))});
        tooltip += u"\n" + ColouredText(remaining, kFreeColour);
    }
    const int32_t limit = nation != nullptr ? nation->GetBuildingLimit(nation->GetCurrentTerritory(), type) : 0;
    // Without a nation both numbers are 0, which counts as a reached limit.
    if (count >= limit)
    {
        tooltip += u"\n" + ColouredText(Localized("$General.Common.Limit Reached"), kShortColour);
        outUsable = free;
    }
    // The costs are left out only for a non-standard type with free buildings left. A standard
    // type lists them even while it has free ones.
    if (!free || IsStandardBuildType(type))
    {
        const domain::Costs costs = CostsOf(type);
        struct Cost
        {
            float amount;
            int resource;
            const char* key;
        };
        const Cost lines[] = {{costs.gold, kResGold, "$General.Resources.Gold"},
                              {costs.wood, kResWood, "$General.Resources.Wood"},
                              {costs.stone, kResStone, "$General.Resources.Stone"}};
        bool first = true;
        for (const Cost& cost : lines)
        {
            // The price is cut to a whole number before it is compared and shown: 10.9 becomes 10,
            // and a stock of 10 is enough.
            const auto amount = static_cast<int32_t>(cost.amount);
            const float stock = record != nullptr ? record->mResources[cost.resource] : 0.0f;
            const std::u16string lead = first ? u"\n\n" : u"\n";
            first = false;
            const std::u16string line = NetUtf8ToWide(std::to_string(amount)) + u" " + Localized(cost.key);
            if (static_cast<float>(amount) > stock)
            {
                tooltip += lead + ColouredText(line, kShortColour);
                outUsable = free;
            }
            else
            {
                tooltip += lead + line;
            }
        }
    }
    return tooltip;
}

void CBuildDialog::RefreshList()
{
    mAnyEnabled = false;
    if (mButtonContainer != nullptr && gBuildingManager != nullptr)
    {
        std::vector<WGraphic*> children;
        mButtonContainer->GetChildren(children);
        for (WGraphic* child : children)
        {
            auto* const button = dynamic_cast<WSpriteButton*>(child);
            const int32_t type = TypeOfButton(button);
            // TypeOfButton gives -1 for a null button, so calling it before this check is fine.
            // Hidden buttons are passed over and do not count towards mAnyEnabled.
            if (button == nullptr || !button->IsVisible() || type < 0 ||
                gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)) == nullptr)
                continue;
            bool usable = true;
            const std::u16string tooltip = TooltipOf(*button, type, usable);
            button->SetHelpText(tooltip.c_str(), true);
            // A chosen type that can no longer be built is also deselected in the mode; disabling
            // its button alone would leave it chosen for placing.
            if (!usable && mDomain != nullptr && mDomain->GetBuildType() == type)
                mDomain->SelectBuildType(-1, false, 0);
            button->SetEnabled(usable);
            mAnyEnabled = mAnyEnabled || usable;
        }
    }
    // Comes after the loop, so that the text already reflects a selection dropped there.
    RefreshChosenType();
    if (WGraphic* const clear = FindChildByID(kClearButton))
    {
        const CNation* const nation = Nation();
        clear->SetVisible(nation != nullptr && nation->GetNation() != nullptr && nation->GetNation()->mClearCounter > 0);
    }
}

void CBuildDialog::RefreshChosenType()
{
    auto* const text = dynamic_cast<WTextBox*>(FindChildByID(kChosenText));
    WASSERT_TEXT(text != nullptr, "textBox != NULL");
    if (text == nullptr)
        return;
    const int32_t type = mDomain != nullptr ? mDomain->GetBuildType() : -1;
    if (type < 0 || gBuildingManager == nullptr)
    {
        text->SetTextA("");
        return;
    }
    const BuildingTypeInfo* const info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(type));
    std::u16string line = TypeName(info);
    const CNation* const nation = Nation();
    const int32_t limit = nation != nullptr ? nation->GetBuildingLimit(nation->GetCurrentTerritory(), type) : 0;
    // A limit of 999 means none and the numbers are left out; otherwise the name is followed by,
    // say, " (2/5)".
    if (limit != kNoLimit)
        line += NetUtf8ToWide(" (" + std::to_string(CountInTerritory(type)) + "/" + std::to_string(limit) + ")");
    const BuildingStats* const stats = GetBuildingTypeStats(type);
    // mDomain cannot be null here: without it the type is -1 and the method has already returned.
    // A type without stats counts as size class 0, which selects the small-type text for error 7.
    const char* const errorKey =
        PlacementErrorKey(mDomain->GetLastPlacementResult(), stats != nullptr ? stats->footprint : 0);
    if (errorKey != nullptr)
    {
        std::u16string error;
        // This is the one error text that is given a number, fixed at 3 here.
        if (mDomain->GetLastPlacementResult() == 10)
            gTextDatabase.LocalizeWithParams(errorKey, error, {CTextParam("number", CParamValue::FromInt(3))});
        else
            gTextDatabase.Localize(errorKey, error);
        line += u"\n" + ColouredText(error, kErrorColour);
    }
    text->SetTextW(line.c_str());
}

// Returns 1 for what is dealt with here. Other commands, and codes other than undo and clear, go
// on to the base class.
int CBuildDialog::HandleCommand(int command, void* ioParam)
{
    const int32_t param = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdSelectType:
    {
        // A missing parameter reads as 0 in param, which could pass for a type index, so the
        // pointer itself is checked.
        if (ioParam == nullptr || mDomain == nullptr)
            return 1;
        const BuildingTypeInfo* const info =
            gBuildingManager != nullptr ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(param)) : nullptr;
        const std::u16string name = TypeName(info);
        LogMessage("Select %s\n", std::string(name.begin(), name.end()).c_str());
        mDomain->SelectBuildType(param, false, 0);
        return 1;
    }
    case kCmdCancel:
        if (mDomain != nullptr)
            mDomain->SetBuildMode(false);
        // The panel does not close itself: it ends build mode and passes the cancel on to its
        // superior.
        ReportToSuper(kCmdCancel);
        return 1;
    case kCmdPanelCode:
    case kCmdAccept:
        // Undo counts only under kCmdPanelCode, while the clear code below is accepted under
        // kCmdAccept too.
        if (param == kUndoButton && command == kCmdPanelCode)
        {
            if (gCDomainNetIO != nullptr)
                gCDomainNetIO->SendMessage4072();
            return 1;
        }
        if (param == kClearButton)
        {
            if (mDomain != nullptr)
                mDomain->ClearNation();
            return 1;
        }
        break;
    case kCmdPreviousPage:
        ShowPage(mCurrentPage - 1);
        return 1;
    case kCmdNextPage:
        ShowPage(mCurrentPage + 1);
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CBuildDialog::HandleInputEvent(int type, WInputEventData data)
{
    WASSERT_TEXT(mDomain != nullptr, "mDomain != NULL");
    CVeskDomain* const mode = CVeskDomain::Current();
    // The stored mode is used only while it is still the current one. The test compares pointers
    // alone and comes before any call through mDomain.
    if (mDomain == nullptr || mode != mDomain)
        return 0;
    return mDomain->HandleInputEvent(type, data);
}

void CBuildDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // At least 4 bytes are required because the message id is read from the start of the packet;
    // memcpy does that without needing the packet to be aligned.
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    if (id == DomainMsg::kGifts)
        RefreshGifts();
}
