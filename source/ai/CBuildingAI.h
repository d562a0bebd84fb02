#pragma once
// The attack of a battle building whose type can attack (attackRating above 0): it fires at one
// target unit chosen by the battle server, on a four-phase timer, with the same dice the server
// rolls, so the display shows the server's fight between its commands. Client damage changes no
// hit points: the troops' damage operation ignores it and the server's commands set them.
//
// Created and owned by the battle world with its building (mBuildingAIs); the building record,
// the target and the world are borrowed. Times are hundredths of a second inside a phase; ranges
// hundreds of world units. Main thread only.
#include <cstdint>
#include <vector>

class CGameClientObject;
class CUnitAI;
struct BuildingStats;
struct DebugLineStrip;
struct BUILDING;
struct ScriptRecord;

// The building's attack values, as scripts see them (mAiStats).
struct BuildingAiStats
{
    int16_t AttackRating = 0;
    int16_t DefenseRating = 0;
    int32_t MaxDamage = 0;
    int32_t MinDamage = 0;
    uint32_t AttackRange = 0;     // hundreds of world units
};

class CBuildingAI
{
public:
    static constexpr int32_t kProjectileKind = 3052;
    static constexpr float kLaunchAngle = 45.0f;
    // Quadratic coefficient of the arc shown and handed to every projectile (bits 0xB8C68C04).
    static const float kArcCoefficient;
    // Launch heights: height value × this.
    static constexpr float kLaunchHeightScale = 100.0f * 0.666f;

    // Timer = RandomInt () mod 20, phase 0, no target, army -1.
    CBuildingAI();
    ~CBuildingAI();
    CBuildingAI(const CBuildingAI&) = delete;
    CBuildingAI& operator=(const CBuildingAI&) = delete;

    // The creator sets both before InitStats.
    void SetGameBuilding(BUILDING* building) { mGameBuilding = building; }
    void SetArmy(int32_t army) { mArmy = army; }
    // Zeroes mAiStats and fills it from the stat record of the building's type.
    void InitStats();

    // The server's target command (value = the command's building id, kept as a float).
    void SetTarget(CUnitAI* unit, int32_t value);
    void ClearTarget(int32_t value);

    // One frame: scripts, the blocked test and the phase timer. dt in seconds.
    void Tick(float dt, CGameClientObject* world);
    // One attack at the target (see the .cpp).
    void Attack(CGameClientObject* world);
    // The damage scripts' say on one attack; returns the hit flag they leave.
    bool DoDamage(float& damage, bool hit, CUnitAI& target, CGameClientObject* world);
    // The line-of-sight overlay at `unit`: the arc a shot of this building would fly, coloured by
    // the unit's shot check back along it. Only while the setting is on, at an enemy in range;
    // the strip is left untouched otherwise.
    void PlotTrajectory(const CUnitAI& unit, DebugLineStrip& strip, CGameClientObject* world) const;

    BuildingAiStats& GetStats() { return mAiStats; }
    const BuildingAiStats& GetStats() const { return mAiStats; }
    BUILDING* GetGameBuilding() const { return mGameBuilding; }
    CUnitAI* GetTarget() const { return mTarget; }
    float GetTargetWord() const { return mTargetWord; }
    float GetAttackTimer() const { return mAttackTimer; }
    int32_t GetArmy() const { return mArmy; }
    int16_t GetPhase() const { return mPhase; }
    bool HasFired() const { return mFired != 0; }
    bool IsBlocked() const { return mBlocked != 0; }

    // Script lists; the script host fills and frees them (records owned through mScripts).
    std::vector<ScriptRecord*>& GetScripts() { return mScripts; }
    std::vector<ScriptRecord*>& GetTickScripts() { return mTickScripts; }
    std::vector<ScriptRecord*>& GetDamageScripts() { return mDamageScripts; }
    ScriptRecord* GetInterfaceScript() const { return mInterfaceScript; }
    void SetInterfaceScript(ScriptRecord* script) { mInterfaceScript = script; }

private:
    const BuildingStats* Stats() const;
    int32_t PhaseAttackTime(int32_t phase) const;
    void Launch(const CUnitAI& target, CGameClientObject* world) const;

    int32_t mProjectileKind = kProjectileKind;
    float mLaunchAngle = kLaunchAngle;
    ScriptRecord* mInterfaceScript = nullptr;
    BuildingAiStats mAiStats;
    BUILDING* mGameBuilding = nullptr;
    CUnitAI* mTarget = nullptr;
    float mTargetWord = 0.0f;
    float mAttackTimer = 0.0f;      // hundredths of a second into the phase
    int32_t mArmy = -1;
    int16_t mPhase = 0;             // 0 to 3
    uint8_t mFired = 0;             // the phase's attack is made (or it has none)
    uint8_t mBlocked = 0;           // the target's straight line to the building was not clear
    float mArcCoefficient = kArcCoefficient;
    std::vector<ScriptRecord*> mScripts;
    std::vector<ScriptRecord*> mTickScripts;
    std::vector<ScriptRecord*> mDamageScripts;
};
