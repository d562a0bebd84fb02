/*
 * Fills the troop value boxes of a card with a number, a highlight colour and a help text.
 * FillTroopStats builds a Stat for each value from the card's base, a share for the level and a
 * share for the item effect; Stat::Colour then picks the highlight and Tooltip spells out the
 * parts. Show puts the results on the box that Box found. Some rows first let SetStatText format
 * the number and read it back from the box.
 */
#include "source/gameiface/UnitStatRows.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/UnitStatText.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"

#include <cstdio>

namespace unitstats
{
namespace
{
constexpr uint32_t kRangedFlag = 4;
// Fraction of the base gained per level: a base of 100 at level 2 gains 100 * 2 * 0.05 = 10.
constexpr float kLevelShare = 0.05f;

// `format` must consume exactly one double; snprintf cuts the result at 63 characters.
std::u16string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return NetUtf8ToWide(text);
}

// Callers append the colour reset code after the coloured part, so the colour does not run on into
// the following text.
std::u16string Escape(uint32_t colour)
{
    return WFont2d::ColorCodeW(&colour);
}

// Looks in the pane first and falls back to the screen. An element of another type counts as
// missing, because the cast gives null. The result can still be null after the assertion, so
// callers must cope with that.
WTextBox* Box(WGraphicGroup* screen, WGraphicGroup* pane, int32_t id, const char* assertion)
{
    WTextBox* box = pane != nullptr ? dynamic_cast<WTextBox*>(pane->FindByID(id)) : nullptr;
    if (box == nullptr && screen != nullptr)
        box = dynamic_cast<WTextBox*>(screen->FindByID(id));
    WASSERT_TEXT(box != nullptr, assertion);
    return box;
}

// Accepts a null box, so the result of Box can be passed straight in. Colour 0 switches the
// highlight off, and an empty help text is handed on as a null pointer.
void Show(WTextBox* box, const std::u16string& text, uint32_t colour, const std::u16string& help)
{
    if (box == nullptr)
        return;
    box->SetTextW(text.c_str());
    box->SetHighlightColor(colour);
    box->SetUseHighlight(colour != 0);
    box->SetHelpText(help.empty() ? static_cast<const char16_t*>(nullptr) : help.c_str(), true);
}
} // namespace

// The item part decides before the level part: a positive item bonus wins even over a negative
// level part, and an item penalty hides a level bonus. Without `withLevel` the level part is
// ignored. 0 means no highlight, which is how Show reads it.
uint32_t Stat::Colour(bool withLevel) const
{
    if (item > 0.0f)
        return kItemColour;
    if (item < 0.0f || (withLevel && level < 0.0f))
        return kPenaltyColour;
    if (withLevel && level > 0.0f)
        return kLevelColour;
    return 0;
}

// The base line is always present; the level and item lines appear only when their part is not
// zero. `integers` should match how the box shows its number, so that both agree.
std::u16string Tooltip(const std::u16string& name, const Stat& stat, bool integers)
{
    // Integers drop the fraction, so 12.9 shows 12. `sign` only adds a plus; a negative value
    // brings its own minus.
    const auto number = [integers](float value, bool sign) {
        if (integers)
            return NetUtf8ToWide(((sign && value > 0.0f ? "+" : "") + std::to_string(static_cast<int32_t>(value))).c_str());
        return Format(sign ? "%+.1f" : "%.1f", value);
    };
    const std::u16string reset = WFont2d::ColorResetCodeW();
    std::u16string text = name + u"\n\n" + itemdisplay::Localised("$General.Common.Base") + u": " + number(stat.base, false);
    if (stat.level != 0.0f)
        text += u"\n" + Escape(kLevelColour) + itemdisplay::Localised("$General.Common.Level") + u": " +
                number(stat.level, true) + reset;
    if (stat.item != 0.0f)
        text += u"\n" + Escape(stat.item > 0.0f ? kItemColour : kPenaltyColour) +
                itemdisplay::Localised("$General.Common.Item") + u": " + number(stat.item, stat.item > 0.0f) + reset;
    return text;
}

// `effects` holds fractions of the base, not absolute amounts, and its index is fixed per value:
// the literal passed to `stat` selects it. Changing the order of the array means changing these
// literals too.
void FillTroopStats(WGraphicGroup* screen, WGraphicGroup* pane, const CARDDEF& card, int32_t level,
                    const float (&effects)[kEffectCount], const StatNames& names)
{
    const float levelShare = static_cast<float>(level) * kLevelShare;
    // Level and item parts are both taken from the base, so they do not compound: base 100 at
    // level 2 with effect 0.25 gives a level part of 10 and an item part of 25.
    const auto stat = [&](float base, int effect, bool withLevel) {
        return Stat{base, withLevel ? base * levelShare : 0.0f, base * effects[effect]};
    };
    const Stat hitPoints = stat(static_cast<float>(card.HitPoints), 4, true);
    Show(Box(screen, pane, 'hpdp', "texbox = SetTextbox('hpdp', itoa(totalHP, buffer, 10))"),
         NetUtf8ToWide(std::to_string(static_cast<int32_t>(hitPoints.Total())).c_str()), hitPoints.Colour(true),
         Tooltip(itemdisplay::Localised(names.hitPoints), hitPoints, true));

    struct Row
    {
        int32_t id;
        const char* name;
        Stat value;
        bool withLevel;
        const char* assertion;
    };
    // `withLevel` must agree with the flag given to `stat` in the same row. Speed passes false in
    // both places, since it does not grow with the level.
    const Row rows[] = {
        {'fatd', names.stamina, stat(static_cast<float>(card.Fatigue), 3, true), true, "texbox = SetTextbox('fatd', totalFatigue)"},
        {'mord', names.morale, stat(static_cast<float>(card.Morale), 2, true), true, "texbox = SetTextbox('mord', totalMorale)"},
        {'atdp', names.attack, stat(static_cast<float>(card.AttackRating), 0, true), true, "texbox = SetTextbox('atdp', totalAR)"},
        {'dedp', names.defense, stat(static_cast<float>(card.DefenseRating), 1, true), true, "texbox = SetTextbox('dedp', totalDR)"},
        {'movd', names.speed, stat(static_cast<float>(card.MovementSpeed), 5, false), false, "texbox = SetTextbox('movd', totalMovement)"},
    };
    for (const Row& row : rows)
        if (WTextBox* const box = Box(screen, pane, row.id, row.assertion))
        {
            // SetStatText must run first: it decides the number's format, and the text read back
            // is then set again by Show together with colour and help.
            SetStatText(pane != nullptr ? pane : screen, static_cast<uint32_t>(row.id), row.value.Total());
            char16_t shown[64] = {};
            box->GetTextW(shown, 64);
            Show(box, shown, row.value.Colour(row.withLevel), Tooltip(itemdisplay::Localised(row.name), row.value, false));
        }

    // Damage: both ends, coloured by the minimum's bonus.
    const Stat low = stat(static_cast<float>(card.Damage[0]), 8, false);
    // Both ends use the same effect, so they shift by the same fraction: 10 to 20 with effect 0.5
    // gives item parts of 5 and 10.
    const Stat high = stat(static_cast<float>(card.Damage[1]), 8, false);
    std::u16string damageHelp = itemdisplay::Localised("$Gui.Army Management.Damage Description") + u"\n\n" +
                                itemdisplay::Localised("$General.Common.Base") + u": " + Format("%.1f", low.base) + u"-" +
                                Format("%.1f", high.base);
    // With those parts the added line reads "+5.0-10.0"; the sign is printed for the lower end
    // only.
    if (low.item != 0.0f)
        damageHelp += u"\n" + Escape(low.Colour(false)) + itemdisplay::Localised("$General.Common.Item") + u": " +
                      Format("%+.1f", low.item) + u"-" + Format("%.1f", high.item) + WFont2d::ColorResetCodeW();
    Show(Box(screen, pane, 'dmdp', "texbox = SetTextbox('dmdp', buffer)"),
         Format("%.1f", low.Total()) + u"-" + Format("%.1f", high.Total()), low.Colour(false), damageHelp);

    // Range: a value of ranged cards; a melee card's reach shows as it is.
    if ((card.flagsTroops & kRangedFlag) != 0)
    {
        // Only the ranged branch applies effect 6; the other branch passes colour 0 and no help,
        // which clears any highlight.
        const Stat range = stat(static_cast<float>(card.AttackRange), 6, false);
        if (WTextBox* const box = Box(screen, pane, 'rand', "texbox = SetTextbox('rand', totalRange)"))
        {
            SetStatText(pane != nullptr ? pane : screen, 'rand', range.Total());
            char16_t shown[64] = {};
            box->GetTextW(shown, 64);
            Show(box, shown, range.Colour(false), Tooltip(itemdisplay::Localised(names.range), range, false));
        }
    }
    else
        Show(Box(screen, pane, 'rand', "texbox = SetTextbox('rand', itoa(card->AttackRange, buffer, 10))"),
             NetUtf8ToWide(std::to_string(card.AttackRange).c_str()), 0, {});

    // The box shows two decimals, while the tooltip keeps to one.
    const Stat rate = stat(cardinfo::AttackRate(card), 7, false);
    Show(Box(screen, pane, 'aprd', "texbox = SetTextbox('aprd', buffer)"), Format("%.2f", rate.Total()), rate.Colour(false),
         Tooltip(itemdisplay::Localised(names.rate), rate, false));
    // Shown as a whole number with the fraction cut off, and without a help text.
    const Stat area = stat(static_cast<float>(card.AreaEffect), 9, false);
    Show(Box(screen, pane, 'ared', "texbox = SetTextbox('ared', itoa(totalSperA, buffer, 10))"),
         NetUtf8ToWide(std::to_string(static_cast<int32_t>(area.Total())).c_str()), area.Colour(false), {});
}
} // namespace unitstats
