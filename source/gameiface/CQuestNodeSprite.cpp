#include "source/gameiface/CQuestNodeSprite.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"

#include <algorithm>

CQuestNodeSprite::CQuestNodeSprite(WGraphicGroup* owner) : WSpriteButton(owner) {}

void CQuestNodeSprite::AddPrerequisite(CQuestNodeSprite* prerequisite)
{
    if (prerequisite == nullptr || prerequisite == this ||
        std::find(mPrerequisites.begin(), mPrerequisites.end(), prerequisite) != mPrerequisites.end())
        return;
    mPrerequisites.push_back(prerequisite);
    prerequisite->mDependents.push_back(this);
}

void CQuestNodeSprite::ClearLinks()
{
    mPrerequisites.clear();
    mDependents.clear();
    mPrerequisiteLit = mDependentLit = false;
}

void CQuestNodeSprite::SetLevelRange(uint8_t low, uint8_t high)
{
    mLevelLow = low;
    mLevelHigh = high;
}

void CQuestNodeSprite::LightPrerequisites(bool on)
{
    if (mPrerequisiteLit == on)
        return;
    mPrerequisiteLit = on;
    for (CQuestNodeSprite* const other : mPrerequisites)
        other->LightPrerequisites(on);
}

void CQuestNodeSprite::LightDependents(bool on)
{
    if (mDependentLit == on)
        return;
    mDependentLit = on;
    for (CQuestNodeSprite* const other : mDependents)
        other->LightDependents(on);
}

bool CQuestNodeSprite::OnMouseEnter()
{
    LightPrerequisites(true);
    LightDependents(true);
    return WSpriteButton::OnMouseEnter();
}

void CQuestNodeSprite::OnMouseLeave()
{
    LightPrerequisites(false);
    LightDependents(false);
    WSpriteButton::OnMouseLeave();
}

void CQuestNodeSprite::DrawLinesTo(const std::vector<CQuestNodeSprite*>& others, uint32_t colour, float)
{
    float own[4] = {};
    GetScreenRect(own);
    const float from[3] = {own[0] + own[2] * 0.5f, own[1] + own[3] * 0.5f, 0.0f};
    uint32_t previous = 0;
    gRenderState->GetColor(&previous);
    gRenderState->SetColor(colour);
    for (const CQuestNodeSprite* const other : others)
    {
        if (!IsInLevelRange(other->mLevel))
            continue;
        float rect[4] = {};
        other->GetScreenRect(rect);
        const float to[3] = {rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f, 0.0f};
        gRenderer->Line(from, to);
    }
    gRenderState->SetColor(previous);
}

void CQuestNodeSprite::Draw()
{
    if (!IsInLevelRange(mLevel))
        return;
    if (mPrerequisiteLit)
        DrawLinesTo(mPrerequisites, kPrerequisiteLine, 2.0f);
    if (mDependentLit)
        DrawLinesTo(mDependents, kDependentLine, 1.0f);
    WSpriteButton::Draw();
}
