// The sample data set as the build lays it out: every file the game's set-up loads is there and
// loads with the engine's and the game's own loaders.

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Io/WSoundRecord.h"
#include "source/game/CDoodadManager.h"
#include "source/gameiface/AdviceFile.h"
#include "source/gameiface/BuildingOptionTable.h"
#include "source/graphics/SkyboxTable.h"
#include "source/graphics/TerrainTable.h"
#include "source/graphics/TroopGfxInfo.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CScriptList.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextItem.h"
#include "source/sharedNetwork/TextNamespace.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/GameModeSamples.h"
#include "tools/sampledata/SampleDataBuilder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string kSampleData = SampleDataFolder().string();

// The soundtrack list's record: thirteen {count, pointer to count name pointers}.
struct SoundtrackEntryRecord
{
    uint32_t mCount;
    RelPtr<RelPtr<const char>> mNames;
};

class SampleDataTest : public testing::Test
{
protected:
    ScopedTextDatabase mTexts;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::is_directory(kSampleData)) << kSampleData << ": build the target sampledata";
        // The game runs in the data folder and searches "./": so does the test, in a copy.
        std::filesystem::copy(kSampleData, ".", std::filesystem::copy_options::recursive);
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::AddSearchDir("./", false);
        // As the set-up loads them.
        ASSERT_EQ(LoadBlockFile("blockfiles/init.blk"), 0);
        ASSERT_EQ(LoadBlockFile("blockfiles/common.blk"), 0);
    }

    void TearDown() override
    {
        UnloadBlockFile("blockfiles/init.blk");
        UnloadBlockFile("blockfiles/common.blk");
        UnloadBlockFile("blockfiles/game.blk"); // when a test loaded it
        UnloadBlockFile("blockfiles/frontend.blk");
    }

    static bool IsLoose(const std::string& name) { return std::filesystem::is_regular_file(name); }
};

TEST_F(SampleDataTest, EveryFileTheSetUpNamesIsFound)
{
    const char* const kFiles[] = {
        "audio/master_sounds.slb",     "audio/soundtrack.slb",          "fonts/fontlist_russian.slb",
        "gui/general/vesk.spa",        "gui/general/scr_message.slb",   "gui/front_end/scr_tooltip.slb",
        "cards/card_list.slb",         "cards/bosscards.slb",           "cards/script_list.slb",
        "buildings/script_list.slb",   "general/domainServerValues.slb",
    };
    for (const char* name : kFiles)
        EXPECT_TRUE(WFile::FileExists(name)) << name;

    // The platform layer reads the cursors from disk: 32 x 32 bitmaps with a visible pixel at the
    // hot spot's corner, so no cursor is blank.
    for (const int id : SampleDataBuilder::CursorIds())
    {
        const std::string path = "res/cursor_" + std::to_string(id) + ".bmp";
        SDL_Surface* surface = SDL_LoadBMP(path.c_str());
        ASSERT_NE(surface, nullptr) << path << ": " << SDL_GetError();
        EXPECT_EQ(surface->w, 32) << path;
        EXPECT_EQ(surface->h, 32) << path;
        EXPECT_NE(surface->format->Amask, 0u) << path << " has no alpha";
        SDL_FreeSurface(surface);
    }
}

TEST_F(SampleDataTest, GameTablesLoad)
{
    CCardList cards;
    ASSERT_TRUE(cards.Load());
    EXPECT_TRUE(cards.IsSetup());
    EXPECT_EQ(cards.GetNumSortedCards(), 10);
    ASSERT_NE(cards.GetBossCard(0), nullptr);
    EXPECT_NE(cards.GetBossCard(1), nullptr);
    ASSERT_NE(cards.GetCard(8), nullptr);
    // Every script a card names is in the card script list, and every card has the troop
    // graphics the unit display, the card screens and the market draw it with.
    TroopGfxTable troops;
    ASSERT_TRUE(troops.Load("characters/chargraphics.slb"));
    for (int32_t type = 0; type < cards.GetNumCardsLoaded(); ++type)
    {
        const CARDDEF* card = cards.GetCard(type);
        if (card && card->scriptID != 0)
        {
            EXPECT_NE(cards.GetScript(card->scriptID), nullptr) << "card type " << type;
        }
        if (card)
        {
            EXPECT_NE(troops.Find(static_cast<uint32_t>(type)), nullptr) << "card type " << type;
        }
        // The card panels show a troop's set attack slots as its attacks a second.
        if (card && !IsSpellCard(*card))
        {
            EXPECT_TRUE(std::any_of(std::begin(card->attacks), std::end(card->attacks),
                                    [](int32_t slot) { return slot != 0; }))
                << "card type " << type;
            // The graveyard asks gold to bring a dead troop back.
            EXPECT_GT(card->resurrectCost, 0) << "card type " << type;
        }
    }
    cards.Unload();

    CScriptList buildingScripts;
    EXPECT_TRUE(buildingScripts.Load("buildings/script_list.slb"));
    EXPECT_EQ(buildingScripts.GetEntries().size(), 4u) << "three scripts and the trailing null";

    ASSERT_TRUE(LoadDomainServerValues());
    ASSERT_NE(gDomainServerValues, nullptr);
    EXPECT_GT(gDomainServerValues->PlayerMaxLevel, 0);
    EXPECT_GT(GetPlayerXPForLevel(1), 0);
    // The advisors' estimates have their values: a yield, seven tax levels, growth steps.
    const DomainEconomyValues* const economy = GetDomainEconomyValues();
    ASSERT_NE(economy, nullptr);
    EXPECT_GT(economy->baseYield, 0.0f);
    EXPECT_GT(economy->foodPerPerson, 0.0f);
    EXPECT_GT(economy->housingMaximum, economy->baseHousing);
    EXPECT_GT(economy->taxRates[kEconomyTaxLevels - 1], economy->taxRates[0]);
    EXPECT_GT(economy->growthCount, 0);
    EXPECT_NE(economy->hungerDivisor, 0.0f);
    UnloadDomainServerValues();
}

TEST_F(SampleDataTest, TerrainAndSkyTablesLoadWithTheirImages)
{
    TerrainTable terrain;
    ASSERT_TRUE(terrain.Load("terrain/terrain.slb"));
    std::set<std::array<uint8_t, 3>> colours;
    for (int i = 0; i < TerrainTable::kRecordCount; ++i)
    {
        const TerrainInfo& info = *terrain.GetInfo(i);
        colours.insert({info.mMiniMapColour[1], info.mMiniMapColour[2], info.mMiniMapColour[3]});
        const std::string image = std::string("terrain/textures/") + TerrainTable::Name(info) + ".spa";
        EXPECT_TRUE(std::filesystem::is_regular_file(image)) << image;
    }
    EXPECT_EQ(colours.size(), static_cast<size_t>(TerrainTable::kRecordCount)) << "every record its own colour";
    for (const char* border : {"terrain/textures/territory_horiz.spa", "terrain/textures/territory_vert.spa"})
        EXPECT_TRUE(std::filesystem::is_regular_file(border)) << border;

    SkyboxTable sky;
    ASSERT_TRUE(sky.Load("general/skybox.slb"));
    ASSERT_EQ(sky.GetEntryCount(), 7) << "one sky per faction";
    for (int i = 0; i < sky.GetEntryCount(); ++i)
    {
        const SkyboxEntry& entry = *sky.GetEntry(i);
        ASSERT_TRUE(entry.mModel.modelName) << i;
        EXPECT_TRUE(std::filesystem::is_regular_file(entry.mModel.modelName.Get())) << entry.mModel.modelName.Get();
        EXPECT_GE(entry.mLightCount, 1) << i;
    }
}

TEST_F(SampleDataTest, EnglishHasEveryTextTheCodeAsksFor)
{
    gTextDatabase.LoadLanguages("Language/", "*");
    ASSERT_NE(gTextDatabase.SetLanguage("English"), nullptr);

    // Keys looked up by name in the code so far (the filters and tips, the links, the labels).
    std::vector<std::string> keys = {
        "Gui.Common.OK",           "Gui.Common.Tips",          "Gui.Common.Reserved Names",
        "Gui.Common.Dirty Words",  "Gui.Guilds.Ranks.Member",  "Gui.Guilds.Ranks.Officer",
        "Gui.Guilds.Ranks.Guild Master", "General.Links.Report Bug", "General.Links.Vesk Store",
        "General.Links.Auto-Login",
        "General.Common.Order",    "General.Common.Brotherhood",
        "General.Items.Templates.Quality Material Special", "General.Items.Templates.Quality Material",
        "General.Items.Templates.Material Special",
    };
    for (const char* faction : {"Light", "Nature", "Magic", "War", "Machines", "Undead", "Neutral"})
        keys.push_back(std::string("General.Common.") + faction);
    // The domain client's messages and boxes.
    for (const char* error : {"Error", "Cannot Connect", "Login Error", "Login Failed", "Disconnect", "Idle disconnect",
                              "Invalid Nation", "Nation Info fail", "Prereq Not Met"})
        keys.push_back(std::string("Gui.Error.") + error);
    for (const char* domain : {"Invalid Building", "Limit Reached", "Not Enough Resources", "Build Failed",
                               "Peasant Change Fail", "Not Enough", "Upgrade Cost Fail", "Upgrade Req Fail",
                               "Upgrade Level Required", "Not Ready", "Upgrade Not ready"})
        keys.push_back(std::string("Gui.Domain.") + domain);
    for (const char* territory :
         {"Home", "Northwest", "North", "Northeast", "West", "East", "Southwest", "South", "Southeast"})
        keys.push_back(std::string("General.Territories.") + territory);
    for (const char* race : {"Human", "Creature", "Dwarf", "Elf", "Giant", "Orc", "Machine", "Dragon", "Animal",
                             "Ogre", "Undead", "Hero"})
        keys.push_back(std::string("General.Races.") + race);
    for (const char* stat : {"Mounted", "Infantry", "Special", "Flying", "Ranged", "Melee", "Attack", "Defense", "Range",
                             "Damage", "Speed", "Stamina", "Morale", "Area", "Hit Points", "Attacks", "Warm Up",
                             "Duration", "Cost", "Effect"})
        keys.push_back(std::string("General.Stats.") + stat);
    for (const char* type : {"Cloth", "Leather", "Chain", "Plate", "Plating", "Ward", "Sword", "Spear", "Bow", "Mace",
                             "Axe", "Staff", "Lance", "Gun", "Crossbow", "Polearm", "Charm", "Siege Gear"})
        keys.push_back(std::string("General.Items.Types.") + type);
    // The domain's repair, demolish, clear and move boxes (the message box looks them up in "Gui").
    for (const char* domain : {"Repair", "Repair Question", "Not Enough - Repair", "Destroy", "Demolish Message",
                               "Demolish Message Keep", "Demolish Message Market", "Demolish Message Battle",
                               "Demolish Message Mail", "Clear Nation", "Clear Text", "CLEAR", "Move Territory",
                               "Move Warning", "Move Wilderness Warning", "MOVE", "Resource Refund", "Move Refund",
                               "Territory Location", "Territory Location Prompt", "Safe", "Wilderness",
                               "Quest Requirements", "Market Reuiqmrenets"})
        keys.push_back(std::string("Gui.Domain.") + domain);
    for (const char* key : {"Gui.Common.Exit to Menu", "Gui.Error.Connection Lost", "Gui.Error.Map info invalid",
                            "General.Common.Safe Lands", "Gui.Loading.Loading Events", "Gui.Loading.Loading Armies"})
        keys.push_back(key);
    // The tournament's messages in the battle finder and on leaving the domain.
    for (const char* tournament : {"In Tournament", "Choose Army Fail", "Create Battle Fail", "Logout Warn",
                                   "Forfiet notice", "Not Ready Forfeit"})
        keys.push_back(std::string("Gui.BattleFinder.Tournaments.") + tournament);
    // The market's failures.
    for (const char* market : {"Trade Error", "Already Added", "Bad Cookie", "Bad Cookie Details", "Request Card Fail",
                               "Request List Fail", "Submit Trade Fail", "Request Count Fail", "Trade max fail",
                               "Offer Maxed Fail", "Trade Deleted", "Trade Deleted Details", "Offer Deleted",
                               "Offer Deleted Details"})
        keys.push_back(std::string("Gui.Market.") + market);
    // The chat's system lines of the domain and the battle, the battle's floating texts and loot.
    for (const char* message :
         {"Can Only Field One Hero", "Cannot Field More Than Three", "Cannot Demolish Shrines",
          "Cannot Demolish Permanent Building", "Cannot Clear Buildings", "Not Enough GF To Cast", "Unable To Path",
          "Garrison: Only Your Troops", "Garrison: Out Of Your Control", "Garrison: Summoned", "Garrison: Possess",
          "Garrison: Wrong Building"})
        keys.push_back(std::string("General.Chat.Messages.") + message);
    for (const char* battle : {"Charge!", "Retreat!", "ItemRoll - Roll (You)", "ItemRoll - Roll",
                               "ItemRoll - Pass (You)", "ItemRoll - Pass", "ItemRoll - Won (You)", "ItemRoll - Won"})
        keys.push_back(std::string("Gui.Battle.") + battle);
    keys.push_back("General.Resources.Mana Shards");
    // The front end's web links.
    for (const char* link : {"Create Account", "My Nation", "Homepage"})
        keys.push_back(std::string("General.Links.") + link);

    // The card table's name and effect keys ("$." and a path).
    CCardList cards;
    ASSERT_TRUE(cards.Load());
    for (int32_t type = 0; type < cards.GetNumCardsLoaded(); ++type)
    {
        if (const CARDDEF* card = cards.GetCard(type))
        {
            keys.push_back(card->name.Get());
            if (card->displayEffectText)
                keys.push_back(card->displayEffectText.Get());
        }
    }
    for (uint32_t boss = 0; boss < 2; ++boss)
        keys.push_back(cards.GetBossCard(boss)->name.Get());

    for (std::string key : keys)
    {
        if (key.rfind("$.", 0) == 0)
            key.erase(0, 2);
        EXPECT_NE(gTextDatabase.FindItem(key, false), nullptr) << key;
    }
    cards.Unload();

    // The parameters the code passes fill every placeholder: relative to "Gui" as the repair box
    // asks, and from the root as the loot lines do.
    struct WithParams
    {
        const char* mKey;
        const TextContext* mContext;
        CTextParamList mParams;
        std::vector<std::u16string> mMustHold;
    };
    const WithParams kWithParams[] = {
        {"$Domain.Repair Question", gTextDatabase.FindFile("Gui"),
         {CTextParam("gold", CParamValue::FromInt(120)), CTextParam("wood", CParamValue::FromInt(45)),
          CTextParam("stone", CParamValue::FromInt(17))},
         {u"120", u"45", u"17"}},
        {"$Gui.Domain.Move Refund", nullptr,
         {CTextParam("gold", CParamValue::FromInt(260)), CTextParam("wood", CParamValue::FromInt(75)),
          CTextParam("stone", CParamValue::FromInt(31))},
         {u"260", u"75", u"31"}},
        {"$Gui.Battle.ItemRoll - Roll", nullptr,
         {CTextParam("item", CParamValue(std::u16string_view(u"Fine Oak Bow"))),
          CTextParam("name", CParamValue(std::u16string_view(u"Aldmark"))),
          CTextParam("number", CParamValue::FromInt(87))},
         {u"Aldmark", u"87", u"Fine Oak Bow"}},
    };
    for (const WithParams& entry : kWithParams)
    {
        std::u16string text;
        gTextDatabase.LocalizeWithParams(entry.mKey, text, entry.mParams, entry.mContext);
        for (const std::u16string& piece : entry.mMustHold)
            EXPECT_NE(text.find(piece), std::u16string::npos) << entry.mKey;
        EXPECT_EQ(text.find(u'#'), std::u16string::npos) << entry.mKey;
    }
}

// The interface files of the set: the loose ones under gui/ and those data/blockfiles.txt puts into
// an archive.
std::set<std::string> SampleInterfaceFiles()
{
    auto isInterface = [](std::string path) {
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
        return path.rfind("gui/", 0) == 0 && path.ends_with(".slb");
    };
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("gui"))
    {
        const std::string path = entry.path().generic_string();
        if (entry.is_regular_file() && isInterface(path))
            names.insert(path);
    }
    std::ifstream list(std::filesystem::path(VESK_SOURCE_DIR) / "data/blockfiles.txt");
    for (std::string line; std::getline(list, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (isInterface(line))
            names.insert(line);
    }
    return names;
}

void TakeKey(const char* text, std::vector<std::string>& keys)
{
    if (text != nullptr && text[0] == '$' && text[1] != '\0')
        keys.emplace_back(text);
}

// The keys ("$...") of a layout: its panes' texts and help keys, and their entries' texts (a tower
// button's help key among them). Other texts are image and layout names or shown as they are.
std::vector<std::string> LayoutKeys(const ScreenData& data)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < data.numPanes; ++i)
    {
        const PaneData& pane = data.mPanes.Get()[i];
        TakeKey(pane.mText.Get(), keys);
        TakeKey(pane.mHelpKey.Get(), keys);
        const auto* entries = reinterpret_cast<const PaneEntry*>(pane.mItems.Get());
        for (int32_t e = 0; entries != nullptr && e < pane.mItemCount; ++e)
        {
            TakeKey(entries[e].mName.Get(), keys);
            TakeKey(entries[e].mValue.Get(), keys);
            TakeKey(entries[e].mLabel.Get(), keys);
        }
    }
    return keys;
}

// The building options' labels and tooltips (a tooltip may also name the "Gui" file itself).
std::vector<std::string> BuildingOptionKeys(const BuildingOptionFile& file)
{
    std::vector<std::string> keys;
    for (uint32_t r = 0; r < file.mCount; ++r)
    {
        for (const BuildingOption& option : file.mRecords.Get()[r].mOptions)
        {
            TakeKey(option.mLabel.Get(), keys);
            const char* tooltip = option.mTooltip.Get();
            if (tooltip != nullptr && std::strncmp(tooltip, "$Gui.", 5) == 0)
                keys.push_back(std::string("$.") + (tooltip + 1));
            else
                TakeKey(tooltip, keys);
        }
    }
    return keys;
}

std::vector<std::string> AdviceKeys(const AdviceFileRoot& root)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < root.count; ++i)
        TakeKey(root.entries.Get()[i].key.Get(), keys);
    return keys;
}

// The widgets look a layout's keys up relative to the "Gui" file, "$." from the root; so do the
// advisors' advice rows and the building options. A key not found shows the player its path.
TEST_F(SampleDataTest, EveryInterfaceTextKeyIsFoundInEnglish)
{
    gTextDatabase.LoadLanguages("Language/", "*");
    ASSERT_NE(gTextDatabase.SetLanguage("English"), nullptr);
    ASSERT_EQ(LoadBlockFile("blockfiles/frontend.blk"), 0);
    ASSERT_EQ(LoadBlockFile("blockfiles/game.blk"), 0);
    const TextNamespace* gui = gTextDatabase.FindFile("Gui");
    ASSERT_NE(gui, nullptr);

    // The files under gui/ that are not layouts: the building options, the advice lists, and the
    // screen lists, event maps and god list, which hold no keys.
    enum class Kind { kLayout, kBuildingOptions, kAdvice, kNoKeys };
    auto kindOf = [](const std::string& path) {
        const std::string file = std::filesystem::path(path).filename().string();
        if (file == "button_list.slb")
            return Kind::kBuildingOptions;
        if (file.rfind("advisor_", 0) == 0)
            return Kind::kAdvice;
        if (file == "screen_list.slb" || file == "god_list.slb" || file.rfind("em_", 0) == 0)
            return Kind::kNoKeys;
        return Kind::kLayout;
    };
    size_t layoutCount = 0;
    size_t keyCount = 0;
    std::map<std::string, std::set<std::string>> missing; // key -> files
    for (const std::string& name : SampleInterfaceFiles())
    {
        const Kind kind = kindOf(name);
        if (kind == Kind::kNoKeys)
            continue;
        void* data = nullptr;
        ASSERT_TRUE(WSlkLoad(name.c_str(), &data) && data != nullptr) << name;
        std::vector<std::string> keys;
        if (kind == Kind::kBuildingOptions)
            keys = BuildingOptionKeys(*static_cast<const BuildingOptionFile*>(data));
        else if (kind == Kind::kAdvice)
            keys = AdviceKeys(*static_cast<const AdviceFileRoot*>(data));
        else
        {
            ++layoutCount;
            const int32_t size = WFile::GetFileSize(name.c_str());
            const auto* layout = static_cast<const ScreenData*>(data);
            const bool fits = size > 0 && WMenuScreen::LayoutFits(layout, static_cast<size_t>(size));
            EXPECT_TRUE(fits) << name;
            if (fits)
                keys = LayoutKeys(*layout);
        }
        for (const std::string& key : keys)
        {
            ++keyCount;
            const bool fromRoot = key[1] == '.';
            const std::string path = key.substr(fromRoot ? 2 : 1);
            if ((fromRoot ? gTextDatabase.FindItem(path, false) : gui->FindItem(path, false)) == nullptr)
                missing[key].insert(name);
            // As the widget shows it: the keys nested in the text must be found too (logged if not).
            std::u16string shown;
            gTextDatabase.Localize(key, shown, gui);
        }
        WFile::FreeFile(data);
    }
    EXPECT_GT(layoutCount, 100u);
    EXPECT_GT(keyCount, layoutCount) << "the walk reads the files' keys";
    for (const auto& [key, files] : missing)
    {
        std::string names;
        for (const std::string& name : files)
            names += " " + name;
        ADD_FAILURE() << key << " is not found; in" << names;
    }
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Language] WARNING"), std::string::npos) << log;
}

TEST_F(SampleDataTest, FontsSoundsImagesAndLayoutsLoad)
{
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.IsReady());

    // The font list and the sound lists are the process's: freed on a failed check too.
    struct ListsFreed
    {
        ~ListsFreed()
        {
            WAudio::FreeSoundLists();
            WFontManager2d::GetInstance()->FreeList();
        }
    } listsFreed;
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    fonts->Init(10);
    ASSERT_TRUE(fonts->LoadFontList("fonts/fontlist_russian.slb"));
    for (const uint32_t id : {'MAIN', 'SMAL', 'MED2', 'DBUG'})
    {
        ASSERT_NE(fonts->FindHandleById(id), WFONT_HANDLE_NULL) << std::hex << id;
        EXPECT_GT(fonts->GetFont(id)->MeasureText("Vesk"), 10.0f) << std::hex << id;
    }
    EXPECT_EQ(fonts->FindHandleById('MAIN'), 0u) << "the default font comes first";

    // Sounds: the list, and a loose wave file for every record.
    ASSERT_TRUE(WAudio::AddSoundList("audio/master_sounds.slb"));
    for (const uint32_t id : {1u, 2u, 3u})
    {
        const WSoundRecord* sound = WAudio::FindSoundRecord(id);
        ASSERT_NE(sound, nullptr) << id;
        ASSERT_TRUE(sound->mFileName);
        EXPECT_TRUE(IsLoose(sound->mFileName.Get())) << sound->mFileName.Get();
    }
    WAudio::FreeSoundLists();

    // The soundtrack: thirteen lists, none empty, every track a loose file (music streams).
    SoundtrackEntryRecord* soundtrack = nullptr;
    ASSERT_TRUE(WSlkLoad("audio/soundtrack.slb", &soundtrack));
    for (int entry = 0; entry < 13; ++entry)
    {
        ASSERT_GT(soundtrack[entry].mCount, 0u) << "entry " << entry;
        for (uint32_t n = 0; n < soundtrack[entry].mCount; ++n)
            EXPECT_TRUE(IsLoose(soundtrack[entry].mNames.Get()[n].Get())) << "entry " << entry;
    }
    WFile::FreeFile(soundtrack);

    WImageSPA fallback;
    ASSERT_EQ(fallback.Load("gui/general/vesk.spa", false, false), 0);
    int width = 0;
    int height = 0;
    fallback.GetFrameSize(0, &width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);

    // The layouts build with the widgets the message box and the help pane look for.
    struct Layout
    {
        const char* mName;
        std::vector<int32_t> mIds;
    };
    const Layout kLayouts[] = {
        {"gui/general/scr_message",
         {WFourCC("ttex"), WFourCC("btex"), WFourCC("but0"), WFourCC("but1"), WFourCC("but2"), WFourCC("but3"),
          WFourCC("but4"), WFourCC("but5"), WFourCC("butG"), WFourCC("wind"), WFourCC("brcg")}},
        {"gui/front_end/scr_tooltip.slb", {WFourCC("TEXT"), WFourCC("_TTH")}},
    };
    for (const Layout& layout : kLayouts)
    {
        std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen(layout.mName, nullptr, nullptr, false));
        ASSERT_NE(screen, nullptr);
        for (const int32_t id : layout.mIds)
            EXPECT_NE(screen->FindChildByID(id), nullptr) << layout.mName << " lacks " << std::hex << id;
    }
    fonts->FreeList();
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("ASRT"), std::string::npos) << log;
}
TEST_F(SampleDataTest, GameModeFilesLoad)
{
    const char* const kArchived[] = {"doodads/doodad_list.slb", kSampleFloatiesMapSet};
    for (const char* name : kArchived)
        EXPECT_FALSE(WFile::FileExists(name)) << name << " is found before the game archive is loaded";
    ASSERT_EQ(LoadBlockFile("blockfiles/game.blk"), 0);
    for (const char* name : kArchived)
        EXPECT_TRUE(WFile::FileExists(name)) << name;

    // Every doodad type is found by its id, and every faction sees a model that is in the set.
    CDoodadManager doodads;
    doodads.Load();
    ASSERT_TRUE(doodads.IsLoaded());
    ASSERT_GT(doodads.GetCount(), 1);
    for (int32_t index = 0; index < doodads.GetCount(); ++index)
    {
        const DoodadType* type = doodads.GetType(index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(doodads.FindDoodad(type->id), type) << "ids are unique";
        EXPECT_EQ(doodads.GetDoodadIndex(type->id), index);
        EXPECT_GE(type->footprint, 1) << index;
        for (uint32_t faction = 0; faction < 6; ++faction)
        {
            const DoodadVariant* variant = FindDoodadCategory(type, 1u << faction);
            ASSERT_NE(variant, nullptr) << "type " << index << ", faction " << faction;
            ASSERT_TRUE(variant->modelFile) << "type " << index;
            EXPECT_TRUE(WFile::FileExists(variant->modelFile.Get())) << variant->modelFile.Get();
        }
    }
    doodads.Unload();

    WEventMap::Init();
    EXPECT_GT(WEventMap::LoadMapSet(kSampleFloatiesMapSet, false), 0) << "the floating-text emitter";
    WEventMap::Clear(true);
    WEventMap::Shutdown();

    // The nation flags' cloth, under both spellings the game uses for the 3D one.
    for (const char* name : {"flags/flag_swap_2.spa", "flags/flag_swap_3d.spa", "flags/flag_swap_3D.spa"})
    {
        WImageSPA image;
        ASSERT_EQ(image.Load(name, false, false), 0) << name;
        int width = 0;
        int height = 0;
        image.GetFrameSize(0, &width, &height);
        EXPECT_EQ(width, 64) << name;
        EXPECT_EQ(height, 128) << name;
    }
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("ASRT"), std::string::npos) << log;
}
} // namespace
