#pragma once
// One placed tree of a forest. The forest fills it, the cull engine culls it and sets its level
// of detail, the draw passes read it. Angles in radians; alpha references 0..255.

#include <cstdint>

class CSpeedTreeWrapper;

struct SForestInstance
{
    static constexpr uint8_t kNoLevel = 255;
    static constexpr float kDefaultAlpha = 0.3294118f;

    CSpeedTreeWrapper* mModel = nullptr;  // not owned
    float mPosition[3] = {};              // base point, z up
    float mCentreHeight = 0.0f;           // z of the centre of the scaled model box
    float mRotation = 0.0f;               // about z, in [0, 2 pi)
    float mRotationTerms[4] = {0.3234865f, 0.9462328f, -0.3234865f, 0.0f}; // sin, cos, -sin, 0
    float mScale = 1.0f;
    bool mCulled = false;
    float mWindOffset = 0.0f;             // whole number 0..9: shifts the tree in the wind matrices
    float mLevelOfDetail = 1.0f;          // 1 full detail .. 0 billboard only
    uint8_t mBranchLevel = 0;
    float mBranchAlpha = kDefaultAlpha;
    uint8_t mFrondLevel = 0;
    float mFrondAlpha = kDefaultAlpha;
    uint8_t mLeafLevels[2] = {0, 0};      // kNoLevel: none
    float mLeafAlphas[2] = {kDefaultAlpha, kDefaultAlpha};
    bool mBillboardShown = false;         // drawn as a fading billboard while near
    float mBillboardFade = 0.0f;          // 0..1

    // A negative angle is brought into [0, 2 pi); the terms follow.
    void SetRotation(float radians);
    // x <= 0: billboard shown with fade 1, the levels kept. Else the model's level-of-detail
    // query: levels and alphas (a negative kit level becomes kNoLevel), fade, shown = fade > 0.
    void SetLevelOfDetail(float x);
};
