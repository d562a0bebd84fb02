/*
 * Draws a quest map button with lines to its neighbours and spreads the hover light along the
 * chains. Each link is stored at both ends, so one walk runs up through mPrerequisites and another
 * down through mDependents. The links are plain pointers, neither owned nor withdrawn when a
 * sprite is destroyed, so linked sprites have to go together.
 */
#include "source/gameiface/CQuestNodeSprite.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"

#include <GL/gl.h>

#include <algorithm>

CQuestNodeSprite::CQuestNodeSprite(WGraphicGroup* owner) : WSpriteButton(owner) {}

// Null, itself and a link already present are ignored. Both lists grow together here, so looking
// through one of them is enough to find a duplicate.
void CQuestNodeSprite::AddPrerequisite(CQuestNodeSprite* prerequisite)
{
    if (prerequisite == nullptr || prerequisite == this ||
        std::find(mPrerequisites.begin(), mPrerequisites.end(), prerequisite) != mPrerequisites.end())
        return;
    mPrerequisites.push_back(prerequisite);
    prerequisite->mDependents.push_back(this);
}

// Empties this sprite's own lists; its neighbours still list it until they are cleared as well.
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
    // Set before the recursion: in a loop from A to B and back, the second visit to A finds the
    // flag already changed and stops.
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

void CQuestNodeSprite::DrawLinesTo(const std::vector<CQuestNodeSprite*>& others, uint32_t colour, float width)
{
    float own[4] = {};
    GetScreenRect(own);
    const float from[3] = {own[0] + own[2] * 0.5f, own[1] + own[3] * 0.5f, 0.0f};
    uint32_t previous = 0;
    gRenderState->GetColor(&previous);
    gRenderState->SetColor(colour);
    // Smoothed lines blend their soft edges; the states they change are put back after them.
    const GLboolean blending = glIsEnabled(GL_BLEND);
    const GLboolean alphaTest = glIsEnabled(GL_ALPHA_TEST);
    GLint alphaFunction = GL_ALWAYS;
    GLfloat alphaReference = 0.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    gRenderState->EnableBlend();
    glEnable(GL_ALPHA_TEST);
    // The low threshold keeps the faint edge pixels of a smoothed line and drops those that are
    // fully transparent.
    glAlphaFunc(GL_GREATER, 0.001f);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(width);
    for (const CQuestNodeSprite* const other : others)
    {
        // The neighbour's level is held against this sprite's range, not against its own.
        if (!IsInLevelRange(other->mLevel))
            continue;
        float rect[4] = {};
        other->GetScreenRect(rect);
        const float to[3] = {rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f, 0.0f};
        gRenderer->Line(from, to);
    }
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    glAlphaFunc(static_cast<GLenum>(alphaFunction), alphaReference);
    if (!alphaTest)
        glDisable(GL_ALPHA_TEST);
    if (!blending)
        gRenderState->DisableBlend();
    gRenderState->SetColor(previous);
}

void CQuestNodeSprite::Draw()
{
    if (!IsInLevelRange(mLevel))
        return;
    // Lines come before the button itself, so its image covers their inner ends.
    if (mPrerequisiteLit)
        DrawLinesTo(mPrerequisites, kPrerequisiteLine, 2.0f);
    if (mDependentLit)
        DrawLinesTo(mDependents, kDependentLine, 1.0f);
    WSpriteButton::Draw();
}
