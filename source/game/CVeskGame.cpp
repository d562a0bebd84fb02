#include "source/game/CVeskGame.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Shell.h"

CVeskGame* gVeskGame = nullptr;

namespace
{
constexpr const char* kGameArchive = "blockfiles/game.blk";
} // namespace

CVeskGame::CVeskGame()
{
    // The archive is optional: the loose files serve when it is missing.
    const bool previous = WFile::SetAutoAssert(false);
    LoadBlockFile(kGameArchive);
    WFile::SetAutoAssert(previous);
    gVeskGame = this;
}

CVeskGame::~CVeskGame()
{
    if (gVeskGame == this)
        gVeskGame = nullptr;
    UnloadBlockFile(kGameArchive);
}

void CVeskGame::SetUp()
{
}

void CVeskGame::TearDown()
{
}

void CVeskGame::Draw()
{
}

void CVeskGame::Update()
{
}

void CVeskGame::ListenToMessage(int, void*)
{
}

void CVeskGame::FlashWindow()
{
    if (!IsWindowActive())
        win32::FlashWindowUntilForeground();
}
