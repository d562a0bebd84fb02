/*
 * Lets the player move the nation's peasants between jobs and pick a tax level, working on copies
 * of the record's values until Confirm sends the differences. The constructor takes the copies.
 * OnScreenLoaded then computes capacities before it adjusts or draws, because AdjustJob and
 * Refresh read them. Arrow commands pass through HandleCommand to AdjustJob and then Refresh,
 * which redraws the texts and ends in ShowHappiness; the tax chooser reports through
 * ListenToMessage instead. The code also runs without a nation: the population then reads as 0 and
 * nothing is sent.
 */
#include "source/gameiface/CPeasantManageDlg.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WListClicker.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WStringList.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
// Ties a job's code to its four widgets. A job's place in the table is also its index in mCounts,
// mCapacities and the record's mPeasantJobs, so the rows can't be reordered on their own.
struct JobWidgets
{
    // Set as the command parameter of both arrows, so one command pair serves all jobs; also
    // compared with a building type's resourceCode when capacities are summed.
    uint32_t code;
    int32_t decrease;
    int32_t increase;
    int32_t count;
    int32_t capacity;
};
// Gold, wood, stone, food, build: the dialog's job order.
constexpr JobWidgets kJobWidgets[5] = {{'gold', 'lmar', 'rmar', 'mwdp', 'madp'},
                                       {'wood', 'lcar', 'rcar', 'cwdp', 'cadp'},
                                       {'ston', 'lqar', 'rqar', 'swdp', 'sadp'},
                                       {'food', 'lfar', 'rfar', 'fwdp', 'fadp'},
                                       {'bild', 'lbar', 'rbar', 'bwdp', 'badp'}};
// Also the upper bound of the loop that matches buildings to jobs: the jobs before it get their
// capacity from buildings, so this one has to stay last.
constexpr int kBuild = 4;
constexpr int kFood = 3;
constexpr int32_t kHouseType = 16;
// Multiplies the happiness step, the food production and the fed and hunger rates in
// ShowHappiness, so that those estimates cover the same stretch of time.
constexpr float kPeriods = 96.0f;
constexpr int kHouseCounter = 5; // the nation's count of whole houses

// Drops the fraction toward zero: 2.9 gives 2 and -0.7 gives 0. The value must fit an int32_t,
// since the cast is undefined beyond that.
int32_t Trunc(float value)
{
    return static_cast<int32_t>(value);
}

void SetText(WGraphicGroup& screen, int32_t id, const std::string& text)
{
    auto* const box = dynamic_cast<WTextBox*>(screen.FindByID(id));
    WASSERT_TEXT(box != nullptr, "textBox != NULL");
    if (box != nullptr)
        box->SetTextA(text.c_str());
}

// Zero counts as positive and reads "+0"; negative numbers bring their own minus sign.
std::string Signed(int32_t value)
{
    return (value >= 0 ? "+" : "") + std::to_string(value);
}

// The format must hold exactly one floating-point conversion. Results longer than 63 characters
// are cut by snprintf, not written past the buffer.
std::string Format(const char* format, double value)
{
    char text[64] = {};
    std::snprintf(text, sizeof(text), format, value);
    return text;
}
} // namespace

// Keeps a plain pointer to the nation record, which therefore has to outlive the dialog. With no
// domain or no nation the pointer stays null, and the tax level and counts keep their zero
// defaults.
CPeasantManageDlg::CPeasantManageDlg(WGraphicGroup* parent, buildingfigures::Rules rules)
    : WMenuScreen(parent), mRules(std::move(rules))
{
    auto* const mode = CVeskDomain::Current();
    WASSERT_TEXT(mode != nullptr, "gVeskGame != NULL");
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    mNation = nation != nullptr ? nation->GetNation() : nullptr;
    if (mNation == nullptr)
        return;
    mTaxRate = mNation->mPeasantValue;
    // The copy is bounded by the record's array, not by mCounts, so mPeasantJobs may not hold more
    // than kJobs entries.
    std::copy(std::begin(mNation->mPeasantJobs), std::end(mNation->mPeasantJobs), mCounts.begin());
}

int32_t CPeasantManageDlg::Population() const
{
    return mNation != nullptr ? Trunc(mNation->mResources[kResPopulation]) : 0;
}

// Sums all six slots, including the sixth, which has no widgets.
int32_t CPeasantManageDlg::Assigned() const
{
    int32_t sum = 0;
    for (const int32_t count : mCounts)
        sum += count;
    return sum;
}

const char* CPeasantManageDlg::TaxTextKey(int32_t income)
{
    return income < 0 ? "$Bribery" : income == 0 ? "$None" : "$Taxation";
}

// Fills the tax chooser with one text per level, chosen by the sign of that level's income. Levels
// beyond the loaded rates count as income 0 and so read "$None".
void CPeasantManageDlg::BuildTaxTexts()
{
    auto* const clicker = dynamic_cast<WListClicker*>(FindChildByID('ccyc'));
    WASSERT_TEXT(clicker != nullptr, "clicker != NULL");
    if (clicker == nullptr)
        return;
    clicker->SetList(nullptr);
    clicker->SetSuperCommander(this);
    const TextNamespace* const taxes = gTextDatabase.FindNamespace("General.Taxes");
    // The seven texts are packed into one buffer of fixed size: each is cut to what is left.
    std::vector<char16_t> packed;
    for (int32_t level = 0; level < kTaxLevels; ++level)
    {
        const int32_t income =
            static_cast<size_t>(level) < mRules.taxRates.size() ? mRules.taxRates[static_cast<size_t>(level)] : 0;
        std::u16string text;
        gTextDatabase.LocalizeWithParams(TaxTextKey(income), text, {CTextParam("number", CParamValue::FromInt(income))},
                                         taxes);
        // Keeps back one terminator for this text and one for each later level. At level 0 that
        // leaves 896 - 7 - 0 = 889 units; if the text uses them all, 890 are packed and level 1
        // gets 896 - 6 - 890 = 0. The subtraction thus can't wrap below zero, and every level
        // keeps at least an empty entry.
        const size_t room = kTaxTextUnits - (kTaxLevels - level) - packed.size();
        if (text.size() > room)
        {
            LogMessage("Tax text of level %d cut to %zu characters\n", level, room);
            text.resize(room);
        }
        packed.insert(packed.end(), text.begin(), text.end());
        packed.push_back(u'\0');
    }
    auto* const list = new WStringList();
    list->SetUnicode(true);
    list->SetPacked(kTaxLevels, packed.data(), static_cast<uint32_t>(packed.size() * sizeof(char16_t)));
    clicker->SetList(list);
    clicker->SetRange(0, kTaxLevels - 1);
    WASSERT_TEXT(mTaxRate >= 0 && mTaxRate < kTaxLevels, "mTaxRate >= 0 && mTaxRate < NUM_TAX_LEVELS");
    clicker->SetValue(mTaxRate);
    clicker->SetValueMessage(kChooserMessage);
    // Listening starts once list, range, value and message code are in place, so ListenToMessage
    // deals with choices made after the setup.
    clicker->AddListener(this);
}

// Sets up the widgets in a fixed order: arrow codes, growth text, capacities, arrow states,
// figures, and the confirm button last.
void CPeasantManageDlg::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    BuildTaxTexts();
    for (const JobWidgets& job : kJobWidgets)
        for (const int32_t arrow : {job.decrease, job.increase})
        {
            auto* const control = dynamic_cast<WControl*>(FindChildByID(arrow));
            WASSERT_TEXT(control != nullptr, "spriteButton != NULL");
            if (control != nullptr)
                control->SetCommandParam(static_cast<int32_t>(job.code));
        }
    // This code is in no job row, so AdjustJob ignores it and a press on these arrows only leads
    // to a Refresh.
    for (const int32_t arrow : {'lcyc', 'rcyc'})
        if (auto* const control = dynamic_cast<WControl*>(FindChildByID(arrow)))
            control->SetCommandParam(static_cast<int32_t>(kTaxCode));

    const float happiness = mNation != nullptr ? mNation->mResources[kResHappiness] : 0.0f;
    const float growth = buildingfigures::FirstReachedValue(mRules.growth, happiness, 0.0f);
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID('gpop')))
    {
        text->SetTextA((growth > 0.0f ? Format("+%.2f", growth) : Format("%.2f%%", growth * 100.0f)).c_str());
        text->SetHelpTextByKey(growth > 0.0f ? "$Domain.Nation Status.Peasants.Tooltip: Population Growth"
                                             : "$Domain.Nation Status.Peasants.Tooltip: Population Reduction");
    }
    // Done ahead of Refresh, because ShowHappiness reads the house count from mResourceBuildings.
    auto* const mode = CVeskDomain::Current();
    if (mode != nullptr && mode->GetNation() != nullptr)
        mode->GetNation()->CountResourceBuildings();
    ComputeCapacities();
    // A step of 0 leaves the counts alone while mShift is false; the calls bring the arrow states
    // up to date.
    for (const int job : {kBuild, kFood, 0, 1, 2})
        AdjustJob(kJobWidgets[job].code, 0);
    Refresh();
    // Hidden last: AdjustJob, called above and possibly again from Refresh, makes the button
    // visible although nothing has been edited yet.
    if (WGraphic* const confirm = FindChildByID('cfbt'))
        confirm->SetVisible(false);
}

// Building work can take the whole population. The other four jobs sum the workers of the
// buildings whose type has the job's resource code; two such buildings with 5 workers each give a
// capacity of 10.
void CPeasantManageDlg::ComputeCapacities()
{
    mCapacities.fill(0);
    mCapacities[kBuild] = Population();
    if (mNation != nullptr && gBuildingManager != nullptr)
        for (const TerritoryInfo& territory : mNation->mTerritories)
            for (auto building = territory.buildings.rbegin(); building != territory.buildings.rend(); ++building)
            {
                const BuildingInfo& info = building->GetInfo();
                const BuildingStats* const stats = GetBuildingTypeStats(info.type);
                // Buildings below their full hit points offer no work places, nor do types without
                // stats.
                if (stats == nullptr || info.hitPoints < static_cast<float>(stats->fullHitPoints))
                    continue;
                for (int job = 0; job < kBuild; ++job)
                    if (stats->resourceCode == kJobWidgets[job].code)
                        mCapacities[static_cast<size_t>(job)] += buildingfigures::WorkersPerBuilding(mRules, info.type);
            }
    // Caps each job on its own by the population; the sum of the jobs is not limited here.
    for (int job = 0; job < 5; ++job)
        mCounts[static_cast<size_t>(job)] = std::min(mCounts[static_cast<size_t>(job)], Population());
    // Assigned counts this slot too, so a value left here would use up peasants that no widget
    // shows.
    mCounts[5] = 0;
}

int CPeasantManageDlg::JobIndex(uint32_t job) const
{
    for (int i = 0; i < 5; ++i)
        if (kJobWidgets[i].code == job)
            return i;
    return -1;
}

// Changes one job's count by the step, or by as much as makes sense while shift is set. A plain
// step isn't checked against any limit here; SetArrowStates carries that rule. Capacity is no hard
// limit either: plain steps may pass it, and Refresh then highlights the count.
void CPeasantManageDlg::AdjustJob(uint32_t job, int32_t step)
{
    const int index = JobIndex(job);
    if (index < 0)
        return;
    int32_t& count = mCounts[static_cast<size_t>(index)];
    const int32_t capacity = mCapacities[static_cast<size_t>(index)];
    const int32_t free = mNation != nullptr
                             ? Trunc(mNation->mResources[kResPopulation] - static_cast<float>(Assigned()))
                             : -Assigned();
    int32_t change = step;
    // With shift, an increase first fills the job to its capacity and, once there, takes all who
    // are free. Count 3, capacity 10 and 4 free gives min(7, 4) = +4; count 10 would take all 4 as
    // well. A decrease first drops the surplus, so count 12 with capacity 10 and 4 free gives
    // min(-2, 4) = -2, and the next one empties the job.
    if (mShift && step > 0)
        change = count >= capacity ? free : std::min(capacity - count, free);
    else if (mShift)
        change = count <= capacity ? -count : std::min(capacity - count, free);
    // One shift press serves one adjustment. If the flag stayed set, the zero steps that Refresh
    // makes afterwards would take the shift branch and could empty jobs.
    mShift = false;
    count += change;
    SetArrowStates();
    if (WGraphic* const confirm = FindChildByID('cfbt'))
        confirm->SetVisible(true);
}

// Holds plain steps in range: a job at 0 has its decrease arrow inactive, and all increase arrows
// go inactive once everyone is assigned.
void CPeasantManageDlg::SetArrowStates()
{
    const bool room = Assigned() < Population();
    for (int job = 0; job < 5; ++job)
    {
        auto* const decrease = dynamic_cast<WGraphic2D*>(FindChildByID(kJobWidgets[job].decrease));
        auto* const increase = dynamic_cast<WGraphic2D*>(FindChildByID(kJobWidgets[job].increase));
        WASSERT_TEXT(decrease != nullptr && increase != nullptr, "spriteButton != NULL");
        if (decrease != nullptr)
            decrease->SetActive(mCounts[static_cast<size_t>(job)] > 0);
        if (increase != nullptr)
            increase->SetActive(room);
    }
}

// Redraws the figures from the edited counts and tax level, not from the record's. It does not
// recompute capacities, which stay as they were when the screen loaded.
void CPeasantManageDlg::Refresh()
{
    LoadDomainServerValues();
    const int32_t population = Population();
    // Table reads keep the level inside the tables; the chooser has shown it as it stands.
    const int32_t level = std::clamp(mTaxRate, 0, kTaxLevels - 1);
    if (level != mTaxRate)
        LogMessage("Tax level %d read as %d\n", mTaxRate, level);
    const float taxHappiness =
        static_cast<size_t>(level) < mRules.taxHappiness.size() ? mRules.taxHappiness[static_cast<size_t>(level)] : 0.0f;
    const int32_t income = static_cast<size_t>(level) < mRules.taxRates.size() ? mRules.taxRates[static_cast<size_t>(level)] : 0;
    SetText(*this, 'thap', Signed(Trunc(taxHappiness)));
    // Income per head times whole people: 200 peasants at -2 read "-400".
    SetText(*this, 'tgld', Signed(population * income));
    // Runs only when no peasant is free. The zero steps change no count but set the arrow states
    // again and show the confirm button.
    if (mNation != nullptr && mNation->mResources[kResPopulation] <= static_cast<float>(Assigned()))
        for (const int job : {kBuild, kFood, 0, 1, 2})
            AdjustJob(kJobWidgets[job].code, 0);
    SetText(*this, 'padp', std::to_string(Assigned()) + "/" + std::to_string(population));
    for (const int job : {kBuild, kFood, 0, 2, 1})
    {
        const int32_t count = mCounts[static_cast<size_t>(job)];
        const int32_t capacity = mCapacities[static_cast<size_t>(job)];
        SetText(*this, kJobWidgets[job].count, std::to_string(count));
        SetText(*this, kJobWidgets[job].capacity, std::to_string(capacity));
        // Building work is left out because its capacity is the population itself, not a number of
        // work places.
        if (job != kBuild)
            if (auto* const box = dynamic_cast<WTextBox*>(FindChildByID(kJobWidgets[job].count)))
                box->SetUseHighlight(count > capacity);
    }
    ShowHappiness();
}

// Cuts without rounding: "1.96" becomes "1.9", "12.045" and "12." become "12", and a text without
// a point stays whole.
std::u16string CPeasantManageDlg::CutAtPoint(const std::u16string& text)
{
    const size_t point = text.find(u'.');
    if (point == std::u16string::npos)
        return text;
    if (point + 1 >= text.size() || text[point + 1] == u'0')
        return text.substr(0, point);
    return text.substr(0, point + 2);
}

std::string CPeasantManageDlg::FormatHappiness(float value, bool sign)
{
    const std::string text = Format(sign ? "%+f" : "%f", value);
    const std::u16string cut = CutAtPoint(NetUtf8ToWide(text));
    // Narrowing each unit to a char loses nothing, since a printed number consists of ASCII
    // characters.
    return std::string(cut.begin(), cut.end());
}

// Frames 0 to 2 are falls and 3 to 5 rises, each growing with the size of the change. The limits
// belong to the smaller step: 10 gives 3, 15 gives 4, -10 gives 0 and -25 gives 2.
int CPeasantManageDlg::ChangeFrame(float change)
{
    if (change > 0.0f)
        return change > 20.0f ? 5 : change > 10.0f ? 4 : 3;
    return change < -20.0f ? 2 : change < -10.0f ? 1 : 0;
}

void CPeasantManageDlg::ShowChangeIndicator(int32_t id, float change)
{
    auto* const indicator = dynamic_cast<WSprite*>(FindChildByID(id));
    if (indicator == nullptr)
        return;
    // Must come before ChangeFrame, which would give 0 the frame of a small fall.
    if (change == 0.0f)
    {
        indicator->SetVisible(false);
        return;
    }
    indicator->SetFrame(ChangeFrame(change));
    std::u16string help;
    gTextDatabase.LocalizeWithParams("$General.Common.Estimated Change", help,
                                     {CTextParam("number", CParamValue::FromFloat(change))});
    // The cut applies to the whole localized sentence, so a point in the wording ahead of the
    // number would cut the number off.
    indicator->SetHelpText(CutAtPoint(help).c_str(), true);
    indicator->SetVisible(true);
}

// Shows the current parts of the happiness and estimates where tax, housing and food are heading.
// Each estimate is a target or new value less the current part.
void CPeasantManageDlg::ShowHappiness()
{
    if (mNation == nullptr)
        return;
    const float* const parts = mNation->mHappinessParts;
    const float population = mNation->mResources[kResPopulation];
    const float happiness = mNation->mResources[kResHappiness];
    const float step = mRules.happinessStep * kPeriods;
    // The most a part can move in the estimate: from 5 toward -10 with a step of 8, the change is
    // -8 rather than -15. std::clamp needs its low bound first, so happinessStep must not be
    // negative.
    auto clampStep = [step](float change) { return std::clamp(change, -step, step); };
    auto show = [this](int32_t id, float value) {
        if (auto* const box = dynamic_cast<WTextBox*>(FindChildByID(id)))
            box->SetTextA(FormatHappiness(value, true).c_str());
    };
    if (auto* const base = dynamic_cast<WTextBox*>(FindChildByID('hbas')))
        base->SetTextA(std::to_string(mRules.baseHappiness).c_str());

    const int32_t level = std::clamp(mTaxRate, 0, kTaxLevels - 1);
    // Follows the level being edited, so the estimate reacts before the tax is confirmed.
    const float taxTarget =
        static_cast<size_t>(level) < mRules.taxHappiness.size() ? mRules.taxHappiness[static_cast<size_t>(level)] : 0.0f;
    show('htax', parts[0]);
    ShowChangeIndicator('gtax', clampStep(taxTarget - parts[0]));

    // Places in whole houses plus the base housing. With 10 per house, 3 houses and a base of 5
    // there are 35 places, so 50 people leave 15 homeless and 35 housed.
    const float housing = static_cast<float>(buildingfigures::WorkersPerBuilding(mRules, kHouseType) *
                                             mNation->mResourceBuildings[kHouseCounter] + mRules.baseHousing);
    const float homeless = std::max(0.0f, population - housing);
    const float housed = static_cast<float>(Trunc(population) - Trunc(homeless));
    const float growth = buildingfigures::FirstReachedValue(mRules.growth, happiness, 0.0f);
    const float span = static_cast<float>(mRules.housedEverybodyHappiness - mRules.housedNobodyHappiness);
    // Nobody to house (no people, or a shrinking that takes them all): the nobody-housed value.
    const float people = population + growth;
    // Slides between the two housing values by the share housed. For 35 of 50 with no growth, a
    // nobody value of -10 and an everybody value of 20, it gives 0.7 * 30 - 10 = 11.
    const float housingTarget = people > 0.0f ? housed / people * span + static_cast<float>(mRules.housedNobodyHappiness)
                                              : static_cast<float>(mRules.housedNobodyHappiness);
    show('hhse', parts[1]);
    ShowChangeIndicator('ghse', clampStep(housingTarget - parts[1]));

    const float bonus = buildingfigures::FirstReachedValue(mRules.foodBonus, happiness, 0.0f);
    // Uses the workers in the nation record, so job edits don't move this estimate until the
    // record changes.
    const float production = static_cast<float>(mNation->mPeasantJobs[kFood]) * kPeriods *
                             (mRules.baseFoodPerWorker + bonus) * mNation->mBonus[buildingfigures::kFoodMultiplier] *
                             mNation->mBonus[buildingfigures::kGeneralMultiplier];
    float fed = population;
    if (mRules.foodPerPerson > 0.0f)
    {
        const float canFeed = static_cast<float>(Trunc((production + mNation->mResources[kResFood]) / mRules.foodPerPerson));
        if (population > canFeed)
            fed = canFeed;
    }
    // The outer Trunc drops a fraction of a person: 100.5 people, all fed, leave 0.5, which counts
    // as no hunger.
    const float hungry = static_cast<float>(Trunc(population - static_cast<float>(Trunc(fed))));
    // Hunger works by the share of hungry people, the fed case by the size of the population. A
    // zero hungerDivisor falls to the fed case, which avoids the division.
    const float rate = hungry > 0.0f && population > 0.0f && mRules.hungerDivisor != 0.0f
                           ? (hungry / population) / mRules.hungerDivisor * kPeriods * mRules.hungerFactor
                           : kPeriods * population * mRules.fedRate;
    // Food is bounded by its own maximum and minimum instead of clampStep. From 18 with a rate of
    // 5 and a maximum of 20, the change shown is 2.
    float food = std::min(parts[2] + rate, static_cast<float>(mRules.foodHappinessMaximum));
    food = std::max(food, static_cast<float>(mRules.foodHappinessMinimum));
    show('hfoo', parts[2]);
    ShowChangeIndicator('gfoo', food - parts[2]);

    // Parts 4 and 5 have no estimate; the change of 0 hides their indicators.
    show('hcbt', parts[4]);
    ShowChangeIndicator('gcbt', 0.0f);
    show('hbns', parts[5]);
    ShowChangeIndicator('gbns', 0.0f);
    if (auto* const total = dynamic_cast<WTextBox*>(FindChildByID('happ')))
    {
        // Includes parts[3], which has no text of its own here, so the parts on screen need not
        // add up to this total.
        const float sum = static_cast<float>(mRules.baseHappiness) + parts[0] + parts[1] + parts[2] + parts[3] + parts[4] + parts[5];
        total->SetTextA(FormatHappiness(sum, false).c_str());
    }
}

// Sends only what differs from the record, tax and jobs separately, then hides the confirm button
// even if nothing differed. The record itself is not written here.
void CPeasantManageDlg::Confirm()
{
    auto* const mode = CVeskDomain::Current();
    if (mNation != nullptr && mode != nullptr)
    {
        const bool taxChanged = mTaxRate != mNation->mPeasantValue;
        bool jobsChanged = false;
        // Compares all six slots, the sixth with the 0 that ComputeCapacities put there.
        for (int job = 0; job < kJobs; ++job)
            jobsChanged = jobsChanged || mCounts[static_cast<size_t>(job)] != mNation->mPeasantJobs[job];
        if (taxChanged)
        {
            mode->SendPeasantValue(mTaxRate);
            WEventMap::TriggerEvent(kEventTax, nullptr, nullptr, mTaxRate + 1, -1);
        }
        if (jobsChanged)
        {
            int32_t jobs[kJobs] = {};
            std::copy(mCounts.begin(), mCounts.end(), jobs);
            mode->SendPeasantJobs(jobs);
            // When both are sent only the tax event is triggered, so one confirm triggers at most
            // one event.
            if (!taxChanged)
                WEventMap::TriggerEvent(kEventJobs, nullptr, nullptr, static_cast<int32_t>(RandomInt() % 5 + 1), -1);
        }
    }
    if (WGraphic* const confirm = FindChildByID('cfbt'))
        confirm->SetVisible(false);
}

int CPeasantManageDlg::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdAccept:
        Confirm();
        return 1;
    case kCmdCancel:
        ReportToSuper(kCmdCancel);
        return 1;
    case kCmdDecrease:
    case kCmdIncrease:
        // The parameter is the job code given to the arrow when the screen was loaded. Without it
        // there is no job to change and only the redraw follows.
        if (ioParam != nullptr)
            AdjustJob(*static_cast<const uint32_t*>(ioParam), command == kCmdIncrease ? 1 : -1);
        Refresh();
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

// Remembers shift for the next arrow command, since the command itself carries no key state. The
// event still goes on to the base class.
int CPeasantManageDlg::HandleInputEvent(int type, WInputEventData data)
{
    const bool shiftKey = data.mCode == CVeskDomain::kKeyLeftShift || data.mCode == CVeskDomain::kKeyRightShift;
    if (type == kInputKeyDown && shiftKey)
        mShift = true;
    else if (type == kInputKeyUp && shiftKey)
        mShift = false;
    return WMenuScreen::HandleInputEvent(type, data);
}

// Stores the chosen level and offers the confirm button, but redraws nothing; the figures follow
// at the next Refresh.
void CPeasantManageDlg::ListenToMessage(int message, void* ioParam)
{
    if (message == kChooserMessage && ioParam != nullptr)
    {
        mTaxRate = *static_cast<const int32_t*>(ioParam);
        if (WGraphic* const confirm = FindChildByID('cfbt'))
            confirm->SetVisible(true);
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}
