#pragma once
// The domain dialogs' fixture: the dialog fixture's window, fonts and managers, the nation
// fixture's building types, cards and nation, and a domain mode whose messages go to a scripted
// connection (boxes, chat lines, tips and events recorded). Also the domain HUD on its sample
// layout when a test asks for it. Every global is put back in TearDown.
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Net/WNetNode.h"
#include "source/game/CNation.h"
#include "source/game/CVeskDomain.h"
#include "source/game/LoadingDepth.h"
#include "source/gameiface/CDomainHud.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/game/NationFixture.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "source/sharedNetwork/CCardList.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/WriterFiles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace domaindialogs
{
// The nation fixture's type codes: 'BT' and two digits.
constexpr uint32_t CodeOf(int type)
{
    return uint32_t{'B'} << 24 | uint32_t{'T'} << 16 | uint32_t('0' + type / 10) << 8 | uint32_t('0' + type % 10);
}

class TestDomain final : public CVeskDomain
{
public:
    int32_t ShowBox(const char* subject, const char*, const char*, int32_t, const char*, int32_t command2) override
    {
        mBoxes.emplace_back(subject);
        return command2 != 0 ? command2 : kCommandOk;
    }
    void ShowChatText(const char* key) override { mChat.emplace_back(key); }
    void ShowTip(const char*) override {}
    void TriggerEvent(int16_t, const float*, int32_t) override {}
    // A frame the mode runs itself (a long build keeps the screen drawing) runs only `mOnFrame`.
    void RunFrame() override
    {
        if (const std::function<void()> step = mOnFrame)
            step();
    }
    std::function<void()> mOnFrame;
    std::vector<std::string> mBoxes;
    std::vector<std::string> mChat;
};

// The nation fixture, run from the dialog fixture.
class Nation final : public NationFixture
{
public:
    void TestBody() override {}
    void Begin() { SetUp(); }
    void End() { TearDown(); }
    NationInfo& Record() { return *mNation; }
};

inline std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '~';
    return out;
}

inline std::string Colour(uint32_t colour)
{
    return Narrow(WFont2d::ColorCodeW(&colour));
}

// The text of the text box `id` inside `scope` (a group, or a graphic that is one), narrow or wide,
// as plain text; "<missing>" without the box.
template <typename Scope>
std::string BoxText(Scope* scope, int32_t id)
{
    auto* const group = dynamic_cast<WGraphicGroup*>(scope);
    auto* const box = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
    if (box == nullptr)
        return "<missing>";
    if (box->GetTextBuffer() == nullptr)
        return {};
    if (box->IsUnicode())
        return Narrow(static_cast<const char16_t*>(box->GetTextBuffer()));
    return static_cast<const char*>(box->GetTextBuffer());
}

// A graphic's help text, narrow or wide, as plain text; "" for none.
inline std::string HelpTextOf(const WGraphic2D* graphic)
{
    if (graphic == nullptr || graphic->GetHelpText() == nullptr)
        return {};
    if (!graphic->IsHelpTextWide())
        return static_cast<const char*>(graphic->GetHelpText());
    return Narrow(static_cast<const char16_t*>(graphic->GetHelpText()));
}

// One card of a test's card table; the statistics the dialogs show follow from the type:
// attack rating 10 + type, command points = type, warm-up 30 + type, damage 3-7, god favour 2.5.
struct TestCard
{
    int32_t type;
    uint32_t factions;
    uint32_t flags = 0;
    int32_t status = 1;        // 0: not a collection card
    int32_t rarity = 3;
    int32_t tier = 0;
    int32_t resurrect = 0;
    int attackSlots = 0;       // the first slots set
    std::string name = "Card";
    int32_t hitPoints = 0;
    int32_t category = 0;
};
// Writes the card table and loads it into gCardList.
inline void WriteCardTable(const std::vector<TestCard>& cards)
{
    CardListWriter writer;
    for (const TestCard& entry : cards)
    {
        CardWriterEntry card;
        card.mName = entry.name;
        CARDDEF& values = card.Values();
        values.Type = entry.type;
        values.factions = entry.factions;
        values.flagsTroops = entry.flags;
        values.status = entry.status;
        values.rarity = entry.rarity;
        values.tierCode = entry.tier;
        values.resurrectCost = entry.resurrect;
        values.HitPoints = entry.hitPoints;
        values.category = entry.category;
        values.AttackRating = 10 + entry.type;
        values.CPCost = entry.type;
        values.CoolUp = 30 + entry.type;
        values.gfCost = 2.5f;
        values.Damage[0] = 3;
        values.Damage[1] = 7;
        for (int slot = 0; slot < entry.attackSlots && slot < 4; ++slot)
            values.attacks[slot] = 1;
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    ASSERT_TRUE(gCardList->Load());
}

inline std::string ColourReset()
{
    return Narrow(WFont2d::ColorResetCodeW());
}
} // namespace domaindialogs

class DomainDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        // The nation's set-up restarts the file layer: it goes before the fonts are loaded.
        mNationData.Begin();
        mNationBegun = true;
        ASSERT_FALSE(HasFatalFailure());
        DialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mHadUserInfo = gUserInfo != nullptr;
        WNetStartUp();
        mNationData.Record().mValue16 = 1;
        mNationData.Record().mResources[kResGold] = 1000.0f;
        mNationData.Record().mResources[kResWood] = 1000.0f;
        mNationData.Record().mResources[kResStone] = 1000.0f;
        mMode = std::make_unique<domaindialogs::TestDomain>();
        ASSERT_NE(gCDomainNetIO, nullptr);
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        gCDomainNetIO->GetNode()->AddConnection(std::move(connection));
        std::filesystem::create_directories("gui/HUD");
    }
    void TearDown() override
    {
        if (mMode != nullptr)
        {
            DeleteDialogs();
            mMode->SetHud(nullptr);
            delete mHud;
            mHud = nullptr;
            mMode.reset();
            if (!mHadUserInfo)
                DeleteUserInfo();
            ResetLoading();
            WNetShutDown();
        }
        DialogTest::TearDown();
        if (mNationBegun)
            mNationData.End();
    }
    // Deletes the dialogs the test made, before the HUD and the mode go.
    virtual void DeleteDialogs() {}

    // English texts: each (file, namespace, key, text), loaded as the current language.
    struct Text
    {
        const char* file;
        const char* space;
        const char* key;
        const char* text;
    };
    static void LoadTexts(const std::vector<Text>& texts)
    {
        // Each namespace is written once, with its items and its nested namespaces.
        struct Space
        {
            std::vector<std::pair<std::string, std::string>> items;
            std::map<std::string, Space> children;
            void Write(LangFileWriter& writer) const
            {
                for (const auto& [key, text] : items)
                    writer.AddItem(key, text);
                for (const auto& [name, child] : children)
                {
                    writer.BeginNamespace(name);
                    child.Write(writer);
                    writer.EndNamespace();
                }
            }
        };
        std::map<std::string, Space> files;
        for (const Text& text : texts)
        {
            Space* space = &files[text.file];
            std::string path = text.space;
            for (size_t at = path.find('.'); at != std::string::npos; at = path.find('.'))
            {
                space = &space->children[path.substr(0, at)];
                path = path.substr(at + 1);
            }
            space->children[path].items.emplace_back(text.key, text.text);
        }
        std::filesystem::create_directories("Language/English");
        for (const auto& [file, root] : files)
        {
            LangFileWriter writer;
            root.Write(writer);
            ASSERT_TRUE(writer.Save("Language/English/" + file + ".lang"));
        }
        gTextDatabase.LoadLanguages("Language", "English");
        gTextDatabase.SetLanguage("English");
    }
    std::vector<uint32_t> SentIds() const { return SentMessageIds(mSent); }
    CBuilding* AddBuilding(int type, int x, int32_t id, int32_t territory = 0, float hitPoints = NationTypes::kFullHitPoints,
                           float damage = 0.0f)
    {
        BuildingInfo info{};
        info.type = static_cast<uint8_t>(type);
        info.cellX = static_cast<uint8_t>(x);
        info.cellY = 5;
        info.hitPoints = hitPoints;
        info.damage = damage;
        info.id = id;
        info.territoryIdx = territory;
        return mMode->GetNation()->AddBuilding(info, true);
    }
    // The HUD on its sample layout; `onDisplay`: under the display root, where the window's
    // input reaches it.
    CDomainHud& MakeHud(bool onDisplay = false)
    {
        EXPECT_TRUE(WriterSaveBytes(CDomainHud::kLayout, BuildDomainHudLayout()));
        mHud = new CDomainHud(nullptr);
        auto* const displayRoot = dynamic_cast<WGraphicGroup*>(gRootGraphic);
        WMenuScreen::LoadScreen(CDomainHud::kLayout, onDisplay && displayRoot != nullptr ? displayRoot : mHarness.GetRoot(),
                                mHud, false);
        mMode->SetHud(mHud);
        return *mHud;
    }
    void Code(uint32_t code)
    {
        uint32_t value = code;
        mHud->HandleCommand(CDomainHud::kCmdCode, &value);
    }

    domaindialogs::Nation mNationData;
    bool mNationBegun = false;
    bool mHadUserInfo = false;
    std::unique_ptr<domaindialogs::TestDomain> mMode;
    std::vector<ScriptedSent> mSent;
    CDomainHud* mHud = nullptr;
};
