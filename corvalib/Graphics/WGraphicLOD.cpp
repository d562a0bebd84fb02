/*
 * Keeps several versions of a model and forwards drawing and queries to the one mCurLod selects.
 * AddLod moves mCurLod from -1 to 0 with the first level, and UpdateLod then lets ChooseLod pick a
 * level for the camera. The forwarding methods go through CurrentLevel, so before any level exists
 * they report and do nothing or return a zero or null. Building and freeing shadow data loops over
 * all levels instead.
 */
#include "corvalib/Graphics/WGraphicLOD.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WLodSettings.h"

#include <algorithm>
#include <cmath>

WGraphic3D* WGraphicLOD::CurrentLevel() const
{
    if (mCurLod < 0 || mCurLod >= mSubCount)
    {
        LogAssertFailure("mCurLod >= 0 && mCurLod < mSubCount", __FILE__, __LINE__);
        return nullptr;
    }
    WGraphic3D* level = mSubs[mCurLod].graphic;
    WASSERT_TEXT(level != nullptr, "mSubs[mCurLod].graphic != NULL");
    return level;
}

void WGraphicLOD::Draw()
{
    WGraphic3D* level = CurrentLevel();
    if (level && level->IsInView())
        level->Draw();
}

void WGraphicLOD::UpdateLod(const WCamera& camera)
{
    ChooseLod(camera);
}

void WGraphicLOD::GetBoundingSphere(float* outCentre, float* outRadius) const
{
    // Without a current level the outputs are left unwritten, here and in the other queries with
    // out parameters, so a caller that may meet an empty group must preset them.
    if (WGraphic3D* level = CurrentLevel())
        level->GetBoundingSphere(outCentre, outRadius);
}

void WGraphicLOD::GetBounds(float* outMin, float* outMax) const
{
    if (WGraphic3D* level = CurrentLevel())
        level->GetBounds(outMin, outMax);
}

const float* WGraphicLOD::GetBoundsMin() const
{
    WGraphic3D* level = CurrentLevel();
    return level ? level->GetBoundsMin() : nullptr;
}

const float* WGraphicLOD::GetBoundsMax() const
{
    WGraphic3D* level = CurrentLevel();
    return level ? level->GetBoundsMax() : nullptr;
}

void WGraphicLOD::FarthestVertex(float* outPoint, const float* origin) const
{
    if (WGraphic3D* level = CurrentLevel())
        level->FarthestVertex(outPoint, origin);
}

float WGraphicLOD::GetRadius() const
{
    WGraphic3D* level = CurrentLevel();
    return level ? level->GetRadius() : 0.0f;
}

void WGraphicLOD::GetCenter(float* outPoint) const
{
    if (WGraphic3D* level = CurrentLevel())
        level->GetCenter(outPoint);
}

float WGraphicLOD::GetCenterAndRadius(float* outCentre) const
{
    WGraphic3D* level = CurrentLevel();
    return level ? level->GetCenterAndRadius(outCentre) : 0.0f;
}

void WGraphicLOD::GetFirstMaterialColor(uint32_t* outColour) const
{
    if (WGraphic3D* level = CurrentLevel())
        level->GetFirstMaterialColor(outColour);
}

void WGraphicLOD::GetMaterialColor(int material, uint32_t* outColour) const
{
    if (WGraphic3D* level = CurrentLevel())
        level->GetMaterialColor(material, outColour);
}

int WGraphicLOD::GetTriangleCount() const
{
    WGraphic3D* level = CurrentLevel();
    return level ? level->GetTriangleCount() : 0;
}

void WGraphicLOD::BuildMarksFirst(std::unique_ptr<WPointList>* outList, float resolution)
{
    if (WGraphic3D* level = CurrentLevel())
        level->BuildMarks(outList, resolution, -1);
}

void WGraphicLOD::BuildShadowCasters()
{
    // ChooseLod only changes the index and the active state and builds nothing, so a level needs
    // its casters before it becomes current.
    for (int i = 0; i < mSubCount; ++i)
        mSubs[i].graphic->BuildShadowCasters();
}

void WGraphicLOD::DrawShadowVolume()
{
    if (WGraphic3D* level = CurrentLevel())
        level->DrawShadowVolume();
}

void WGraphicLOD::FreeShadowVolume()
{
    // A level that was current earlier may still hold a volume, so freeing only the current one
    // would not be enough.
    for (int i = 0; i < mSubCount; ++i)
        mSubs[i].graphic->FreeShadowVolume();
}

bool WGraphicLOD::AddLod(WGraphic3D* graphic, float distance)
{
    if (!AddSub(graphic, distance))
        return false;
    const bool first = mCurLod < 0;
    if (first)
        mCurLod = 0;
    // A later level stays inactive until ChooseLod selects it.
    graphic->SetLevelActive(first);
    return true;
}

void WGraphicLOD::ChooseLod(const WCamera& camera)
{
    if (mSubCount <= 0)
    {
        ReportNoSubs();
        return;
    }
    int chosen = 0;
    if (gLodAdjust)
    {
        float eye[3];
        camera.GetEye(eye);
        float centre[3];
        GetLodCentre(centre);
        const float d[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float factor = std::max(gLodFactor, 0.25f);
        // The last level is the fallback for a distance beyond every threshold.
        chosen = mSubCount - 1;
        for (int i = 0; i < mSubCount; ++i)
        {
            // The first match wins, so the distances must ascend. With distances 10, 25.5 and 60
            // and a factor of 0.5, the thresholds are 5, 12 and 30: a distance of 11.9 picks level
            // 1, while exactly 12 picks level 2.
            if (distance < std::trunc(mSubs[i].value * factor))
            {
                chosen = i;
                break;
            }
        }
    }
    mCurLod = chosen;
    for (int i = 0; i < mSubCount; ++i)
        mSubs[i].graphic->SetLevelActive(i == mCurLod);
}

void WGraphicLOD::SetLodCentreOffset(const float* offset)
{
    for (int k = 0; k < 3; ++k)
        mCentreOffset[k] = offset[k];
    mHasCentreOffset = true;
}

void WGraphicLOD::GetLodCentre(float* outPoint) const
{
    GetPosition(outPoint);
    if (!mHasCentreOffset)
        return;
    // QuatRotateVector turns its argument in place, so a copy is rotated and the stored offset
    // stays unrotated for the next call.
    float offset[3] = {mCentreOffset[0], mCentreOffset[1], mCentreOffset[2]};
    QuatRotateVector(offset, GetOrientationRef());
    for (int k = 0; k < 3; ++k)
        outPoint[k] += offset[k];
}
