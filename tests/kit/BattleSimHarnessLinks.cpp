/*
 * Copies the arguments of each call into the public lists that tests read back. The client
 * handlers for unit, building, chest, formation, stance and halt commands all go through Record,
 * which stores the message first and then hands it to the callback. The display methods append
 * plain records, and the mode method appends a text line built with Number.
 */
#include "tests/kit/BattleSimHarnessLinks.h"

#include "source/ai/CUnitAI.h"

#include <algorithm>
#include <cstdio>

void RecordingClientLink::Send(const uint8_t* body, int32_t length)
{
    // A negative length is clamped to 0, which stores an empty message instead of building a
    // vector from a reversed range.
    mSent.emplace_back(body, body + std::max(length, 0));
}

void RecordingClientLink::Record(const char* entry, const uint8_t* message, int32_t length, bool local)
{
    mLocalCommands.push_back({entry, std::vector<uint8_t>(message, message + std::max(length, 0)), local});
    // The callback runs before the handler returns and gets a reference into mLocalCommands, so
    // its own command is already stored. Recording another command from inside it can move the
    // elements and end that reference.
    if (mOnLocalCommand)
        mOnLocalCommand(mLocalCommands.back());
}

void RecordingClientLink::HandleCommand2058Family(const uint8_t* message, int32_t length)
{
    // This handler is given no local flag, so its commands are stored as local.
    Record("HandleCommand2058Family", message, length, true);
}

void RecordingClientLink::Handle_CMD_UnitAttack(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_UnitAttack", message, length, local);
}

void RecordingClientLink::Handle_CMD_BuildingAttack(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_BuildingAttack", message, length, local);
}

void RecordingClientLink::Handle_CMD_ChestPickup(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_ChestPickup", message, length, local);
}

void RecordingClientLink::Handle_CMD_Formation(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_Formation", message, length, local);
}

void RecordingClientLink::Handle_CMD_Stance(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_Stance", message, length, local);
}

void RecordingClientLink::Handle_CMD_Halt(const uint8_t* message, int32_t length, bool local)
{
    Record("Handle_CMD_Halt", message, length, local);
}

int32_t RecordingDisplayLink::CreateUnit(const UnitDisplaySetup& setup)
{
    mCreatedUnits.push_back(setup);
    return mNextDisplayId++;
}

void RecordingDisplayLink::AddTroopIcon(int32_t id, int32_t troop, int32_t layerMask, uint32_t colour)
{
    mIcons.push_back({nullptr, id, troop, layerMask, colour});
}

void RecordingDisplayLink::AddPositionIcon(const float* position, int32_t layerMask, uint32_t colour)
{
    mIcons.push_back({position, -1, -1, layerMask, colour});
}

void RecordingDisplayLink::BlinkPositionIcon(const float* position, uint32_t colour, float)
{
    // No layer mask comes with a blink, so 0 is stored; the duration is dropped.
    mBlinks.push_back({position, -1, -1, 0, colour});
}

void RecordingDisplayLink::TriggerEvent(int16_t event, const float* position, const WQuat*, int32_t first, int32_t)
{
    Event record;
    record.mId = event;
    record.mHasPosition = position != nullptr;
    if (position)
        std::copy(position, position + 3, record.mPosition);
    record.mFirst = first;
    mEvents.push_back(record);
}

void RecordingDisplayLink::ShowFloatingText(const char* text, uint32_t style, const float* position,
                                            uint32_t colour, float)
{
    FloatingText record;
    record.mText = text ? text : "";
    record.mStyle = style;
    record.mColour = colour;
    if (position)
        std::copy(position, position + 3, record.mPosition);
    mFloatingTexts.push_back(record);
}

std::vector<int16_t> RecordingDisplayLink::EventIds() const
{
    std::vector<int16_t> ids;
    for (const Event& event : mEvents)
        ids.push_back(event.mId);
    return ids;
}

void RecordingModeLink::FollowUnit(CUnitAI* unit, float value)
{
    // Army 0, unit 3 and value 1.5 give "follow 0/3 1.5".
    const std::string who =
        unit != nullptr ? std::to_string(unit->GetArmyIndex()) + "/" + std::to_string(unit->GetUnitIndex()) : "none";
    mDirections.push_back("follow " + who + " " + Number(value));
}

std::string RecordingModeLink::Number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 2.0 becomes "2", 1234567 becomes
    // "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
