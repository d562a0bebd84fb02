/*
 * Defines the shared source pointer, null at start, and its getter.
 */
#include "corvalib/Events/WEventObject.h"

WEventObject* gEventSourceObject = nullptr;

WEventObject* GetEventSourceObject()
{
    return gEventSourceObject;
}
