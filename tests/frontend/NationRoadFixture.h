#pragma once
// The nation screens' road: the front end from its real start on the sample data set, the demo
// account logged in through the window against the local test realm, the nation list current
// (or, for the login's own roads, the login screen current and nothing typed).
// Also: clicks on widgets and table cells, texts and drawn pixels read back, the requests the
// realm received. Header only: each nation road test file takes it.

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/frontend/CNationManagement.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/gameiface/CHelpScreen.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/game/PerUserFolder.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/frontend/SampleFrontEndFixture.h"
#include "tests/kit/TestRealm.h"
#include "tests/kit/TestRealmUpdater.h"
#include "tools/sampledata/DomainSamples.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class NationRoadFixture : public SampleFrontEndFixture
{
protected:
    // Answers the text prompt the next time it is up: types `text` and presses OK.
    void AnswerNextPrompt(const std::u16string& text, std::function<void()> then)
    {
        mRealmUpdater.mOnFrame = [this, text, then] {
            if (dynamic_cast<CTextInputBox*>(mScreens.GetCurrentScreen()) == nullptr)
                return;
            mRealmUpdater.mOnFrame = nullptr;
            mHarness.TypeText(text);
            mHarness.ClickById(WFourCC("okbt"));
            mHarness.Do(then);
        };
    }
    // Clicks button `index` of the next message box once it is up; its body text into outBody.
    void AnswerNextBox(int index, std::string* outBody = nullptr)
    {
        mRealmUpdater.mOnFrame = [this, index, outBody] {
            auto* box = dynamic_cast<WMessageBoxScreen*>(mScreens.GetCurrentScreen());
            if (box == nullptr)
                return;
            mRealmUpdater.mOnFrame = nullptr;
            if (outBody)
                *outBody = TextOf(box, kMessageBodyId);
            mHarness.ClickById(kMessageButton0Id + index);
        };
    }

    void SetUp() override
    {
        SampleFrontEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name checks' word lists, as the application's set-up loads them.
        LoadTextFilters();
        ASSERT_TRUE(mRealm.IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm.GetPort());
        const std::string folder = (std::filesystem::current_path() / "peruser").string();
        gPerUserFolder.assign(folder.begin(), folder.end());
        std::filesystem::create_directories(folder);
        PrepareRealm();
        if (!LogsInAtStart())
        {
            gGameSettings->mSkipLegal = true;
            StartFrontEnd();
            ASSERT_TRUE(RunUntil([this] { return LoginScreen() != nullptr; }, 5));
            mHarness.RunFrames(2);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LogInFromTheStart(u"demo", u"demo", 2400));
        mHarness.RunFrames(2);
    }
    void TearDown() override
    {
        if (mStarted)
        {
            ForgetNations();
            FreeTextFilters();
        }
        SampleFrontEndFixture::TearDown();
    }

    // Before the front end starts: what the realm holds beyond its two nations, files the front
    // end loads at its start.
    virtual void PrepareRealm() {}
    // False: SetUp ends on the login screen, nothing typed.
    virtual bool LogsInAtStart() const { return true; }

    template <typename Screen>
    Screen* Current() const
    {
        return dynamic_cast<Screen*>(mScreens.GetCurrentScreen());
    }
    // The widget's centre in logical units.
    static void CentreOf(WGraphic2D* graphic, float* outPoint)
    {
        float rect[4];
        graphic->GetRect(rect);
        float corner[2] = {0.0f, 0.0f};
        graphic->LocalToScreen(corner);
        outPoint[0] = corner[0] + rect[2] * 0.5f;
        outPoint[1] = corner[1] + rect[3] * 0.5f;
    }
    // Clicks a table's cell through the window.
    void ClickCell(WTable* table, int column, int row)
    {
        ASSERT_NE(table, nullptr);
        float rect[4];
        table->GetCellRect(column, row, rect);
        float point[2] = {rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f};
        table->LocalToScreen(point);
        mHarness.ClickAt(point[0], point[1]);
        mHarness.RunScript(60);
    }
    void Click(int32_t id)
    {
        ASSERT_TRUE(mHarness.ClickById(id));
        mHarness.RunScript(60);
        mHarness.RunFrames(2);
    }
    // New, then OK on the creation tip that opens over the creation screen.
    void OpenCreationScreen()
    {
        Click(CNationManagement::kNewButtonId);
        ASSERT_NE(Current<CHelpScreen>(), nullptr) << "the creation tip";
        Click(kTipOkButtonId);
    }
    // The nation list's table of nations; null when the list has none.
    static WTable* NationListTable(CNationManagement& list)
    {
        return dynamic_cast<WTable*>(list.FindByID(CNationManagement::kTableId));
    }
    static int RowCount(WTable& table)
    {
        int columns = 0;
        int rows = 0;
        table.GetDimensions(&columns, &rows);
        return rows;
    }
    // The text of a text box or of an entry box (as UTF-8).
    std::string TextOf(WGraphicGroup* group, int32_t id) const
    {
        char text[128] = {};
        WGraphic* const found = group ? group->FindByID(id) : nullptr;
        if (auto* entry = dynamic_cast<WEditText*>(found))
            entry->GetTextBox().GetText(text, sizeof(text));
        else if (auto* box = dynamic_cast<WTextBox*>(found))
            box->GetText(text, sizeof(text));
        return text;
    }
    // The drawn pixel at a logical point (the window is not scaled here).
    std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& frame, float x, float y) const
    {
        const int px = static_cast<int>(x);
        const int py = kHeight - 1 - static_cast<int>(y);
        std::array<uint8_t, 4> pixel{};
        std::memcpy(pixel.data(), &frame[(static_cast<size_t>(py) * kWidth + px) * 4], 4);
        return pixel;
    }
    void SavePicture(const char* name)
    {
        if (ArtifactsFolder().empty())
            return;
        EXPECT_TRUE(SaveBmp(ArtifactsFolder() / name, kWidth, kHeight, ReadFrame()));
    }
    std::vector<std::vector<uint8_t>> Received(uint32_t id)
    {
        std::vector<std::vector<uint8_t>> bodies;
        for (const FakeServerMessage& message : mRealm.GetServer().GetReceivedWithId(id))
            bodies.emplace_back(message.GetBody().begin(), message.GetBody().end());
        return bodies;
    }

    TestRealm mRealm{0, [](const std::string&) {}};
    TestRealmUpdater mRealmUpdater{mRealm};
    ScopedGlobal<std::u16string> mSavedPerUserFolder{gPerUserFolder}; // also when set-up stopped early
};
