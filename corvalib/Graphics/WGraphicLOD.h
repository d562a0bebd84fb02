#pragma once
// A group that draws one sub-graphic, the current level of detail, chosen by the distance from
// the camera's eye to the graphic (ChooseLod). Each sub's value is its level's distance. Bounds,
// colour and triangle queries are the current level's. Main thread only.

#include "corvalib/Graphics/WGraphic3DGroup.h"

class WGraphicLOD : public WGraphic3DGroup
{
public:
    WGraphicLOD() = default;

    // The current level's Draw, when it is in view.
    void Draw() override;
    void UpdateLod(const WCamera& camera) override;
    void GetBoundingSphere(float* outCentre, float* outRadius) const override;
    void GetBounds(float* outMin, float* outMax) const override;
    const float* GetBoundsMin() const override;
    const float* GetBoundsMax() const override;
    void FarthestVertex(float* outPoint, const float* origin) const override;
    float GetRadius() const override;
    void GetCenter(float* outPoint) const override;
    float GetCenterAndRadius(float* outCentre) const override;
    void GetFirstMaterialColor(uint32_t* outColour) const override;
    void GetMaterialColor(int material, uint32_t* outColour) const override;
    int GetTriangleCount() const override;
    void BuildMarksFirst(std::unique_ptr<WPointList>* outList, float resolution) override;
    // Every level's.
    void BuildShadowCasters() override;
    // The current level's.
    void DrawShadowVolume() override;
    // Every level's.
    void FreeShadowVolume() override;

    // AddSub; the first level becomes current and active, later ones inactive. False when the
    // group is full (the caller keeps the graphic).
    virtual bool AddLod(WGraphic3D* graphic, float distance);
    // Level 0 while gLodAdjust is off. Otherwise, with d the distance from the camera's eye to
    // GetLodCentre and f = gLodFactor (at least 0.25), the first level i with
    // d < trunc(distance_i × f), else the last. Every level learns whether it is current.
    virtual void ChooseLod(const WCamera& camera);
    virtual void SetLodCentreOffset(const float* offset);
    // The position, plus the offset turned by the orientation when one is set.
    virtual void GetLodCentre(float* outPoint) const;

    int GetCurrentLod() const { return mCurLod; }

private:
    // Null (reported) when there is no current level.
    WGraphic3D* CurrentLevel() const;

    int mCurLod = -1;
    bool mHasCentreOffset = false;
    float mCentreOffset[3] = {};
};
