#include "tools/sampledata/DomainHudLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdCode = 1051;
constexpr int16_t kScreenWidth = 800;
constexpr int16_t kScreenHeight = 600;
constexpr uint32_t kBarFill = 0x40B040FF;
constexpr uint32_t kBarBack = 0x101010FF;

// A button sending 1051 with its own id.
LayoutPane CodeButton(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, kCmdCode, key);
    button.mCommandParam = id;
    return button;
}

LayoutPane FillBar(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane bar = Typed("WFBr", id, x, y, width, height);
    bar.mColours[0] = kBarBack;
    bar.mColours[1] = kBarFill;
    bar.mColours[2] = kBarBack;
    return bar;
}

LayoutPane Group(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, bool visible = true)
{
    LayoutPane group = LayoutWriter::Group(id, x, y, width, height, "");
    group.mVisible = visible;
    return group;
}
} // namespace

std::vector<uint8_t> BuildDomainHudLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kScreenWidth, kScreenHeight);

    // The HUD's own controls: the top bar and the panel buttons.
    const int32_t own = WFourCC("DomG");
    layout.AddPane(Group(own, 0, 0, kScreenWidth, 60));
    layout.AddPane(Child(Panel(WFourCC("topP"), 0, 0, kScreenWidth, 60), own));
    struct Resource
    {
        int32_t mId;
        int16_t mX;
    };
    const Resource resources[] = {{WFourCC("stnT"), 70},  {WFourCC("wodT"), 150}, {WFourCC("fodT"), 230},
                                  {WFourCC("gldT"), 310}, {WFourCC("popT"), 390}, {WFourCC("mnsT"), 470},
                                  {WFourCC("creT"), 550}, {WFourCC("hapT"), 660}};
    for (const Resource& resource : resources)
        layout.AddPane(Child(Text(resource.mId, resource.mX, 6, 76, 16, ""), own));
    LayoutPane face;
    face = Typed("WSSt", WFourCC("hapi"), 636, 4, 20, 20);
    layout.AddPane(Child(face, own));
    LayoutPane flag;
    flag.mType = kPaneSprite;
    flag.mId = WFourCC("flag");
    flag.mX = 4;
    flag.mY = 4;
    flag.mWidth = 32;
    flag.mHeight = 52;
    flag.mColours[0] = kText;
    layout.AddPane(Child(flag, own));
    layout.AddPane(Child(Text(WFourCC("nnme"), 40, 26, 140, 14, ""), own));
    layout.AddPane(Child(Text(WFourCC("gnme"), 40, 42, 140, 14, ""), own));
    layout.AddPane(Child(FillBar(WFourCC("xpbr"), 190, 30, 200, 10), own));
    layout.AddPane(Child(Text(WFourCC("expT"), 190, 42, 200, 14, ""), own));
    layout.AddPane(Child(Text(WFourCC("lvlT"), 400, 30, 80, 14, ""), own));
    layout.AddPane(Child(CodeButton(WFourCC("bnTR"), 490, 30, 96, "$Domain Hud.Territories"), own));
    layout.AddPane(Child(CodeButton(WFourCC("bnBD"), 590, 30, 96, "$Domain Hud.Build"), own));
    layout.AddPane(Child(CodeButton(WFourCC("bnMU"), 690, 30, 96, "$Domain Hud.Menu"), own));
    // The new-mail button opens the mailbox.
    LayoutPane newMail = CodeButton(WFourCC("mbid"), 740, 4, 56, "$Domain Hud.Mail");
    newMail.mCommandParam = WFourCC("RDML");
    layout.AddPane(Child(newMail, own));

    // The territory panel: the capital in the middle, the outer territories around it.
    const int32_t territories = WFourCC("mpid");
    layout.AddPane(Group(territories, 490, 64, 300, 110, false)); // opened by its button
    layout.AddPane(Child(Panel(WFourCC("mpiP"), 0, 0, 300, 110), territories));
    const int32_t buttons[9] = {WFourCC("t1bt"), WFourCC("t2bt"), WFourCC("t3bt"), WFourCC("t4bt"), WFourCC("ctbt"),
                                WFourCC("t5bt"), WFourCC("t6bt"), WFourCC("t7bt"), WFourCC("t8bt")};
    for (int i = 0; i < 9; ++i)
    {
        const auto x = static_cast<int16_t>(6 + (i % 3) * 98);
        const auto y = static_cast<int16_t>(6 + (i / 3) * 34);
        layout.AddPane(Child(CodeButton(buttons[i], x, y, 92, ""), territories));
    }

    // The main menu.
    const int32_t menu = WFourCC("mnuC");
    layout.AddPane(Group(menu, 640, 64, 150, 118, false));
    layout.AddPane(Child(Panel(WFourCC("mnuP"), 0, 0, 150, 118), menu));
    layout.AddPane(Child(CodeButton(WFourCC("optS"), 6, 6, 138, "$Domain Hud.Options"), menu));
    layout.AddPane(Child(CodeButton(WFourCC("NMGT"), 6, 44, 138, "$Domain Hud.Leave"), menu));
    layout.AddPane(Child(CodeButton(WFourCC("RDML"), 6, 82, 138, "$Domain Hud.Mailbox"), menu));

    layout.AddPane(Group(WFourCC("banH"), 0, 64, 200, 40));
    layout.AddPane(Child(Text(WFourCC("banT"), 0, 0, 200, 16, ""), WFourCC("banH")));
    layout.AddPane(Group(WFourCC("chat"), 0, 440, 360, 160));

    // The loading box.
    const int32_t info = WFourCC("nfoG");
    layout.AddPane(Group(info, 250, 260, 300, 60));
    layout.AddPane(Child(Panel(WFourCC("nfoP"), 0, 0, 300, 60), info));
    layout.AddPane(Child(Text(WFourCC("conT"), 10, 8, 280, 16, ""), info));
    layout.AddPane(Child(FillBar(WFourCC("pbid"), 10, 34, 280, 12), info));
    layout.AddPane(Text(WFourCC("tipT"), 200, 580, 400, 16, ""));

    // The tournament indicator: the timer while a tournament is announced, else the button.
    const int32_t tournament = WFourCC("touG");
    layout.AddPane(Group(tournament, 600, 560, 190, 30));
    layout.AddPane(Child(Text(WFourCC("touT"), 0, 6, 190, 16, ""), tournament));
    layout.AddPane(CodeButton(WFourCC("pytr"), 600, 560, 190, "$Domain Hud.Tournament"));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainHudLayoutFiles()
{
    return {{"gui/HUD/domain_hud.slb", BuildDomainHudLayout()}};
}
