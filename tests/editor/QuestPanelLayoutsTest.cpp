/*
 * Builds the quest panels with the layout writer, saves them and reads the file back as the raw
 * pane records. From these it notes how often each id occurs and which parent it has. It then
 * climbs from every expected control to its outermost pane, which must be the panel it is listed
 * under.
 */
#include "tools/sampledata/QuestPanelLayouts.h"

#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WSlkImage.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"

#include <gtest/gtest.h>

#include <map>

// Every control the quest editor reaches by id is in the panels' layout, once, inside its panel.
TEST(QuestPanelLayouts, EveryQuestControlIsLaidOutInItsPanel)
{
    LayoutWriter hud;
    hud.SetRect(0, 0, 0, 1024, 768);
    AddQuestPanels(hud);
    ASSERT_TRUE(WriteWholeFile("gui/quest_panels.slb", hud.Build()));
    WSlkImage file;
    ASSERT_TRUE(file.Load("gui/quest_panels.slb", false));
    const auto* screen = static_cast<const ScreenData*>(file.GetData());
    // The pane count comes from the file, so the records must be known to fit inside it before the
    // loop reads them.
    ASSERT_TRUE(file.HoldsRecords(screen->mPanes.Get(), screen->numPanes));
    std::map<int32_t, int32_t> parentOf;
    std::map<int32_t, int> seen;
    for (int i = 0; i < screen->numPanes; ++i)
    {
        const PaneData& pane = screen->mPanes[static_cast<size_t>(i)];
        // Panes with id 0 would all share one key, and 0 also marks the end of the climb as a
        // parent.
        if (pane.mId == 0)
            continue;
        parentOf[pane.mId] = pane.mParentId;
        ++seen[pane.mId];
    }
    // Climbs until the parent is 0 or the id is unknown. The count check comes first so that the
    // lookup adds no entry for an unknown id. Parent links must not form a loop, as nothing else
    // ends the climb.
    const auto panelOf = [&](int32_t id) {
        while (parentOf.count(id) && parentOf[id] != 0)
            id = parentOf[id];
        return id;
    };
    const std::map<const char*, std::vector<const char*>> panels = {
        {"gsip", {"mcpi", "xcpi", "tlip", "trto", "trlb", "trrb", "trdb"}},
        {"qrqp", {"qrge", "qrwe", "qrse", "qrfe", "qrve", "qrhe", "qcpe", "qcqe", "qcte", "qcfe", "qc1e", "qc2e",
                  "qcxl", "qrxc", "qrxl", "qrxr", "qrxy", "qrcl", "qrcr", "qrnb", "qrdb", "qrab"}},
        {"qepr", {"QEee", "qece", "qere", "qeae", "qeee", "Qeue", "Qete", "Qere", "QeTe", "QetE", "QeCe", "QETE",
                  "qETE", "qeXY", "qeLA", "qeRA", "qeNB", "qeDC", "qeDB"}},
        {"qapr", {"qate", "qare", "qage", "qaee", "qaue", "qawe", "qace", "qaae", "qaTe", "qaox", "qalb", "qarb",
                  "qanb", "qadc", "qaab"}},
        {"Qapr", {"Qate", "Qare", "Qage", "Qaee", "Qaue", "Qawe", "Qace", "Qaae", "QaTe", "Qaox", "Qalb", "Qarb",
                  "Qanb", "Qadc", "Qaab", "QCTT", "QCTL", "QCTR"}},
        {"qdpr", {"qdce", "qdoe", "qdwe", "qdqe", "qdte", "qdxt", "qdpb", "qdnb", "qdcb", "qddb", "qddt"}},
        {"ripp", {"rigi", "riwi", "risi", "rifi", "rfvi", "rshi", "rito", "ritl", "ritr", "riNE", "rcgi", "rcwi",
                  "rcsi", "rcfi", "rchi", "rcvi", "rict", "risl", "risv", "scon", "alls", "alhs", "rica", "ricr",
                  "ridn"}},
    };
    for (const auto& [panel, controls] : panels)
    {
        // The cast views the name as an array of four characters and the terminator, so every name
        // in the table must be exactly four characters long. Case matters: "qate" and "Qate" are
        // different controls.
        const int32_t panelId = WFourCC(*reinterpret_cast<const char(*)[5]>(panel));
        EXPECT_EQ(seen[panelId], 1) << panel;
        for (const char* control : controls)
        {
            const int32_t id = WFourCC(*reinterpret_cast<const char(*)[5]>(control));
            // An id missing from the layout counts 0 and one laid out twice counts 2, so both fail
            // here.
            EXPECT_EQ(seen[id], 1) << control;
            EXPECT_EQ(panelOf(id), panelId) << control << " lies outside " << panel;
        }
    }
}
