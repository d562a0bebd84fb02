#pragma once
// An object queued on the current scene layer's deferred list (WScene::QueueDeferredDraw): the
// layer draws it after its objects and particles, in the order queued, and then deletes it.
// Whoever queues one makes it with new and hands it over.

class WDeferredDraw
{
public:
    virtual ~WDeferredDraw() = default;
    // The point whose squared distance from the layer's eye is recorded when queued.
    virtual void GetPosition(float* outPoint) const = 0;
    virtual void Draw() = 0;
};
