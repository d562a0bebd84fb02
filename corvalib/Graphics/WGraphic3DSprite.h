#pragma once
// A square that always faces the current camera (CAMERA), textured with the current frame of
// its own 2D sprite's image, drawn white, unlit and blended. The half size is the 3D scale in
// world units. Main thread only; drawing needs the window's context current.

#include "corvalib/Graphics/WGraphic3D.h"

#include <cstdint>

class WSprite;

class WGraphic3DSprite : public WGraphic3D
{
public:
    static constexpr float kDefaultScale = 10.0f;

    // Makes its sprite (no owner).
    WGraphic3DSprite();
    // Deletes the sprite.
    ~WGraphic3DSprite() override;

    // Corners (U - R)·s, -(U + R)·s, (R - U)·s, (U + R)·s about the origin, with R and U the
    // camera's right and view-up vectors, texture coordinates (0, 0), (0, 1), (1, 1), (1, 0).
    // Nothing without CAMERA or without an image frame to bind.
    void Draw() override;
    // The image archive of the name into the sprite (the cache's fallback when it is missing);
    // 0, or -1 when no image came. The scale is not used: the 3D scale stays as it is.
    int LoadFromFile(const char* name, float scale) override;

    virtual void SetScale3D(float scale);
    virtual void SetDrawItself(uint8_t drawItself);
    // The sprite's frame and the 3D scale.
    virtual void SetFrame(int frame, float scale);

    WSprite* GetSprite() const { return mSprite; }
    float GetScale3D() const { return mScale3D; }

private:
    WSprite* mSprite = nullptr;      // owned
    float mScale3D = kDefaultScale;  // half size, world units
    bool mDrawItself = false;        // draw the quad here rather than through the draw device
};
