/*
 * Turns the four-character codes carried by the help menu's buttons into something the system can
 * open. HandleCommand reads the code through its parameter and looks it up in one of two constant
 * tables. A link code gives a text key that the application resolves and opens, while a chapter
 * code gives a file name that ChapterPath extends to a full path. OnScreenLoaded only adapts the
 * layout to where the menu was opened.
 */
#include "source/gameiface/CHelpMenu.h"

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Structure/WApplication.h"
#include "platform/win32/Win32Shell.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CVeskApp.h"

#include <filesystem>

namespace
{
struct CodeText
{
    int32_t code;
    const char* text;
};

constexpr CodeText kChapters[] = {
    {'BGNR', "1 - begin"}, {'NATN', "2 - nation"}, {'BATL', "3 - battle"}, {'CARD', "4 - cards"}, {'QUES', "5 - quests"},
};
constexpr CodeText kLinks[] = {
    {'EULA', "$Gui.Common.Help.EULA Link"},
    {'FAQ ', "$Gui.Common.Help.FAQ Link"},
    {'FRUM', "$Gui.Common.Help.Forum Link"},
    {'TOS ', "$Gui.Common.Help.TOS Link"},
};

// Linear search over a half-open range. The result points at a string literal, so callers may keep
// it and need not free it.
const char* Find(const CodeText* begin, const CodeText* end, int32_t code)
{
    for (const CodeText* entry = begin; entry != end; ++entry)
        if (entry->code == code)
            return entry->text;
    return nullptr;
}
} // namespace

CHelpMenu::CHelpMenu(WGraphicGroup* parent) : WMenuScreen(parent) {}

const char* CHelpMenu::ChapterFile(int32_t code)
{
    return Find(std::begin(kChapters), std::end(kChapters), code);
}

const char* CHelpMenu::LinkKey(int32_t code)
{
    return Find(std::begin(kLinks), std::end(kLinks), code);
}

std::string CHelpMenu::ChapterPath(const char* chapterFile)
{
    // The error_code overload keeps a failed lookup from throwing. The folder is then empty and
    // the result becomes a relative path, such as "manual/3 - battle.pdf" for 'BATL'.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return (folder / "manual" / (std::string(chapterFile) + ".pdf")).string();
}

void CHelpMenu::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    auto* back = dynamic_cast<WGraphic2D*>(FindChildByID('back'));
    if (gFrontEnd == nullptr)
    {
        // In a game mode the menu is left through the mode's own menus.
        if (back != nullptr)
            back->SetVisible(false);
        return;
    }
    if (back != nullptr)
        back->SetVisible(true);
    if (auto* panel = dynamic_cast<WGraphic2D*>(FindChildByID('baki')))
    {
        float rect[4] = {};
        panel->GetRect(rect);
        // Half the screen minus half the panel on each axis: a panel 600 wide on a screen 1024
        // wide starts at 512 - 300 = 212.
        panel->SetPosition(gRenderState->GetWidth() * 0.5f - rect[2] * 0.5f,
                           gRenderState->GetHeight() * 0.5f - rect[3] * 0.5f);
    }
    if (auto* button = dynamic_cast<WGraphic2D*>(FindChildByID('bbtn')))
        button->SetVisible(true);
}

int CHelpMenu::HandleCommand(int command, void* ioParam)
{
    const int32_t code = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    if (command == kCommandLink && ioParam != nullptr)
    {
        if (const char* key = LinkKey(code))
            if (auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp))
                app->OpenLocalizedLink(key, "");
        // An unknown link code is still consumed here, whereas an unknown chapter code falls
        // through to the base class.
        return 1;
    }
    if (command == kCommandChapter && ioParam != nullptr)
    {
        if (const char* chapter = ChapterFile(code))
        {
            // A missing manual does nothing: the installation may come without it.
            const std::string path = ChapterPath(chapter);
            if (std::filesystem::is_regular_file(path))
                win32::OpenWebLink("file://" + path);
            return 1;
        }
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
