// The sample layouts of the domain's army, peasant, pack opener and quest screens hold every id
// their dialogs look for, each with a rectangle that is not empty.
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tools/sampledata/PackOpenerLayouts.h"
#include "tools/sampledata/PeasantLayouts.h"
#include "tools/sampledata/QuestDialogLayouts.h"
#include "tools/sampledata/QuestMapLayouts.h"
#include "tools/sampledata/UnitManageLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Turns an id back into its four characters for failure messages, highest byte first: 'tert' gives
// "tert".
std::string IdText(int32_t id)
{
    return {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id)};
}
} // namespace

// Adds nothing to the base fixture, which supplies the window, the fonts and the managers that
// loading a screen needs.
class DomainDialogLayoutsTest : public DialogTest
{
};

TEST_F(DomainDialogLayoutsTest, EveryIdTheDialogsNameHasARectangle)
{
    // The folders are made before any file is written, relative to the working folder.
    for (const char* folder : {"gui/HUD", "gui/general", "cards", "flags/flag_creation"})
        std::filesystem::create_directories(folder);
    // All five sets are written before the first layout is loaded, so a screen that refers to a
    // file of another set finds it on disk.
    for (const auto& files : {UnitManageFiles(), PeasantFiles(), PackOpenerFiles(), QuestDialogFiles(), QuestMapFiles()})
        for (const auto& [path, bytes] : files)
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
    // Each entry pairs a layout file with the ids looked up in it. An id added to a dialog is
    // covered only once it is listed here too.
    const struct
    {
        const char* layout;
        std::vector<int32_t> ids;
    } layouts[] = {
        {"gui/HUD/scr_unitmanagement.slb",
         {'tert', 'slct', 'scon', 'sfil', 'thct', 'thtb', 'uvid', 'TACP', 'FLCP', 'totd', 'sbtx', 'fFul', 'fTrp', 'fSpl',
          'cubt', 'dbbt', 'tubt', 'mdbt', 'Card', 'nmtx', 'rard', 'rbdc', 'gbdc', 'ucdp', 'Tsci', 'hpdp', 'fatd', 'mord',
          'atdp', 'dedp', 'dmdp', 'rand', 'movd', 'aprd', 'ared', 'Ssci', 'swud', 'sdud', 'saed', 'sdid', 'sgfd'}},
        {"gui/hud/unitmanagement_row.slb",
         {'trnm', 'ucdn', 'lvdp', 'sidt', 'up2d', 'expb', 'expd', 'cpcd', 'ucnt', 'uilf', 'uiri', 'silf'}},
        {"gui/HUD/scr_peasantmanagement.slb",
         {'lmar', 'rmar', 'mwdp', 'madp', 'lcar', 'rcar', 'cwdp', 'cadp', 'lqar', 'rqar', 'swdp', 'sadp', 'lfar', 'rfar',
          'fwdp', 'fadp', 'lbar', 'rbar', 'bwdp', 'badp', 'ccyc', 'thap', 'tgld', 'padp', 'cfbt', 'gpop', 'hbas', 'htax',
          'gtax', 'hhse', 'ghse', 'hfoo', 'gfoo', 'hcbt', 'gcbt', 'hbns', 'gbns', 'happ'}},
        {"gui/HUD/scr_pack_opener.slb",
         {'uvid', 'Scro', 'open', 'Card', 'Tsci', 'Ssci', 'nmtx', 'ucdp', 'rard', 'cdbr', 'cdbg', 'atdp', 'dedp', 'rand',
          'movd', 'fatd', 'mord', 'ared', 'hpdp', 'aprd', 'dmdp', 'spad', 'swud', 'scdd', 'sdud', 'saed', 'sdid', 'scpd',
          'sgfd'}},
        {"gui/HUD/scr_quest_dialog.slb", {'qbkg', 'avsr', 'tsva', 'nsva', 'psva', 'qstb', 'qstg', 'qtxt', 'cont'}},
        {"gui/HUD/scr_quest_feedback.slb",
         {'titi', 'cmnt', 'fun0', 'fun4', 'rew0', 'rew2', 'dif0', 'dif4', 'tim0', 'tim3'}},
        {"gui/HUD/scr_world_map.slb",
         {'mscr', 'mc00', 'mc24', 'bpct', 'sele', 'mqbb', 'mcct', 'qbub', 'qnme', 'qdes', 'qacc', 'zmsl', 'scon', 'cord',
          'Btbt', 'Stbt', 'Gtbt', 'Htbt', 'Rtbt', 'STbt', 'PTbt', 'minT', 'maxT', 'HLPM'}},
        {"gui/hud/multiquest_row.slb", {'sprt'}},
    };
    for (const auto& entry : layouts)
    {
        SCOPED_TRACE(entry.layout);
        // Every layout gets a new plain WMenuScreen instead of its real dialog, so only the layout
        // is tested and no dialog code runs. It is deleted at the end of the pass, before the next
        // layout is loaded.
        auto* const screen = new WMenuScreen(nullptr);
        WMenuScreen::LoadScreen(entry.layout, mHarness.GetRoot(), screen, false);
        for (const int32_t id : entry.ids)
        {
            // The cast gives null both for an id that is not in the layout and for a widget
            // without a rectangle of the WGraphic2D kind.
            auto* const graphic = dynamic_cast<WGraphic2D*>(screen->FindChildByID(id));
            // Fatal, since the pointer is used next: the first missing id ends the whole test, and
            // later ids and layouts are not looked at in that run. An empty rectangle is only
            // noted, and the loop goes on.
            ASSERT_NE(graphic, nullptr) << IdText(id);
            EXPECT_GT(graphic->GetWidthf(), 0.0f) << IdText(id);
            // An empty table fits itself to its rows: only its width stays.
            if (dynamic_cast<WTable*>(graphic) == nullptr)
            {
                EXPECT_GT(graphic->GetHeightf(), 0.0f) << IdText(id);
            }
        }
        delete screen;
    }
}
