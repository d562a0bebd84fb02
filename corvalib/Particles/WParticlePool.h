#pragma once
// A pool of reusable particles of one class. Particles are made in blocks of kBlock and never
// move: the pool keeps pointers, the first GetUsed() of them handed out. Release swaps the
// released pointer with the last used one. Main thread only.
//
// T needs a member `int mPoolIndex` (its slot here) and Reset().

#include <memory>
#include <vector>

template <typename T>
class WParticlePool
{
public:
    static constexpr int kBlock = 30;

    // A reset particle; the pool grows by a block when all are in use.
    T* Acquire()
    {
        if (mUsed == static_cast<int>(mSlots.size()))
            Grow(kBlock);
        T* particle = mSlots[static_cast<size_t>(mUsed)];
        particle->mPoolIndex = mUsed;
        ++mUsed;
        particle->Reset();
        return particle;
    }

    // A particle that is not in use here is ignored.
    void Release(T* particle)
    {
        const int index = particle->mPoolIndex;
        if (index < 0 || index >= mUsed || mSlots[static_cast<size_t>(index)] != particle)
            return;
        const int last = mUsed - 1;
        T* moved = mSlots[static_cast<size_t>(last)];
        mSlots[static_cast<size_t>(index)] = moved;
        moved->mPoolIndex = index;
        mSlots[static_cast<size_t>(last)] = particle;
        particle->mPoolIndex = -1;
        --mUsed;
    }

    // Room for at least count particles in all (blocks of kBlock).
    void Reserve(int count)
    {
        while (static_cast<int>(mSlots.size()) < count)
            Grow(kBlock);
    }

    int GetSize() const { return static_cast<int>(mSlots.size()); }
    int GetUsed() const { return mUsed; }

private:
    void Grow(int count)
    {
        mBlocks.push_back(std::make_unique<T[]>(static_cast<size_t>(count)));
        T* block = mBlocks.back().get();
        for (int i = 0; i < count; ++i)
        {
            block[i].mPoolIndex = -1;
            mSlots.push_back(&block[i]);
        }
    }

    std::vector<std::unique_ptr<T[]>> mBlocks;
    std::vector<T*> mSlots;
    int mUsed = 0;
};
