/*
 * Shows the current frame of a 2D sprite as a square in the 3D scene. Loading fills the owned
 * sprite and the setters choose frame and size; Draw then takes the pixmap from the sprite and the
 * axes from CAMERA, so the square is turned afresh at each draw.
 */
#include "corvalib/Graphics/WGraphic3DSprite.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"

#include <GL/glew.h>

WGraphic3DSprite::WGraphic3DSprite() : mSprite(new WSprite())
{
}

WGraphic3DSprite::~WGraphic3DSprite()
{
    delete mSprite;
}

int WGraphic3DSprite::LoadFromFile(const char* name, float)
{
    // Emptied first, so that the test after loading cannot take the previous image for a new one.
    mSprite->ClearImage();
    mSprite->LoadImage(name);
    return mSprite->GetImage() ? 0 : -1;
}

void WGraphic3DSprite::Draw()
{
    WImageSPA* image = mSprite->GetImage();
    WPixmap* pixmap = image ? image->GetFramePixmap(mSprite->GetFrame()) : nullptr;
    if (!CAMERA || !pixmap)
        return;
    gRenderState->EnableTexturing();
    gRenderState->DisableLighting();
    gRenderState->EnableBlend();
    float right[3];
    float up[3];
    CAMERA->GetRight(right);
    CAMERA->GetViewUp(up);
    const float s = mScale3D;
    float corners[4][3];
    // With right (1, 0, 0), up (0, 1, 0) and scale 10 the corners are (-10, 10, 0), (-10, -10, 0),
    // (10, -10, 0) and (10, 10, 0).
    for (int k = 0; k < 3; ++k)
    {
        corners[0][k] = (up[k] - right[k]) * s;
        corners[1][k] = -(up[k] + right[k]) * s;
        corners[2][k] = (right[k] - up[k]) * s;
        corners[3][k] = (up[k] + right[k]) * s;
    }
    pixmap->Bind();
    gRenderState->SetColor(0xFFFFFFFF);
    gRenderState->DisableCulling();
    // Both paths use the same corners in the same order; the direct one below has to count its own
    // batch.
    if (!mDrawItself)
    {
        gRenderer->TexturedQuad(corners[0], corners[1], corners[2], corners[3]);
        return;
    }
    static constexpr float kTexCoords[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    gRenderer->CountBatch();
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2fv(kTexCoords[i]);
        glVertex3fv(corners[i]);
    }
    glEnd();
}

void WGraphic3DSprite::SetScale3D(float scale)
{
    mScale3D = scale;
}

void WGraphic3DSprite::SetDrawItself(uint8_t drawItself)
{
    mDrawItself = drawItself != 0;
}

void WGraphic3DSprite::SetFrame(int frame, float scale)
{
    mSprite->SetFrame(frame);
    mScale3D = scale;
}
