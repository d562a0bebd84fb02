// Screen layouts: any bytes as a layout file, loaded as a screen (the count and reference checks,
// then the pane builder on a layout they accept: every standard pane type and registered custom
// creator, sub-layouts, input maps, the close button). No GL context is made: images that do not
// load leave their panes empty, as on a machine without the art.

#include "corvalib/Interface/WMenuScreen.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    RegisterStandardPaneFactories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.slb", data, size))
        return 0;
    // A sub-layout naming "fuzz" loads this same file again, up to the nesting limit.
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("fuzz", nullptr, nullptr, false));
    if (!screen)
        __builtin_trap(); // never null
    const ScreenData* loaded = screen->GetScreenData();
    if (loaded != nullptr && screen->GetInputMapCount() > kScreenMaxMaps)
        __builtin_trap();
    for (int i = 0; i < screen->GetInputMapCount(); ++i)
        (void)screen->FindInputMap(screen->GetMapControl(i));
    screen->FocusDefaultControl();
    screen->Update();
    screen->ClearScreen();
    return 0;
}
