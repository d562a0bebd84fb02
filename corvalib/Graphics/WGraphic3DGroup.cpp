/*
 * Lets up to eight sub-graphics be placed, animated, coloured and drawn as one 3D graphic. Setters
 * change the group's own base state where it has any, then go through ForEachSub to repeat the
 * call on the subs in the order they were added; queries combine the subs' answers or ask the
 * first one. AddSub only stores the pointer and value, so a sub added after a setter call does not
 * receive that earlier position, flag or animation.
 */
#include "corvalib/Graphics/WGraphic3DGroup.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>

WGraphic3DGroup::~WGraphic3DGroup()
{
    // Runs before the base destructor, so an animation the group owns still exists while the subs
    // pointing at it are deleted.
    for (int i = 0; i < mSubCount; ++i)
        delete mSubs[i].graphic;
    mSubCount = 0;
}

// Kept out of line so that the ForEachSub template does not pull the log header into every user of
// the class.
void WGraphic3DGroup::ReportNoSubs()
{
    LogAssertFailure("mSubCount > 0", __FILE__, __LINE__);
}

void WGraphic3DGroup::Update()
{
    WGraphic3D::Update();
    // The base update comes first because it advances an owned animation; the subs then work from
    // this frame's pose.
    for (int i = 0; i < mSubCount; ++i)
        mSubs[i].graphic->Update();
}

void WGraphic3DGroup::Draw()
{
    // Draw, not Render: the group's Render has already pushed the transform, and the subs hold the
    // same position, so their own Render would apply it twice.
    for (int i = 0; i < mSubCount; ++i)
        mSubs[i].graphic->Draw();
}

WMaterial* WGraphic3DGroup::GetGroupWMaterial(int, int)
{
    return nullptr;
}

void WGraphic3DGroup::DrawGroupByIndex(int group, int part)
{
    // Any other pair draws nothing, so a caller walking several parts cannot draw the whole group
    // more than once.
    if (group == 0 && part == 0)
        Draw();
}

void WGraphic3DGroup::SetVisible(bool visible)
{
    WGraphic3D::SetVisible(visible);
    ForEachSub([&](WGraphic3D* sub) { sub->SetVisible(visible); });
}

void WGraphic3DGroup::SetPosition(const float* point)
{
    WGraphic3D::SetPosition(point);
    ForEachSub([&](WGraphic3D* sub) { sub->SetPosition(point); });
}

void WGraphic3DGroup::SetOrientation(const WQuat& orientation)
{
    WGraphic3D::SetOrientation(orientation);
    ForEachSub([&](WGraphic3D* sub) { sub->SetOrientation(orientation); });
}

void WGraphic3DGroup::Spin(float rate, float x, float y, float z)
{
    WGraphic3D::Spin(rate, x, y, z);
    ForEachSub([&](WGraphic3D* sub) { sub->Spin(rate, x, y, z); });
}

void WGraphic3DGroup::SetScale(float scale)
{
    WGraphic3D::SetScale(scale);
    ForEachSub([&](WGraphic3D* sub) { sub->SetScale(scale); });
}

void WGraphic3DGroup::SetMaterialDiffuse(int material, const WColorF& colour)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetMaterialDiffuse(material, colour); });
}

void WGraphic3DGroup::SetGroupDiffuse(const WColorF& colour, int group, int argument)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetGroupDiffuse(colour, group, argument); });
}

void WGraphic3DGroup::SetAllMaterialsDiffuse(const WColorF& colour)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetAllMaterialsDiffuse(colour); });
}

void WGraphic3DGroup::SetMaterialEmission(int material, const WColorF& colour)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetMaterialEmission(material, colour); });
}

void WGraphic3DGroup::SetGroupEmission(const WColorF& colour, int group, int argument)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetGroupEmission(colour, group, argument); });
}

void WGraphic3DGroup::SetAllMaterialsEmission(const WColorF& colour)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetAllMaterialsEmission(colour); });
}

void WGraphic3DGroup::SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned)
{
    ForEachSub([&](WGraphic3D* sub) { sub->SetMaterialTexture(material, image, frame, owned); });
}

void WGraphic3DGroup::ApplyPixmapMode(int filterMode)
{
    ForEachSub([&](WGraphic3D* sub) { sub->ApplyPixmapMode(filterMode); });
}

void WGraphic3DGroup::SetUserFlag(uint8_t flag)
{
    WGraphic3D::SetUserFlag(flag);
    ForEachSub([&](WGraphic3D* sub) { sub->SetUserFlag(flag); });
}

void WGraphic3DGroup::AddFlags(uint32_t bits)
{
    WGraphic3D::AddFlags(bits);
    ForEachSub([&](WGraphic3D* sub) { sub->AddFlags(bits); });
}

void WGraphic3DGroup::ClearFlags(uint32_t bits)
{
    WGraphic3D::ClearFlags(bits);
    ForEachSub([&](WGraphic3D* sub) { sub->ClearFlags(bits); });
}

void WGraphic3DGroup::SetAnimation(WAnimSet* animation, bool owns)
{
    WGraphic3D::SetAnimation(animation, owns);
    // Ownership stays with the group: if three subs owned the animation too, it would advance four
    // times a frame and be deleted four times.
    ForEachSub([&](WGraphic3D* sub) { sub->SetAnimation(animation, false); });
}

void WGraphic3DGroup::GetBounds(float* outMin, float* outMax) const
{
    for (int k = 0; k < 3; ++k)
    {
        // Starts inverted so the first box replaces it: boxes -1 to 2 and 0 to 5 on an axis give
        // -1 to 5. With no subs the inverted values are returned.
        outMin[k] = 9999.0f;
        outMax[k] = -9999.0f;
    }
    for (int i = 0; i < mSubCount; ++i)
    {
        float low[3] = {0.0f, 0.0f, 0.0f};
        float high[3] = {0.0f, 0.0f, 0.0f};
        mSubs[i].graphic->GetBounds(low, high);
        for (int k = 0; k < 3; ++k)
        {
            outMin[k] = std::fmin(outMin[k], low[k]);
            outMax[k] = std::fmax(outMax[k], high[k]);
        }
    }
}

void WGraphic3DGroup::FarthestVertex(float* outPoint, const float* origin) const
{
    // Below any squared distance, so even a vertex at the origin is accepted and outPoint gets
    // written. Without subs outPoint stays as it was.
    float best = -1.0f;
    for (int i = 0; i < mSubCount; ++i)
    {
        // Preset to the origin so a sub that writes no point counts as distance zero.
        float point[3] = {origin[0], origin[1], origin[2]};
        mSubs[i].graphic->FarthestVertex(point, origin);
        const float d[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
        // Squared lengths are enough for comparing: from (0, 0, 0), (3, 4, 0) gives 25 and loses
        // to (0, 0, 6) with 36. On a tie the earlier sub wins.
        const float distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (distance > best)
        {
            best = distance;
            for (int k = 0; k < 3; ++k)
                outPoint[k] = point[k];
        }
    }
}

int WGraphic3DGroup::GetTriangleCount() const
{
    int total = 0;
    for (int i = 0; i < mSubCount; ++i)
        total += mSubs[i].graphic->GetTriangleCount();
    return total;
}

void WGraphic3DGroup::BuildMarks(std::unique_ptr<WPointList>* outList, float resolution, int group)
{
    if (mSubCount <= 0)
    {
        ReportNoSubs();
        return;
    }
    mSubs[0].graphic->BuildMarks(outList, resolution, group);
}

bool WGraphic3DGroup::AddSub(WGraphic3D* graphic, float value)
{
    if (mSubCount >= W_MAX_3DSUBS)
    {
        LogAssertFailure("mSubCount < W_MAX_3DSUBS", __FILE__, __LINE__);
        return false;
    }
    // From here the group deletes the graphic, so it must not be null, added twice or deleted
    // elsewhere.
    mSubs[mSubCount].graphic = graphic;
    mSubs[mSubCount].value = value;
    ++mSubCount;
    return true;
}

void WGraphic3DGroup::BuildMarksFirst(std::unique_ptr<WPointList>* outList, float resolution)
{
    if (mSubCount <= 0)
    {
        ReportNoSubs();
        return;
    }
    mSubs[0].graphic->BuildMarks(outList, resolution, -1);
}

WGraphic3D* WGraphic3DGroup::GetSub(int index) const
{
    return index >= 0 && index < mSubCount ? mSubs[index].graphic : nullptr;
}
