#pragma once
// The count a building's troop marker shows: white digits on a black plate, facing the camera
// (its right and view-up vectors), standing on the object's position. With graphic flag 0x100
// it is drawn without depth writes, over what is drawn after it. Drawn as one part of an object
// group. Main thread only.

#include "corvalib/Graphics/WGraphic3D.h"

#include <cstdint>
#include <string>

class CTroopCountLabel : public WGraphic3D
{
public:
    static constexpr uint32_t kFlagNoDepthWrite = 0x100;
    // A digit's size in world units.
    static constexpr float kDigitWidth = 60.0f;
    static constexpr float kDigitHeight = 100.0f;

    explicit CTroopCountLabel(int32_t count = 0) : mCount(count) {}

    void Draw() override;
    WMaterial* GetGroupWMaterial(int group, int part) override;
    void DrawGroupByIndex(int group, int part) override;

    void SetCount(int32_t count) { mCount = count; }
    int32_t GetCount() const { return mCount; }

    // The lit segments of each digit of a count, a string per digit of the letters 'a' (top),
    // 'b' (upper right), 'c' (lower right), 'd' (bottom), 'e' (lower left), 'f' (upper left) and
    // 'g' (middle), joined by spaces; empty below 0.
    static std::string Segments(int32_t count);

private:
    int32_t mCount;
};
