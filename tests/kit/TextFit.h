#pragma once
// Whether the texts a screen shows fit the controls that show them: a button's label within the
// button's width, a one-line text within its box's width, a wrapped or many-line text within its
// box's height (with half a line to spare: a line's descent may reach below a tight box) and
// none of its words wider than the box, which would break the word.
//
// A table draws its cells itself, so the walk goes through every cell of each shown table too:
// there each text control must also lie within its cell, the text's lines included, since the
// next row or column is drawn right beside it.

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WHelpPane.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace textfit
{
// A control's id as its four characters (FourCCToString: "...." for an unnamed one).
inline std::string CodeText(int32_t code)
{
    char text[8] = {};
    return FourCCToString(static_cast<uint32_t>(code), text);
}

// The width of the widest word of a box's text (a run between spaces and line breaks), scaled as
// the box draws it. A wrapped text breaks a word wider than its box inside it.
inline float WidestWord(const WTextBox& box)
{
    const WFont2d* const font = box.GetFont();
    if (font == nullptr)
        return 0.0f;
    float widest = 0.0f;
    const auto measureWords = [&](const auto* text) {
        using C = std::remove_cv_t<std::remove_pointer_t<decltype(text)>>;
        if (text == nullptr)
            return;
        const std::basic_string<C> whole(text);
        size_t start = 0;
        while (start < whole.size())
        {
            size_t end = whole.find_first_of(std::basic_string<C>{C(' '), C('\n'), C('\r')}, start);
            if (end == std::basic_string<C>::npos)
                end = whole.size();
            if (end > start)
            {
                const std::basic_string<C> word = whole.substr(start, end - start);
                if constexpr (std::is_same_v<C, char16_t>)
                    widest = std::max(widest, font->MeasureTextW(word.c_str()));
                else
                    widest = std::max(widest, font->MeasureText(word.c_str()));
            }
            start = end + 1;
        }
    };
    if (box.IsUnicode())
        measureWords(static_cast<const char16_t*>(box.GetTextBuffer()));
    else
        measureWords(static_cast<const char*>(box.GetTextBuffer()));
    return widest * (box.GetScaleX() > 0.0f ? box.GetScaleX() : 1.0f);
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
    if (box.GetAutoWrap())
        return height <= box.GetHeightf() + spare && WidestWord(box) <= box.GetWidthf();
    if (box.IsMultiLine())
        return height <= box.GetHeightf() + spare && width <= box.GetWidthf();
    return width <= box.GetWidthf();
}

// How far below its box's top an unwrapped text's lines reach: a text taller than its box spills
// below it when set at the top and by half the excess when centred (alignment rows, WFont2d.h).
// Wrapped lines are Fits' business.
inline float TextBottom(WTextBox& box)
{
    const float height = box.GetHeightf();
    if (box.GetAutoWrap())
        return height;
    const float lines = static_cast<float>(box.GetTextHeight(false));
    const int alignment =
        box.GetAlignment() == WFont2d::kAlignFontDefault ? WFont2d::kDefaultAlignment : box.GetAlignment();
    switch (alignment / 3)
    {
    case 0:
        return std::max(height, lines);
    case 1:
        return std::max(height, (height + lines) / 2.0f);
    default:
        return height;
    }
}

// Where the walk is: the start of its entries' names and, inside a table's cell, the cell's size
// and where the walked graphics' owner lies in the cell.
struct Place
{
    std::string prefix;
    bool inCell = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Whether `graphic`, which shows a text reaching `bottom` below its top, lies within the cell.
inline bool WithinCell(const WGraphic2D& graphic, float bottom, const Place& place)
{
    const float left = place.x + graphic.GetXf();
    const float top = place.y + graphic.GetYf();
    return left >= 0.0f && top >= 0.0f && left + graphic.GetWidthf() <= place.width && top + bottom <= place.height;
}

// Adds the names of the shown text buttons and text boxes under `graphic` whose texts do not fit.
inline void CollectOverflowing(WGraphic* graphic, const Place& place, std::vector<std::string>& out)
{
    // The tooltip sizes itself to its wrapped text and floats above whatever it is put up in.
    if (graphic == nullptr || !graphic->IsVisible() || dynamic_cast<WHelpPane*>(graphic) != nullptr)
        return;
    const std::string name = place.prefix + CodeText(graphic->GetID());
    if (auto* const button = dynamic_cast<WTextButton*>(graphic))
    {
        // A label may have a box of its own beside or below the button (its text offset).
        WTextBox& label = button->GetTextBox();
        const bool fits = label.GetAutoWrap() ? WidestWord(label) <= label.GetWidthf()
                                              : label.GetTextWidth() <= std::max(button->GetWidthf(), label.GetWidthf());
        if (!fits ||
            (place.inCell && !WithinCell(*button, button->GetHeightf(), place)))
            out.push_back(name);
    }
    else if (auto* const box = dynamic_cast<WTextBox*>(graphic); box != nullptr && box->GetTextLength() > 0)
    {
        if (!Fits(*box) || (place.inCell && !WithinCell(*box, TextBottom(*box), place)))
            out.push_back(name);
    }
    if (auto* const group = dynamic_cast<WGraphicGroup*>(graphic))
    {
        Place inner = place;
        if (auto* const shape = dynamic_cast<WGraphic2D*>(graphic))
        {
            inner.x += shape->GetXf();
            inner.y += shape->GetYf();
        }
        std::vector<WGraphic*> children;
        group->GetChildren(children);
        for (WGraphic* const child : children)
            CollectOverflowing(child, inner, out);
    }
    if (auto* const table = dynamic_cast<WTable*>(graphic))
    {
        int columns = 0;
        int rows = 0;
        table->GetDimensions(&columns, &rows);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                WGraphic2D* const cell = table->FindCellGraphic(column, row);
                if (cell == nullptr)
                    continue;
                // Cell graphics lie in the table's space: the cell's corner is the walk's origin.
                float rect[4];
                table->GetCellRect(column, row, rect);
                const Place inCell{name + "[" + std::to_string(column) + "," + std::to_string(row) + "]", true,
                                   -rect[0], -rect[1], rect[2], rect[3]};
                CollectOverflowing(cell, inCell, out);
            }
    }
}

// The names of the shown texts under `root` that do not fit, but those `left` accepts (a fault
// left as it is, said where the check is made).
inline std::vector<std::string> OverflowingTexts(WGraphic* root,
                                                 const std::function<bool(const std::string&)>& left = {})
{
    std::vector<std::string> out;
    CollectOverflowing(root, Place{}, out);
    if (left)
        std::erase_if(out, left);
    return out;
}
} // namespace textfit
