#pragma once
// The help menu "gui/hud/scr_help.slb": buttons that open the chapters of the player's manual
// (PDF files in the installation's "manual" folder, command 1102 with the chapter's code) and
// buttons that open web pages (command 1051 with a link code; the addresses come from the
// language files). The application runs it modally on command 1059. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>

class CHelpMenu : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_help.slb";
    static constexpr int kCommandLink = 1051;
    static constexpr int kCommandChapter = 1102;

    explicit CHelpMenu(WGraphicGroup* parent);

    // In the front end 'back' and 'bbtn' are shown and 'baki' is centred on the screen; in a
    // game mode 'back' is hidden.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    // The chapter file of a manual code ("1 - begin" ...); null for another code.
    static const char* ChapterFile(int32_t code);
    // The text key of a link code; null for another code. Two codes end in a space.
    static const char* LinkKey(int32_t code);
    // "<working folder>/manual/<chapter>.pdf".
    static std::string ChapterPath(const char* chapterFile);
};
