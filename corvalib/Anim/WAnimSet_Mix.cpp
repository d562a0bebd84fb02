/*
 * Runs one mixing step. Update first advances every source, which settles weights, take-overs and
 * removals, and only then applies them in index order, each one replacing or blending over what
 * lower sources left in the stream slots. With a skeleton the slots then become world matrices,
 * parents before children, and skinning matrices on request. The streams are the shared state
 * between these stages, and DrawSkeleton reads the finished matrices, so it shows the pose of the
 * last Update.
 */
#include "corvalib/Anim/WAnimSet.h"

#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphicSphere.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"

#include <cstring>
#include <memory>

bool WAnimSet::AdvanceSource(int& index, float dt)
{
    WAnimSource* source = &mSources[static_cast<std::size_t>(index)];
    source->time += dt;
    if (source->mixType == MIX_BLEND)
    {
        source->blendElapsed += dt;
        if (source->blendElapsed > source->blendDuration)
        {
            source->blendElapsed = source->blendDuration;
            if (source->takesOver)
            {
                // Only a MIX_REPLACE source directly before this one can be taken over. Otherwise
                // this one stays a blend, and later updates try again.
                const bool canTakeOver = index > 0 && mSources[static_cast<std::size_t>(index - 1)].mixType == MIX_REPLACE;
                WASSERT(index > 0);
                WASSERT(canTakeOver);
                if (canTakeOver)
                {
                    // Read before the removal, which moves this source into the slot at index - 1.
                    // Both index and source then have to follow it, index also for the caller's
                    // loop.
                    source->mixType = mSources[static_cast<std::size_t>(index - 1)].mixType;
                    source->weight = mSources[static_cast<std::size_t>(index - 1)].weight;
                    RemoveSource(index - 1);
                    --index;
                    source = &mSources[static_cast<std::size_t>(index)];
                }
            }
        }
        // Asked again because a take-over may just have made the source MIX_REPLACE. A blend of
        // 0.5 seconds has weight 0.5 after 0.25 seconds; the test on the duration avoids a
        // division by zero.
        if (source->mixType == MIX_BLEND)
            source->weight = source->blendDuration > 0.0f ? source->blendElapsed / source->blendDuration : 0.0f;
    }
    else if (source->mixType == MIX_FADE_OUT)
    {
        source->blendElapsed += dt;
        if (source->blendElapsed > source->blendDuration)
            source->blendElapsed = source->blendDuration;
        source->weight = source->blendDuration > 0.0f ? 1.0f - source->blendElapsed / source->blendDuration : 0.0f;
        if (source->blendElapsed >= source->blendDuration)
        {
            // The next source now stands at this index, so false tells Update not to step on.
            RemoveSource(index);
            return false;
        }
    }
    const float length = source->anim->GetLength();
    // Takes off one length per call: at length 2 a time of 2.25 becomes 0.25, but a time of 5
    // becomes 3 and needs another update.
    if (source->loop && source->time > length)
        source->time -= length;
    return true;
}

void WAnimSet::Update(float dt)
{
    const float scaled = dt * mTimeScale;
    for (int i = 0; i < mSourceCount;)
    {
        if (AdvanceSource(i, scaled))
            ++i;
    }
    for (int i = 0; i < mSourceCount; ++i)
        ApplySource(i);
    if (mSkeleton != nullptr && mSkeleton->GetBoneCount() > 0)
        BuildMatrices();
}

void WAnimSet::ApplySource(int sourceIndex)
{
    if (!CheckSource(sourceIndex))
        return;
    const WAnimSource& source = mSources[static_cast<std::size_t>(sourceIndex)];
    WAnimValue values[ANIMSET_MAX_CHANNELS];
    int count = ANIMSET_MAX_CHANNELS;
    source.anim->Evaluate(source.time, values, &count);
    WASSERT(static_cast<int>(source.trans.size()) == count || count == ANIMSET_MAX_CHANNELS);
    // The smaller of the two counts, so that neither values nor trans is read past its end.
    const int used = count < static_cast<int>(source.trans.size()) ? count : static_cast<int>(source.trans.size());
    for (int k = 0; k < used; ++k)
    {
        const WAnimTrans& trans = source.trans[static_cast<std::size_t>(k)];
        // Channels without a destination are skipped.
        if (trans.destStream < 0 || trans.destStream >= GetStreamCount())
            continue;
        WAnimStream& stream = mStreams[static_cast<std::size_t>(trans.destStream)];
        if (trans.slot < 0 || trans.slot >= stream.channelCount)
            continue;
        WAnimStreamChannel& slot = stream.channels[trans.slot];
        if (values[k].type != source.anim->GetChannel(k)->type)
            WASSERT(values[k].type == source.anim->GetChannel(k)->type);
        float value[4] = {};
        int width = 0;
        // The slot's type sets the width, not the channel's. The rest of value stays 0, so the
        // four-float copy for MIX_REPLACE clears the unused element of a position.
        if (slot.type == WANIM_TYPE_VECTOR || slot.type == WANIM_TYPE_POSITION)
            width = 3;
        else if (slot.type == WANIM_TYPE_ROTATION)
            width = 4;
        else
            WASSERT_TEXT(false, "You should never see this (3854)!!!");
        std::memcpy(value, values[k].value, static_cast<std::size_t>(width) * sizeof(float));
        if (source.mixType == MIX_REPLACE)
        {
            std::memcpy(slot.value, value, sizeof(value));
        }
        else if (source.mixType == MIX_BLEND || source.mixType == MIX_FADE_OUT)
        {
            const float w = source.weight;
            if (slot.type == WANIM_TYPE_ROTATION)
            {
                WQuat from{slot.value[0], slot.value[1], slot.value[2], slot.value[3]};
                const WQuat to{value[0], value[1], value[2], value[3]};
                // The variable from is both start and result. It holds what the lower sources
                // produced, and w moves it from there towards this source.
                WQuat::Slerp(from, to, w, from);
                slot.value[0] = from.w;
                slot.value[1] = from.x;
                slot.value[2] = from.y;
                slot.value[3] = from.z;
            }
            else
            {
                for (int c = 0; c < 3; ++c)
                    slot.value[c] = value[c] * w + slot.value[c] * (1.0f - w);
            }
        }
        else
        {
            LogMessage("WAnimSet: source %d has mix type %d\n", sourceIndex, source.mixType);
        }
    }
}

// Flips the sign of each rotation's w on every call, so it should run once after the sources have
// rewritten their slots, as Update does.
void WAnimSet::BuildMatrices()
{
    if (mSkeleton == nullptr || mSkeleton->GetBoneCount() <= 0)
    {
        WASSERT(mSkeleton != nullptr && mSkeleton->GetBoneCount() > 0);
        return;
    }
    for (int i = 0; i < mMatCount; ++i)
    {
        WAnimStream& stream = mStreams[static_cast<std::size_t>(i)];
        float* world = &mMatrices[16 * static_cast<std::size_t>(i)];
        // Negated in the stream itself: the stored rotation becomes its inverse, and stays so
        // until a source writes the slot again.
        float* rotation = stream.channels[1].value;
        rotation[0] = -rotation[0];
        QuatToMatrix(world, WQuat{rotation[0], rotation[1], rotation[2], rotation[3]});
        const float* position = stream.channels[0].value;
        world[3] += position[0];
        world[7] += position[1];
        world[11] += position[2];
        // Applied on the left, so it scales the root's translation too: scale 2 moves a root at
        // (1, 0, 0) to (2, 0, 0). Descendants get it through their parents.
        if (i == 0 && mScale != 1.0f)
        {
            float scaling[16];
            MatrixScaling(scaling, mScale, mScale, mScale);
            MatrixConcat(world, scaling, world); // S · world
        }
        const int parent = mSkeleton->GetBone(i).parentNum;
        // The parent's matrix is final already, since LoadFromMemory accepts only parents with a
        // lower index.
        if (parent >= 0)
            MatrixConcat(world, &mMatrices[16 * static_cast<std::size_t>(parent)], world); // parent · world
    }
    if (!mBuildSkinning)
        return;
    for (int i = 0; i < mMatCount; ++i)
    {
        const std::size_t at = 16 * static_cast<std::size_t>(i);
        // The bone's own matrix acts first. When it is the inverse bind from ComputeInverseBind, a
        // bone standing in its bind pose gives the identity and its vertices stay put.
        MatrixConcat(mSkeleton->GetBone(i).matrix, &mMatrices[at], &mSkinMatrices[at]); // world · M
    }
}

void WAnimSet::DrawSkeleton(WGraphic3D* marker, float size)
{
    if (mSkeleton == nullptr || mSkeleton->GetBoneCount() <= 0)
    {
        WASSERT(mSkeleton != nullptr && mSkeleton->GetBoneCount() > 0);
        return;
    }
    std::unique_ptr<WGraphicSphere> sphere;
    if (marker == nullptr)
    {
        sphere = std::make_unique<WGraphicSphere>();
        sphere->SetRadius(size);
        sphere->SetColor(0xFFFFFFFFu);
        marker = sphere.get();
    }
    for (int i = 0; i < mMatCount; ++i)
    {
        const float* world = &mMatrices[16 * static_cast<std::size_t>(i)];
        const float position[3] = {world[3], world[7], world[11]};
        marker->SetPosition(position);
        marker->Render();
        const int parent = mSkeleton->GetBone(i).parentNum;
        if (parent < 0)
            continue;
        const float* parentWorld = &mMatrices[16 * static_cast<std::size_t>(parent)];
        const float p[3] = {parentWorld[3], parentWorld[7], parentWorld[11]};
        gRenderState->SetColor(0x01F0FFFFu);
        gRenderState->DisableCulling();
        gRenderState->DisableLighting();
        gRenderState->DisableTexturing();
        // Both triangles have the child as tip, with bases along x and y at the parent. For a
        // child straight along x the first collapses to a line, and the second still shows the
        // bone.
        const float a[3] = {p[0] + size, p[1], p[2]};
        const float b[3] = {p[0] - size, p[1], p[2]};
        const float c[3] = {p[0], p[1] + size, p[2]};
        const float d[3] = {p[0], p[1] - size, p[2]};
        gRenderer->Triangle(a, b, position);
        gRenderer->Triangle(c, d, position);
        gRenderState->EnableCulling();
    }
}
