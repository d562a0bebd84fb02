#pragma once
// A 3D graphic holding up to W_MAX_3DSUBS sub-graphics, each with a value (a level's distance
// for WGraphicLOD). The group owns its subs. Placement, visibility, flags and material changes
// apply to the group where it has the field and are passed on to every sub; bounds and counts
// gather the subs' answers. Main thread only.

#include "corvalib/Graphics/WGraphic3D.h"

constexpr int W_MAX_3DSUBS = 8;

class WGraphic3DGroup : public WGraphic3D
{
public:
    WGraphic3DGroup() = default;
    // Deletes every sub.
    ~WGraphic3DGroup() override;

    // Own update, then each sub's.
    void Update() override;
    // Each sub's Draw.
    void Draw() override;
    // Filed in an object group as one part without a material of its own (its subs bind
    // theirs): that part is the whole group, drawn with Draw.
    WMaterial* GetGroupWMaterial(int group, int part) override;
    void DrawGroupByIndex(int group, int part) override;
    void SetVisible(bool visible) override;
    void SetPosition(const float* point) override;
    void SetOrientation(const WQuat& orientation) override;
    void Spin(float rate, float x, float y, float z) override;
    void SetScale(float scale) override;
    void SetMaterialDiffuse(int material, const WColorF& colour) override;
    void SetGroupDiffuse(const WColorF& colour, int group, int argument) override;
    void SetAllMaterialsDiffuse(const WColorF& colour) override;
    void SetMaterialEmission(int material, const WColorF& colour) override;
    void SetGroupEmission(const WColorF& colour, int group, int argument) override;
    void SetAllMaterialsEmission(const WColorF& colour) override;
    void SetMaterialTexture(int material, WImageSPA* image, int frame, bool owned) override;
    void ApplyPixmapMode(int filterMode) override;
    void SetUserFlag(uint8_t flag) override;
    void AddFlags(uint32_t bits) override;
    void ClearFlags(uint32_t bits) override;
    // The subs get the animation without ownership; the group keeps the given ownership.
    void SetAnimation(WAnimSet* animation, bool owns) override;
    // The union of the subs' boxes.
    void GetBounds(float* outMin, float* outMax) const override;
    // The farthest of the subs' answers.
    void FarthestVertex(float* outPoint, const float* origin) const override;
    int GetTriangleCount() const override;
    void BuildMarks(std::unique_ptr<WPointList>* outList, float resolution, int group) override;

    // False (reported "mSubCount < W_MAX_3DSUBS") when the group is full: the caller keeps the
    // graphic.
    virtual bool AddSub(WGraphic3D* graphic, float value);
    // The first sub's BuildMarks for all groups.
    virtual void BuildMarksFirst(std::unique_ptr<WPointList>* outList, float resolution);
    // Null at or beyond the count.
    virtual WGraphic3D* GetSub(int index) const;

    int GetSubCount() const { return mSubCount; }
    float GetSubValue(int index) const { return index >= 0 && index < mSubCount ? mSubs[index].value : 0.0f; }

protected:
    struct Sub
    {
        WGraphic3D* graphic = nullptr;
        float value = 0.0f;
    };

    // Asserts "mSubCount > 0"; then fn (sub) for every sub.
    template <typename Fn>
    void ForEachSub(Fn fn) const
    {
        if (mSubCount <= 0)
            ReportNoSubs();
        for (int i = 0; i < mSubCount; ++i)
            fn(mSubs[i].graphic);
    }
    static void ReportNoSubs();

    Sub mSubs[W_MAX_3DSUBS];
    int mSubCount = 0;
};
