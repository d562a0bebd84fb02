/*
 * Builds the login screen, the connecting window and the realm list as byte vectors and pairs each
 * with its file path. The two layout builders fill a LayoutWriter pane by pane, call FitToWindow
 * once the panes are in, and finish with Build. A pane inside a group names that group by id, so
 * the group is added before its children. The builders share no state and take no input.
 */
#include "tools/sampledata/LoginLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/RealmListWriter.h"

using namespace sampleparts;

namespace
{
constexpr uint32_t kBarFill = 0x40A0E0FF; // alpha in the low byte, then red, green and blue
constexpr int32_t kCmdQuit = 100;
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdLanguage = 1102;
constexpr int32_t kCmdScreen = 1051;
constexpr int32_t kCmdEditorMode = 1054;

} // namespace

// The rectangle is the whole 640 by 480 page, so the main controls are offset by kLeft and kTop:
// 160 centres the 320 wide panel. The version text, the alert and the languages have page
// positions of their own and stay put if the panel is moved.
std::vector<uint8_t> BuildLoginLayout()
{
    constexpr int16_t kWidth = 320;
    constexpr int16_t kHeight = 230;
    constexpr int16_t kLeft = 160;
    constexpr int16_t kTop = 120;
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), kLeft, kTop, kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), kLeft + 12, kTop + 10, kWidth - 24, "$Front End.Login.Title"));
    layout.AddPane(Text(WFourCC("nlab"), kLeft + 16, kTop + 50, 100, 22, "$Front End.Login.Name"));
    // Enter in either field accepts.
    layout.AddPane(Field(WFourCC("name"), kLeft + 120, kTop + 50, kWidth - 136, kCmdAccept));
    layout.AddPane(Text(WFourCC("plab"), kLeft + 16, kTop + 84, 100, 22, "$Front End.Login.Password"));
    // Starts 120 into the panel and is 320 - 136 = 184 wide, so it ends at 304 and leaves the
    // labels' margin of 16 on the right.
    layout.AddPane(Field(WFourCC("pswe"), kLeft + 120, kTop + 84, kWidth - 136, kCmdAccept));
    layout.AddPane(Button(WFourCC("okbt"), kLeft + 40, kTop + 130, 110, kCmdAccept, "$Front End.Login.Log In"));
    layout.AddPane(Button(WFourCC("extb"), kLeft + 170, kTop + 130, 110, kCmdQuit, "$Common.Exit"));
    layout.AddPane(Button(WFourCC("but2"), kLeft + 105, kTop + 164, 110, kCmdAccept, ""));
    LayoutPane options = Button(WFourCC("optb"), kLeft + 105, kTop + 196, 110, kCmdScreen, "$Front End.Login.Options");
    // The command number is shared between screens; this code says which one is meant.
    options.mCommandParam = WFourCC("OPTN");
    layout.AddPane(options);
    // No login needed: the front end passes the command up to the application.
    layout.AddPane(Button(WFourCC("edbt"), kLeft + 8, kTop + 196, 92, kCmdEditorMode, "$Front End.Login.Map Editor"));
    layout.AddPane(Text(WFourCC("vers"), 8, 440, 200, 36, ""));

    // The alert: hidden until a downloaded alert text arrives; the screen sizes it to the text.
    LayoutPane alert = LayoutWriter::Group(WFourCC("Alrt"), 160, 20, 320, 80);
    alert.mVisible = false;
    layout.AddPane(alert);
    // Positions of the alert's children count from the group's corner, so 0, 0 with the group's
    // size covers it exactly.
    LayoutPane alertBack = Panel(WFourCC("alrb"), 0, 0, 320, 80);
    alertBack.mParentId = WFourCC("Alrt");
    layout.AddPane(alertBack);
    LayoutPane alertText = Text(WFourCC("altx"), 8, 8, 304, 64, "");
    alertText.mParentId = WFourCC("Alrt");
    layout.AddPane(alertText);

    // Languages, hidden when the screen loads.
    LayoutPane languages = LayoutWriter::Group(WFourCC("Lang"), 500, 120, 120, 160);
    languages.mVisible = false;
    layout.AddPane(languages);
    // The order matters: it sets each button's id, its row and the number it sends.
    const char* const names[] = {"English", "German", "French", "Polish", "Spanish"};
    for (int i = 0; i < 5; ++i)
    {
        // Adding to the code changes its last character: i = 0 gives 'lan1', i = 4 gives 'lan5'.
        // Past nine languages the result would no longer be a digit.
        const int32_t id = static_cast<int32_t>(WFourCC("lan0")) + i + 1; // 'lan1'..'lan5'
        LayoutPane button = Button(id, 0, static_cast<int16_t>(i * 30), 110, kCmdLanguage,
                                   std::string("$Front End.Login.") + names[i]);
        // Counts from 1: English sends 1, Spanish 5.
        button.mCommandParam = i + 1;
        button.mParentId = WFourCC("Lang");
        layout.AddPane(button);
    }

    layout.AddInputMap(WFourCC("name"));
    layout.AddInputMap(WFourCC("pswe"));
    layout.AddInputMap(WFourCC("okbt"));
    layout.AddInputMap(WFourCC("extb"));
    layout.AddInputMap(WFourCC("optb"));
    layout.AddInputMap(WFourCC("edbt"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Here the rectangle is the window itself, so panes start at 0, 0 instead of being offset within a
// page.
std::vector<uint8_t> BuildConnectingLayout()
{
    constexpr int16_t kWidth = 320;
    constexpr int16_t kHeight = 90;
    LayoutWriter layout;
    layout.SetRect(0, 160, 190, kWidth, kHeight);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, kWidth, kHeight));
    LayoutPane title = Text(WFourCC("titl"), 12, 12, kWidth - 24, 24, "");
    title.mAlignment = 1;
    title.mColours[0] = kTitle;
    layout.AddPane(title);
    // Filled in by hand; what is not set here, such as mColours[1], keeps the default of
    // LayoutPane.
    LayoutPane bar;
    bar.mType = static_cast<uint32_t>(WFourCC("WFBr"));
    bar.mId = WFourCC("pbid");
    bar.mX = 20;
    bar.mY = 52;
    bar.mWidth = kWidth - 40;
    bar.mHeight = 16;
    bar.mColours[0] = kBarFill;   // the fill
    bar.mColours[2] = kFieldBack; // the background
    layout.AddPane(bar);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildSampleRealmList()
{
    // Realm 2 is where the local test realm sends its "moved" account.
    RealmListWriter realms;
    // Realms are numbered from 0 in the order they are added, so the third call makes realm 2; an
    // entry put before it would shift that number.
    realms.AddRealm({"127.0.0.1"});
    realms.AddRealm({"127.0.0.1"});
    realms.AddRealm({"127.0.0.1"});
    return realms.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> LoginLayoutFiles()
{
    return {{kLoginLayoutPath, BuildLoginLayout()},
            {"gui/front_end/scr_connecting.slb", BuildConnectingLayout()},
            {"general/realm_list.slb", BuildSampleRealmList()}};
}
