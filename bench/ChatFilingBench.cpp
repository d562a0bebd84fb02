// Filing chat lines into a bound chat box (five tabs, history 5000) against adding the same lines
// to a bare WTextLineBuffer of the pane's size: a line should append, nothing be rebuilt, so
// filing stays within 5 times the bare add at 2,000 and at 20,000 lines. No display needed.

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CChatBox.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
struct ChatInput
{
    std::u16string sender;
    std::u16string text;
};

// Senders and lines of 10 to 80 characters, as a busy General channel carries.
std::vector<ChatInput> MakeLines(size_t count)
{
    std::mt19937 generator(11);
    std::vector<ChatInput> lines(count);
    for (ChatInput& line : lines)
    {
        line.sender = u"Nation" + std::u16string(1, static_cast<char16_t>(u'A' + generator() % 26));
        const size_t length = 10 + generator() % 71;
        for (size_t i = 0; i < length; ++i)
            line.text += (generator() % 6 == 0) ? u' ' : static_cast<char16_t>(u'a' + generator() % 26);
    }
    return lines;
}

void BM_ChatBoxFiling(benchmark::State& state)
{
    const std::vector<ChatInput> lines = MakeLines(static_cast<size_t>(state.range(0)));
    CGameSettings settings;
    settings.SetDefaults();
    settings.mChatEntryHistory = 5000;
    settings.mFilterLanguage = false;
    gGameSettings = &settings;
    for (auto _ : state)
    {
        state.PauseTiming();
        WGraphic2DGroup group;
        group.SetRect(0, 0, 300, 200);
        auto* pane = new WTextLineBuffer(true, &group);
        pane->SetID(static_cast<int>('cht1'));
        pane->SetRect(0, 0, 300, 150);
        CChatBox box;
        box.Attach(&group, false);
        state.ResumeTiming();
        for (const ChatInput& input : lines)
        {
            auto* line = new CChatLine;
            line->mChannel = u'1';
            line->mSender = input.sender;
            line->mText = input.text;
            box.AddLine(line);
        }
        benchmark::DoNotOptimize(pane->GetTextBytes());
        state.PauseTiming();
        box.Attach(nullptr, false);
        state.ResumeTiming();
    }
    gGameSettings = nullptr;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareLineBuffer(benchmark::State& state)
{
    const std::vector<ChatInput> lines = MakeLines(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        WTextLineBuffer pane(true);
        pane.SetBufferSize(CChatBox::kPaneBufferBytes);
        for (const ChatInput& input : lines)
        {
            const std::u16string text = input.sender + u": " + input.text;
            pane.AddText(text.c_str(), true);
        }
        benchmark::DoNotOptimize(pane.GetTextBytes());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_ChatBoxFiling)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLineBuffer)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
