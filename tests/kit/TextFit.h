#pragma once
// Whether the texts a screen shows fit the controls that show them: a button's label within the
// button's width, a one-line text within its box's width, a wrapped or many-line text within its
// box's height (with half a line to spare: a line's descent may reach below a tight box).

#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace textfit
{
// A control's id as its four characters (FourCCToString: "...." for an unnamed one).
inline std::string CodeText(int32_t code)
{
    char text[8] = {};
    return FourCCToString(static_cast<uint32_t>(code), text);
}

inline bool Fits(WTextBox& box)
{
    if (box.GetTextLength() == 0)
        return true;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    box.GetTextRect(&x, &y, &width, &height);
    const float spare = static_cast<float>(box.GetTextHeight(true)) / 2.0f;
    if (box.GetAutoWrap() || box.IsMultiLine())
        return height <= box.GetHeightf() + spare && (box.GetAutoWrap() || width <= box.GetWidthf());
    return width <= box.GetWidthf();
}

// Adds the ids of the shown text buttons and text boxes under `graphic` whose texts do not fit.
inline void CollectOverflowing(WGraphic* graphic, std::vector<std::string>& out)
{
    if (graphic == nullptr || !graphic->IsVisible())
        return;
    if (auto* const button = dynamic_cast<WTextButton*>(graphic))
    {
        if (button->GetTextBox().GetTextWidth() > button->GetWidthf())
            out.push_back(CodeText(button->GetID()));
    }
    else if (auto* const box = dynamic_cast<WTextBox*>(graphic); box != nullptr && !Fits(*box))
        out.push_back(CodeText(box->GetID()));
    if (auto* const group = dynamic_cast<WGraphicGroup*>(graphic))
    {
        std::vector<WGraphic*> children;
        group->GetChildren(children);
        for (WGraphic* const child : children)
            CollectOverflowing(child, out);
    }
}

inline std::vector<std::string> OverflowingTexts(WGraphic* root)
{
    std::vector<std::string> out;
    CollectOverflowing(root, out);
    return out;
}
} // namespace textfit
