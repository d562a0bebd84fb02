// The unit's scripts: loading and admission, the script tick, removals, the special-script
// calls, messages between scripts and the server, and what the unit script package binds.
#include "source/ai/CUnitAI.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptNumber.h"
#include "source/ai/ScriptRecord.h"
#include "source/ai/ScriptUnitPackage.h"
#include "source/ai/WVector2D.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kIdScriptInfo = 2097;
constexpr int32_t kScriptInfoToServer = 6;
// Must cover the whole layout written in ScriptToScript, whose last value starts at byte 32 and
// takes four bytes: 32 + 4 = 36.
constexpr int32_t kScriptMessageBytes = 36;
constexpr size_t kScriptMessageNameBytes = 9;   // 8 characters and the terminator

// Tells AddScriptWith which extra values follow the unit itself in the script's Startup call,
// since the numbers alone could not tell an absent argument from a zero.
enum StartupArguments
{
    kStartupNothing = 0,
    kStartupOne = 1,
    kStartupTwo = 2,
    kStartupUnit = 3,
};

// Cuts the text to what fits and terminates it whenever there is room for at least one byte:
// "hello" into a capacity of 4 becomes "hel". A null buffer or zero capacity is left alone, which
// also keeps capacity - 1 from wrapping around.
void CopyText(char* out, size_t capacity, const std::string& text)
{
    if (out == nullptr || capacity == 0)
        return;
    const size_t take = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), take);
    out[take] = 0;
}

// The family of a script name: characters 1 and 2; the level: character 3.
bool HasFamily(const char* name)
{
    // The length test comes first because name[3] is read after it. "xAB2" has a family, while
    // "abc" is too short and "sum_x" has an underscore where the level would be, so neither takes
    // part in the family rule.
    return std::strlen(name) >= 4 && name[3] != '_';
}
} // namespace

bool CUnitAI::AddScript(const char* fileName)
{
    return AddScriptWith(fileName, kStartupNothing, 0.0, 0.0, nullptr);
}

bool CUnitAI::AddScript(const char* fileName, double a)
{
    return AddScriptWith(fileName, kStartupOne, a, 0.0, nullptr);
}

bool CUnitAI::AddScript(const char* fileName, double a, double b)
{
    return AddScriptWith(fileName, kStartupTwo, a, b, nullptr);
}

bool CUnitAI::AddScript(const char* fileName, CUnitAI* other)
{
    return AddScriptWith(fileName, kStartupUnit, 0.0, 0.0, other);
}

// Common path of the AddScript overloads. The order matters: limit, open, admission by the scripts
// already held, family rule, then Register to learn which lists the script joins, and Startup
// last, once it is in them.
bool CUnitAI::AddScriptWith(const char* fileName, int argumentKind, double a, double b, CUnitAI* other)
{
    // The count includes scripts that are queued for removal but not yet gone, so an upgrade needs
    // a free place too. With a limit of 4, a unit holding 4 is refused even if one of them is
    // about to leave.
    if (static_cast<int32_t>(mScripts.size()) >= ScriptHost::GetLimits().mMaxScripts)
    {
        LogMessage("AddScript refused: unit already holds %d scripts\n", ScriptHost::GetLimits().mMaxScripts);
        return false;
    }
    std::string name;
    // The call fills in name, and from here on the script is known by that rather than by
    // fileName: the family rule, FindScript and the removals all compare it.
    lua_State* state = ScriptHost::OpenNamedScript(fileName, "", name);
    if (state == nullptr)
        return false;
    // The veto must be asked before the family rule, because the rule queues the weaker script for
    // removal. The short circuit ensures that a script refused by the others never pushes one out.
    if (!CheckScriptAllowed(name.c_str()) || !ApplyScriptFamilyRule(name.c_str()))
    {
        // No record holds the state yet, so it has to be closed here by hand.
        ScriptHost::CloseState(state);
        return false;
    }

    auto* record = new ScriptRecord;
    record->SetName(name.c_str());
    record->state = state;
    // Entered before Register and Startup run, so a lookup by name made during either call already
    // finds the script.
    mScripts.push_back(record);
    if (!ScriptUnitPackageOpen(state))
    {
        LogMessage("Script Register Error: %s", "the unit script package did not open");
        return true;
    }

    // Register answers with five values. Only two are used here: the first, if not zero, makes the
    // script a special one, and the fifth puts it on the tick list. A script may be on both lists
    // or on neither.
    ScriptCall reg(state, "Register");
    if (!reg.Run(5))
    {
        LogMessage("Script Register Error: %s", reg.Error().c_str());
        return false;
    }
    if (ScriptNumberTo<int32_t>(reg.ResultNumber(0)) != 0)
        mSpecialScripts.push_back(record);
    if (ScriptNumberTo<int32_t>(reg.ResultNumber(4)) != 0)
        mTickScripts.push_back(record);

    // The unit is always the first argument; the kind decides what follows. For example,
    // kStartupTwo passes the unit, a and b, while kStartupUnit passes the unit and the other unit.
    ScriptCall startup(state, "Startup");
    startup.AddObject(this, "CUnitAI");
    if (argumentKind == kStartupOne || argumentKind == kStartupTwo)
        startup.AddNumber(a);
    if (argumentKind == kStartupTwo)
        startup.AddNumber(b);
    if (argumentKind == kStartupUnit)
        startup.AddObject(other, "CUnitAI");
    // A failing Startup is only logged: the script stays in its lists and the caller still gets
    // true.
    if (!startup.Run(0))
        LogMessage("AddScript Error: %s", startup.Error().c_str());
    return true;
}

// Only queues the name; the removal happens at the end of RunTickScripts. This lets a script ask
// for its own removal while it is running, without its record being deleted under the call.
void CUnitAI::RemoveScript(const char* name)
{
    if (name == nullptr)
    {
        LogMessage("RemoveScript refused: no name\n");
        return;
    }
    mPendingRemovals.emplace_back(name);
}

bool CUnitAI::CheckScriptAllowed(const char* name)
{
    // By index: a script added meanwhile is asked from the next admission on.
    const size_t count = mScripts.size();
    // Both bounds are needed: count leaves out scripts added during a call, and the live size
    // stops the loop if the list has become shorter. An iterator would not survive the vector
    // growing.
    for (size_t i = 0; i < count && i < mScripts.size(); ++i)
    {
        ScriptCall request(mScripts[i]->state, "RequestToAddScript");
        request.AddString(name);
        if (!request.Run(1))
        {
            LogMessage("Error in check for blocked script function: %s", request.Error().c_str());
            // A script whose call fails has no say, so an error counts as consent and the next one
            // is asked.
            continue;
        }
        // A single zero is a veto, and the remaining scripts are not asked.
        if (ScriptNumberTo<int32_t>(request.ResultNumber(0)) == 0)
            return false;
    }
    return true;
}

// Lets a unit move up within a family but not sideways or down. Holding "xAB1", it accepts "yAB2"
// and queues "xAB1" for removal, but refuses "yAB1" or "yAB0". Character 0 is not compared. The
// first family member found decides the outcome.
bool CUnitAI::ApplyScriptFamilyRule(const char* name)
{
    if (!HasFamily(name))
        return true;
    for (const ScriptRecord* record : mScripts)
    {
        if (!HasFamily(record->name) || record->name[1] != name[1] || record->name[2] != name[2])
            continue;
        // Compared as unsigned so that the order of characters above 127 does not depend on
        // whether plain char is signed on the platform.
        if (static_cast<unsigned char>(record->name[3]) >= static_cast<unsigned char>(name[3]))
            return false;
        // The old script is only queued, so both levels are held until the next RunTickScripts
        // reaches its removals.
        mPendingRemovals.emplace_back(record->name);
        return true;
    }
    return true;
}

void CUnitAI::RunTickScripts(float dt)
{
    const size_t count = mTickScripts.size();
    // A script added by a Tick call goes beyond count and first ticks on the next round; the
    // second bound covers a list that became shorter during a call.
    for (size_t i = 0; i < count && i < mTickScripts.size(); ++i)
    {
        ScriptCall tick(mTickScripts[i]->state, "Tick");
        tick.AddNumber(dt);
        if (!tick.Run(0))
            LogMessage("Unit Lua Call Error: %s", tick.Error().c_str());
    }
    // Removals wait until the loop is over, so the tick list does not shift under it. They also
    // come before NoteScriptTickLines, so the addresses noted there are those of the scripts that
    // remain.
    if (!mPendingRemovals.empty())
        RemovePendingScripts();
    NoteScriptTickLines();
}

// Notes memory addresses that the next script tick will touch, for PrefetchScriptTick to load
// ahead of time. Only the first tick script is covered. The count is reset first, so an empty tick
// list leaves no old addresses behind.
void CUnitAI::NoteScriptTickLines()
{
    ScriptTickLines& lines = mScriptTickLines;
    lines.mCount = 0;
    if (mTickScripts.empty())
        return;
    lines.mLines[lines.mCount++] = mTickScripts.data();
    lines.mLines[lines.mCount++] = mTickScripts[0];
    // Appends after the two entries above and passes only the room left, so the total is meant to
    // stay within kCapacity.
    lines.mCount += ScriptHost::CollectWarmLines(mTickScripts[0]->state, lines.mLines + lines.mCount,
                                                 ScriptTickLines::kCapacity - lines.mCount);
}

// First of two stages: it fetches the vector header and the table of noted addresses, which
// PrefetchScriptTick must itself read. It helps only if called some time before that one.
void CUnitAI::PrefetchScriptTickAddresses() const
{
    __builtin_prefetch(&mTickScripts);
    // Steps by 64 bytes, a common cache line size, to touch each line of the table.
    for (size_t offset = 0; offset < sizeof(mScriptTickLines); offset += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(&mScriptTickLines) + offset);
}

void CUnitAI::PrefetchScriptTick() const
{
    // The noted pointers are used only as prefetch hints and are not dereferenced here.
    for (int32_t i = 0; i < mScriptTickLines.mCount; ++i)
        __builtin_prefetch(mScriptTickLines.mLines[i]);
}

void CUnitAI::RemovePendingScripts()
{
    // Names queued while the scripts shut down wait for the next tick.
    std::vector<std::string> queue;
    // Swapping empties the member first, so a RemoveScript call made from a ShutDown goes into a
    // fresh queue instead of growing the one being walked.
    queue.swap(mPendingRemovals);
    for (const std::string& name : queue)
    {
        // The first record with the name is taken. A name queued twice removes one script, and the
        // second entry is logged as not found unless another script carries the same name.
        auto found = std::find_if(mScripts.begin(), mScripts.end(),
                                  [&](const ScriptRecord* r) { return name == r->name; });
        if (found == mScripts.end())
        {
            LogMessage("Script not found to remove! Errors");
            continue;
        }
        ScriptRecord* record = *found;
        // ShutDown runs while the record is still in all its lists, so the script can still be
        // found by name. An error is logged and does not stop the removal.
        ScriptCall shutDown(record->state, "ShutDown");
        if (!shutDown.Run(0))
            LogMessage("RemoveScript Error: %s", shutDown.Error().c_str());
        // The shut-down may have added scripts: find the record again.
        mScripts.erase(std::find(mScripts.begin(), mScripts.end(), record));
        // mCurSpecial stays as it is.
        for (std::vector<ScriptRecord*>* list : {&mTickScripts, &mSpecialScripts})
        {
            auto entry = std::find(list->begin(), list->end(), record);
            if (entry != list->end())
                list->erase(entry);
        }
        delete record;
    }
}

// Exact, case-sensitive match that returns the first script added under the name. Null means no
// such script, and the message and region calls below then quietly do nothing.
ScriptRecord* CUnitAI::FindScript(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (ScriptRecord* record : mScripts)
    {
        if (std::strcmp(record->name, name) == 0)
            return record;
    }
    return nullptr;
}

// Drops everything at once without calling ShutDown, unlike RemovePendingScripts. The tick and
// special lists and the noted addresses only borrow the records, so they are emptied before the
// records are deleted.
void CUnitAI::ClearScripts()
{
    mTickScripts.clear();
    mScriptTickLines.mCount = 0;
    mSpecialScripts.clear();
    std::vector<ScriptRecord*> scripts;
    // Swapped out first, so anything that looks at the unit's scripts during the deletes finds an
    // empty list rather than freed records.
    scripts.swap(mScripts);
    for (ScriptRecord* record : scripts)
        delete record;
}

// ---------------------------------------------------------------------------------------------
// Special scripts

bool CUnitAI::HasSpecialScript() const
{
    // The range is checked each time because removals do not adjust mCurSpecial. With three
    // specials and index 2, removing one leaves a size of 2, so this is false until
    // NextSpecialScript moves the index on.
    return mCurSpecial >= 0 && mCurSpecial < static_cast<int32_t>(mSpecialScripts.size())
        && mSpecialScripts[static_cast<size_t>(mCurSpecial)] != nullptr;
}

void CUnitAI::NextSpecialScript()
{
    // Wraps to the first script after the last, and also brings back an index left beyond a
    // shortened list. With no special scripts it ends at 0, which HasSpecialScript still reports
    // as none.
    ++mCurSpecial;
    if (mCurSpecial >= static_cast<int32_t>(mSpecialScripts.size()))
        mCurSpecial = 0;
}

// Gate for the special calls below: a null return has already been logged, so they just leave.
ScriptRecord* CUnitAI::CurrentSpecial() const
{
    if (!HasSpecialScript())
    {
        LogMessage("CUnitAI: no special script at %d\n", mCurSpecial);
        return nullptr;
    }
    return mSpecialScripts[static_cast<size_t>(mCurSpecial)];
}

// Writes both values or neither. With no special script or a failed call the arguments keep what
// the caller put in them, so they must be set beforehand; IsSpecialReady starts from 0 and
// therefore treats a failed call as ready.
void CUnitAI::GetCooldown(float& outRemaining, float& outTotal)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "GetCooldown");
    if (!call.Run(2))
    {
        LogMessage("Get Cooldown error: %s", call.Error().c_str());
        return;
    }
    outRemaining = ScriptNumberTo<float>(call.ResultNumber(0));
    outTotal = ScriptNumberTo<float>(call.ResultNumber(1));
}

// The buffer is untouched when there is no special script or the call fails, so the caller should
// give it a starting value. A longer text is cut to fit by CopyText.
void CUnitAI::GetDisplayText(char* outText, size_t capacity)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "GetDisplayText");
    if (!call.Run(1))
    {
        LogMessage("Get script display text error: %s\n", call.Error().c_str());
        return;
    }
    CopyText(outText, capacity, call.ResultText(0));
}

void CUnitAI::GetDisplayImage(char* outText, size_t capacity)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "GetDisplayImage");
    if (!call.Run(1))
    {
        LogMessage("Get script display image error:%s\n", call.Error().c_str());
        return;
    }
    // Same contract as GetDisplayText: written only on success, cut to the capacity and
    // terminated.
    CopyText(outText, capacity, call.ResultText(0));
}

void CUnitAI::SpecialActivate(bool secondary)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    // Both activations share one path; the flag only chooses which script function is called.
    ScriptCall call(record->state, secondary ? "SecondaryActivate" : "SpecialActivate");
    if (!call.Run(0))
        LogMessage("Special Activate error: %s", call.Error().c_str());
}

void CUnitAI::CancelCast()
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "CancelCast");
    if (!call.Run(0))
        LogMessage("Cancel Cast error: %s\n", call.Error().c_str());
}

void CUnitAI::LocationPicked(float x, float y)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "LocationPicked");
    // The point goes to the script as a single vector object, not as two numbers.
    call.AddOwnedVector(x, y);
    if (!call.Run(0))
        LogMessage("ScriptLocationPicked error: %s", call.Error().c_str());
}

void CUnitAI::UnitPicked(CUnitAI* unit)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return;
    ScriptCall call(record->state, "UnitPicked");
    call.AddObject(unit, "CUnitAI");
    if (!call.Run(0))
        LogMessage("ScriptUnitPicked error: %s", call.Error().c_str());
}

// The only one of the three pick calls that expects an answer. False can mean that the script said
// no, that there is no special script, or that the call failed.
bool CUnitAI::BuildingPicked(BUILDING* building)
{
    ScriptRecord* record = CurrentSpecial();
    if (record == nullptr)
        return false;
    ScriptCall call(record->state, "BuildingPicked");
    call.AddObject(building, "BUILDING");
    if (!call.Run(1))
    {
        LogMessage("ScriptBuildingPicked error: %s", call.Error().c_str());
        return false;
    }
    return call.ResultBoolean(0);
}

// ---------------------------------------------------------------------------------------------
// Messages

void CUnitAI::CommandToScript(const char* name, double a, double b, double c, bool fromScript)
{
    ScriptRecord* record = FindScript(name);
    if (record == nullptr)
        return;
    // The same three numbers reach a different script function depending on the sender, so a
    // script can tell another script's message from the server's.
    ScriptCall call(record->state, fromScript ? "ScriptToScript" : "ServerToClient");
    call.AddNumber(a).AddNumber(b).AddNumber(c);
    if (!call.Run(0))
        LogMessage("Command to script error: %s", call.Error().c_str());
}

// Despite the name, no local script is called: the message is packed into 36 bytes and sent
// through mWorld. Without a world it is built and dropped.
void CUnitAI::ScriptToScript(const char* name, double a, double b, double c)
{
    // Zeroed so that the name is always terminated and the bytes the layout leaves unused are not
    // random.
    uint8_t message[kScriptMessageBytes] = {};
    // Copied with memcpy because the byte buffer guarantees no alignment for wider types. Values
    // go out in the machine's own byte order.
    const auto put32 = [&](int offset, uint32_t value) { std::memcpy(message + offset, &value, 4); };
    const auto put16 = [&](int offset, int16_t value) { std::memcpy(message + offset, &value, 2); };
    put32(0, kIdScriptInfo);
    put16(4, static_cast<int16_t>(mArmyIndex));
    put16(6, static_cast<int16_t>(mUnitIndex));
    const char* text = name != nullptr ? name : "";
    // At most 8 characters are taken, so a 12-character name is sent as its first 8. The name
    // field fills bytes 8 to 16 including the terminator, and the next value starts at 20.
    const size_t length = strnlen(text, kScriptMessageNameBytes - 1);
    std::memcpy(message + 8, text, length);
    put32(20, kScriptInfoToServer);
    put32(24, static_cast<uint32_t>(ScriptNumberTo<int32_t>(a)));
    put32(28, static_cast<uint32_t>(ScriptNumberTo<int32_t>(b)));
    put32(32, static_cast<uint32_t>(ScriptNumberTo<int32_t>(c)));
    if (mWorld != nullptr)
        mWorld->SendRaw(message, kScriptMessageBytes);
}

// ---------------------------------------------------------------------------------------------
// Region queries

void CUnitAI::RadiusUnits(double x, double y, double radius, const char* listScript)
{
    // The 0.0 must stay a double: a plain 0 would convert equally well to the mask overload and
    // the bool overload, and the call would be ambiguous.
    RadiusUnits(x, y, radius, 0.0, listScript);
}

void CUnitAI::RadiusUnits(double x, double y, double radius, double mask, const char* listScript)
{
    ScriptRecord* record = FindScript(listScript);
    if (record == nullptr || mWorld == nullptr)
        return;
    // The -1 marks that no team filter was given, which is different from the 0 that the bool
    // overloads send for an explicit false.
    mWorld->ScriptRegionUnits(this, ScriptNumberTo<float>(x), ScriptNumberTo<float>(y), ScriptNumberTo<int32_t>(radius),
                              ScriptNumberTo<uint32_t>(mask), -1, record->state);
}

void CUnitAI::RadiusUnits(double x, double y, double radius, bool teamFilter, const char* listScript)
{
    RadiusUnits(x, y, radius, 0.0, teamFilter, listScript);
}

void CUnitAI::RadiusUnits(double x, double y, double radius, double mask, bool teamFilter, const char* listScript)
{
    ScriptRecord* record = FindScript(listScript);
    if (record == nullptr || mWorld == nullptr)
        return;
    // An explicit filter is sent as 1 or 0, never -1, so the callee can tell false from not given.
    mWorld->ScriptRegionUnits(this, ScriptNumberTo<float>(x), ScriptNumberTo<float>(y), ScriptNumberTo<int32_t>(radius),
                              ScriptNumberTo<uint32_t>(mask), teamFilter ? 1 : 0, record->state);
}

void CUnitAI::RadiusBuildings(double x, double y, double radius, const char* listScript)
{
    RadiusBuildings(x, y, radius, 0.0, listScript);
}

void CUnitAI::RadiusBuildings(double x, double y, double radius, double type, const char* listScript)
{
    ScriptRecord* record = FindScript(listScript);
    if (record == nullptr || mWorld == nullptr)
        return;
    // Unlike the unit query, this does not pass the calling unit. The -1 again means that no army
    // filter was given.
    mWorld->ScriptRegionBuildings(ScriptNumberTo<float>(x), ScriptNumberTo<float>(y), ScriptNumberTo<int32_t>(radius),
                                  ScriptNumberTo<uint32_t>(type), -1, record->state);
}

void CUnitAI::RadiusBuildings(double x, double y, double radius, bool armyFilter, const char* listScript)
{
    RadiusBuildings(x, y, radius, 0.0, armyFilter, listScript);
}

void CUnitAI::RadiusBuildings(double x, double y, double radius, double type, bool armyFilter, const char* listScript)
{
    ScriptRecord* record = FindScript(listScript);
    if (record == nullptr || mWorld == nullptr)
        return;
    mWorld->ScriptRegionBuildings(ScriptNumberTo<float>(x), ScriptNumberTo<float>(y), ScriptNumberTo<int32_t>(radius),
                                  ScriptNumberTo<uint32_t>(type), armyFilter ? 1 : 0, record->state);
}

// ---------------------------------------------------------------------------------------------
// What the package binds

WVector2D* CUnitAI::ScriptGetPos()
{
    // The position is two packed floats, laid out as the script point.
    static_assert(sizeof(mPosition) == sizeof(WVector2D));
    // Returns the unit's own position, not a copy: a script sees it change and would move the unit
    // by writing to it. The pointer is good only as long as the unit exists.
    return reinterpret_cast<WVector2D*>(mPosition);
}

CARDDEF* CUnitAI::GetCardInfo() const
{
    // Scripts may change the card's values.
    return const_cast<CARDDEF*>(mCard);
}

double CUnitAI::ScriptGetGF() const
{
    const CBattleArmy* army = GetArmy();
    // Passes through a 32-bit integer, so scripts get a whole number; without an army they get 0.
    return army != nullptr ? static_cast<double>(ScriptNumberTo<int32_t>(army->GetGodFavour())) : 0.0;
}

void CUnitAI::RequestPickLocation(double originX, double originY, double range, double radius, bool openGround)
{
    IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    if (mode != nullptr)
        mode->BeginLocationPick(this, ScriptNumberTo<float>(originX), ScriptNumberTo<float>(originY),
                                ScriptNumberTo<float>(range), ScriptNumberTo<float>(radius), openGround);
}

void CUnitAI::RequestPickLocation(double range, double radius, bool openGround)
{
    // An origin of -1, -1 stands for none given, so a script that passes exactly those values
    // makes the same request.
    RequestPickLocation(-1.0, -1.0, range, radius, openGround);
}

void CUnitAI::RequestPickUnit(double originX, double originY, double range)
{
    IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    if (mode != nullptr)
        mode->BeginUnitPick(this, ScriptNumberTo<float>(originX), ScriptNumberTo<float>(originY),
                            ScriptNumberTo<float>(range));
}

void CUnitAI::RequestPickUnit(double range)
{
    RequestPickUnit(-1.0, -1.0, range);
}

void CUnitAI::RequestPickBuilding(double originX, double originY, double range)
{
    IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    if (mode != nullptr)
        mode->BeginBuildingPick(this, ScriptNumberTo<float>(originX), ScriptNumberTo<float>(originY),
                                ScriptNumberTo<float>(range));
}

void CUnitAI::RequestPickBuilding(double range)
{
    RequestPickBuilding(-1.0, -1.0, range);
}

// Only the two positions at the time of the call are handed over, not the target, both with height
// 0. The fifth argument has no effect, whatever a script passes.
void CUnitAI::FireProjectileAtUnit(CUnitAI* target, double type, double a, double b, double /*ignored*/, double d)
{
    IBattleDisplayLink* display = mWorld != nullptr ? mWorld->GetLinks().mDisplay : nullptr;
    if (display == nullptr || target == nullptr)
        return;
    const float from[3] = {mPosition[0], mPosition[1], 0.0f};
    const float to[3] = {target->mPosition[0], target->mPosition[1], 0.0f};
    display->LaunchProjectile(from, to, ScriptNumberTo<int32_t>(type), ScriptNumberTo<float>(a), ScriptNumberTo<float>(b),
                              0.01f, nullptr, ScriptNumberTo<int32_t>(d));
}

void CUnitAI::ScriptTroopEffects(double value)
{
    const int32_t effect = ScriptNumberTo<int32_t>(value);
    for (CTroop* troop : mTroops)
        troop->ShowUseEffect(effect);
}

// The last argument is accepted but has no effect. The position is given with height 0.
void CUnitAI::ScriptClientEffect(double event, double x, double y, double first, double second, double /*angle*/)
{
    IBattleDisplayLink* display = mWorld != nullptr ? mWorld->GetLinks().mDisplay : nullptr;
    if (display == nullptr)
        return;
    const float position[3] = {ScriptNumberTo<float>(x), ScriptNumberTo<float>(y), 0.0f};
    display->TriggerEvent(ScriptNumberTo<int16_t>(event), position, nullptr, ScriptNumberTo<int32_t>(first),
                          ScriptNumberTo<int32_t>(second));
}

// Shared by the three text calls below, which differ only in kind: 0 shows, 1 updates and 2
// removes.
void CUnitAI::ClientTextFromScript(const char* id, int kind, double seconds, const char* text)
{
    IBattleModeLink* mode = mWorld != nullptr ? mWorld->GetLinks().mMode : nullptr;
    if (mode == nullptr)
        return;
    char code[5] = {};
    // Copies at most 4 characters into 5 zeroed bytes, so the code is always terminated. A short
    // id is padded with zeros, and a longer one is cut: "TIMER" and "TIMED" both become "TIME" and
    // so name the same text.
    std::strncpy(code, id != nullptr ? id : "", 4);
    constexpr size_t kClientTextChars = 32;
    mode->ClientText(StringToFourCC(code), kind, ScriptNumberTo<float>(seconds),
                     NetUtf8ToWideCut(text != nullptr ? text : "", kClientTextChars));
}

void CUnitAI::ScriptClientText(const char* id, const char* text, double seconds)
{
    ClientTextFromScript(id, 0, seconds, text);
}

void CUnitAI::ScriptUpdateClientText(const char* id, const char* text, double seconds)
{
    ClientTextFromScript(id, 1, seconds, text);
}

void CUnitAI::ScriptRemoveClientText(const char* id)
{
    // Only the id matters for a removal, so the time and the text are filler.
    ClientTextFromScript(id, 2, 0.0, "");
}

// A missing card list, an unknown id and an entry without a file name all end as a null fileName
// and share one log line.
void CUnitAI::AddCardScript(int32_t scriptID)
{
    const ScriptListEntry* entry = gCardList != nullptr ? gCardList->GetScript(scriptID) : nullptr;
    const char* fileName = entry != nullptr ? entry->fileName.Get() : nullptr;
    if (fileName == nullptr)
    {
        LogMessage("CUnitAI: card script %d is not in the script list\n", scriptID);
        return;
    }
    // The result is dropped, so a card script refused by the limit, a veto or the family rule is
    // simply not added, and the caller is not told.
    AddScript(fileName);
}
