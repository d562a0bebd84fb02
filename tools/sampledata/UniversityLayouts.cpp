/*
 * Builds the upgrades dialog's layout and a table of twelve upgrades that goes with it. The two
 * are tied by number: the button at position n sends n + 1, and the table adds its upgrades in the
 * order 1 to 12 from the same list of names. Reordering the button ids, the names or the table
 * loop alone would make a button stand for a different upgrade than its label says.
 */
#include "tools/sampledata/UniversityLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/UpgradeListWriter.h"

#include <array>
#include <iterator>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdColumn = 1021;
constexpr int32_t kCmdSelect = 1102;
constexpr int kUpgradeButtons = 56;
// The position in this array decides the upgrade number, the column group and the place in the
// grid, so an id cannot be moved without changing all three.
constexpr std::array<int32_t, kUpgradeButtons> kButtonIds = {
    'libt', 'crbt', 'msbt', 'gtbt', 'scbt', 'alob', 'agrb', 'plob', 'minb', 'forb', 'sawb', 'pubb', 'batb', 'roab',
    'espb', 'polb', 'mabt', 'phbt', 'babt', 'b2bt', 'arbt', 'pobt', 'swbt', 'chbt', 'gunb', 'cntb', 'quab', 'shab',
    'irrb', 'milb', 'hydb', 'drab', 'msab', 'fgrb', 'watb', 'sewb', 'canb', 'pavb', 'wayb', 'spyb', 'towb', 'enbt',
    'rwbt', 'sibt', 'biob', 'medb', 'ferb', 'crpb', 'cyab', 'blab', 'smlb', 'aqub', 'wheb', 'higb', 'thib', 'acab'};
constexpr const char* kSampleNames[12] = {"Library", "Craftsmen", "Masonry", "Granaries", "Schools", "Alchemy",
                                          "Agriculture", "Plough", "Mining", "Forestry", "Sawmills", "Public Works"};
} // namespace

std::vector<uint8_t> BuildUniversityUpgradesLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 10, 620, 460);
    layout.AddPane(Panel(WFourCC("uubg"), 0, 0, 620, 460));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 596, "$Domain.University.Title"));
    const std::pair<int32_t, const char*> tabs[] = {
        {'tebt', "$Domain.University.Technology"}, {'inbt', "$Domain.University.Industry"}, {'cibt', "$Domain.University.Civic"}};
    // Each tab passes its own id with the shared command, and the next one starts a tab width and
    // a gap of 4 further right.
    int16_t x = 12;
    for (const auto& [id, key] : tabs)
    {
        layout.AddPane(Tab(id, x, 38, kCmdColumn, id, key));
        x = static_cast<int16_t>(x + kTabWidth + 4);
    }
    constexpr int32_t kColumns[3] = {'mnct', 'indc', 'civc'};
    // 19, 19 and 18 buttons: four rows of five, 90 apart. Each is a square without a border (the
    // dialog makes its text box as tall as the button and the label below together, and a border
    // would frame that), its label from 48 below its top, 72 wide under its middle, in the small
    // font so that one word fits a line. Only the sample's upgrades have a button shown.
    constexpr int16_t kSide = 44;
    for (int column = 0; column < 3; ++column)
    {
        const int32_t group = kColumns[column];
        LayoutPane pane = LayoutWriter::Group(group, 12, 68, 380, 380);
        // The three groups lie on the same rectangle, so just the first starts visible; the others
        // would cover it.
        pane.mVisible = column == 0;
        layout.AddPane(pane);
        // The columns take positions 0 to 18, 19 to 37 and 38 to 55. The last one stops at the
        // button count, as a full 19 would read past the array.
        const int first = column * 19;
        const int last = column == 2 ? kUpgradeButtons : first + 19;
        for (int n = first; n < last; ++n)
        {
            // The slot restarts at 0 in each column. Slot 7 lands at x = 20 + 2 * 72 = 164 and y =
            // 4 + 1 * 90 = 94.
            const int slot = n - first;
            const bool sample = n < static_cast<int>(std::size(kSampleNames));
            LayoutPane button = Button(kButtonIds[static_cast<size_t>(n)], static_cast<int16_t>(20 + (slot % 5) * 72),
                                       static_cast<int16_t>(4 + (slot / 5) * 90), kSide, kCmdSelect,
                                       sample ? std::string("$Domain.University.") + kSampleNames[n] : std::string());
            button.mHeight = kSide;
            button.mBorderMode = 0;
            button.mFontId = WFourCC("SMAL");
            // The label is 72 wide under a button of 44, so it starts (72 - 44) / 2 = 14 to the
            // left. Being as wide as the column step, neighbouring labels meet without
            // overlapping.
            button.mTextOffsetX = -14;
            button.mTextOffsetY = 48;
            // Upgrade numbers start at 1, while the arrays start at 0.
            button.mCommandParam = n + 1;
            button.mVisible = sample;
            layout.AddPane(Child(button, group));
        }
    }
    layout.AddPane(Text(WFourCC("netx"), 400, 70, 208, 16, ""));
    LayoutPane description = Text(WFourCC("detx"), 400, 90, 208, 80, "");
    description.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(description);
    layout.AddPane(Text(0, 400, 180, 80, 16, "$Domain.University.Cost"));
    layout.AddPane(Text(WFourCC("c1tx"), 480, 180, 128, 16, ""));
    layout.AddPane(Text(0, 400, 204, 208, 16, "$Domain.University.Requires"));
    layout.AddPane(Text(WFourCC("r1tx"), 400, 222, 208, 80, ""));
    layout.AddPane(Button(WFourCC("bybt"), 400, 420, 100, kCmdAccept, "$Domain.University.Buy"));
    layout.AddPane(Button(WFourCC("clos"), 508, 420, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Makes upgrades numbered from 1, in rising order, because a prerequisite is stored as the number
// of an earlier upgrade. The entry is created anew in each pass, so nothing carries over from the
// one before.
std::vector<uint8_t> BuildSampleUpgradeTable()
{
    UpgradeListWriter writer;
    for (int n = 1; n <= 12; ++n)
    {
        UpgradeWriterEntry entry;
        entry.mName = std::string("$Domain.University.") + kSampleNames[n - 1];
        // The description key is the name key with a suffix, for example
        // "$Domain.University.Library Text".
        entry.mDescription = entry.mName + " Text";
        entry.mCost = static_cast<uint16_t>(100 * n);
        // Each upgrade after the first of a column of four needs the one before it.
        if ((n - 1) % 4 != 0)
            entry.mPrerequisites[0] = static_cast<uint16_t>(n - 1);
        // The level rises by one halfway through each chain of four and by one more for the last
        // chain: upgrade 3 gets 1 + 2 / 2 + 0 = 2, upgrade 9 gets 1 + 0 + 1 = 2 and upgrade 11
        // gets 1 + 1 + 1 = 3.
        entry.mUniversityLevel = static_cast<uint16_t>(1 + (n - 1) % 4 / 2 + (n > 8 ? 1 : 0));
        // The index cycles through 3, 4, 5 and 6 along each chain.
        entry.mModifierIndex = static_cast<uint8_t>(3 + (n - 1) % 4);
        entry.mModifierAmount = 5;
        writer.AddUpgrade(entry);
    }
    return writer.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> UniversityFiles()
{
    return {{"gui/HUD/scr_universityupgrades.slb", BuildUniversityUpgradesLayout()},
            {"general/upgrades.slb", BuildSampleUpgradeTable()}};
}
