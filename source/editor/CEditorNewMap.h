#pragma once
// The new-map dialog ("gui/hud/scr_editor_newmap.slb"): a name and the interior width and height
// of a new map. OK checks both sides (even, 2 .. 68, so that the 30-cell margins keep the map
// within 128 cells), showing the first wrong one and staying open; a good entry is stored through
// the creator's pointers and the dialog reports 900.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string>

class CEditorNewMap : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_editor_newmap.slb";
    static constexpr int32_t kNameField = 'name';
    static constexpr int32_t kWidthField = 'widt';
    static constexpr int32_t kHeightField = 'higt';
    static constexpr int kMaxSide = 68;

    // The name buffer holds 256 characters; the sides are written only on OK.
    CEditorNewMap(char* outName, int32_t* outWidth, int32_t* outHeight);

    int HandleCommand(int command, void* ioParam) override;

    // The side a field's text gives, or −1 when it is not an even number in 2 .. 68.
    static int ParseSide(const std::string& text);

private:
    std::string FieldText(int32_t id) const;
    // Shows the refusal of one side.
    void Refuse(const char* format) const;

    char* mNamePtr;
    int32_t* mWidthPtr;
    int32_t* mHeightPtr;
};
