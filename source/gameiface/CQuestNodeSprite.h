#pragma once
// A blip of the quest map: a sprite button that knows the blips it depends on and the blips that
// depend on it. Hovering lights the chains both ways; a lit blip draws lines to its neighbours.
// It is drawn only while its level lies in its level range. Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WSpriteButton.h"

#include <cstdint>
#include <vector>

class CQuestNodeSprite : public WSpriteButton
{
public:
    static constexpr uint32_t kPrerequisiteLine = ColourWord(255, 255, 255);
    static constexpr uint32_t kDependentLine = ColourWord(192, 192, 192);

    explicit CQuestNodeSprite(WGraphicGroup* owner);

    void Draw() override;
    bool OnMouseEnter() override;
    void OnMouseLeave() override;

    // Links this blip after `prerequisite`: each learns of the other.
    void AddPrerequisite(CQuestNodeSprite* prerequisite);
    // Forgets every link (the blips are being rebuilt).
    void ClearLinks();
    void SetLevel(uint8_t level) { mLevel = level; }
    uint8_t GetLevel() const { return mLevel; }
    void SetLevelRange(uint8_t low, uint8_t high);
    bool IsInLevelRange(uint8_t level) const { return level >= mLevelLow && level <= mLevelHigh; }
    bool IsPrerequisiteLit() const { return mPrerequisiteLit; }
    bool IsDependentLit() const { return mDependentLit; }
    const std::vector<CQuestNodeSprite*>& GetPrerequisites() const { return mPrerequisites; }
    const std::vector<CQuestNodeSprite*>& GetDependents() const { return mDependents; }

private:
    // A chain that loops back on itself is lit once.
    void LightPrerequisites(bool on);
    void LightDependents(bool on);
    void DrawLinesTo(const std::vector<CQuestNodeSprite*>& others, uint32_t colour, float width);

    std::vector<CQuestNodeSprite*> mPrerequisites;
    std::vector<CQuestNodeSprite*> mDependents;
    bool mPrerequisiteLit = false;
    bool mDependentLit = false;
    uint8_t mLevel = 0;
    uint8_t mLevelLow = 0;
    uint8_t mLevelHigh = 255;
};
