#pragma once
// A value that moves between a minimum and a maximum at a speed in units per second of scaled
// frame time, bouncing at the ends or stopping at one of them (the sprite buttons' pulsing).
// Not a cycle updater: its owner calls Update once a frame.

class WBounceValue
{
public:
    // At both ends the value is reflected and the speed changes sign.
    static constexpr int kModeBounce = 0;
    // Stops at the maximum.
    static constexpr int kModeStopAtMaximum = 1;
    // Stops at the minimum.
    static constexpr int kModeStopAtMinimum = -1;

    WBounceValue() = default;
    virtual ~WBounceValue();

    // Also sets the value to the minimum.
    virtual void Init(float minimum, float maximum, float speed);
    // value += gFrameDeltaSeconds x speed x speed scale, then the ends are applied.
    virtual void Update();
    virtual float GetValue() const;
    virtual void SetValue(float value);

    void SetSpeedScale(float scale) { mSpeedScale = scale; }
    void SetMode(int mode) { mMode = mode; }
    float GetSpeed() const { return mSpeed; }

private:
    float mValue = 0.0f;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    float mSpeed = 1.0f;      // units per second; its sign is the direction
    float mSpeedScale = 1.0f;
    int mMode = kModeBounce;
};
