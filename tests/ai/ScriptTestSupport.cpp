/*
 * Writes script files for tests and runs a state's global functions through ScriptCall, asking for
 * one result; a failed call yields an empty string or -12345.0.
 */
#include "tests/ai/ScriptTestSupport.h"

#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

void WriteScript(const std::string& name, std::string_view source)
{
    ASSERT_TRUE(WriteWholeFile(name, source)) << name;
}

std::string ScriptAnswer(lua_State* state, const char* function)
{
    ScriptCall call(state, function);
    return call.Run(1) ? call.ResultText(0) : "";
}

double ScriptNumberAnswer(lua_State* state, const char* function)
{
    ScriptCall call(state, function);
    return call.Run(1) ? call.ResultNumber(0) : -12345.0;
}
