# Replaces the casts the binding generator writes around every script number with the engine's
# own conversion (ScriptNumberTo<T>), so that NaN and huge numbers never meet an undefined cast.
# Usage: cmake -DIN=generated.cpp -DOUT=final.cpp -P ToluaPostProcess.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "\\(\\(([A-Za-z_][A-Za-z0-9_ ]*[A-Za-z0-9_])\\)  tolua_tonumber\\(" "(ScriptNumberTo<\\1>)(tolua_tonumber(" text "${text}")
string(REPLACE "tolua_index = (int)tolua_tonumber(tolua_S,2,0);" "tolua_index = ScriptNumberTo<int>(tolua_tonumber(tolua_S,2,0));" text "${text}")
# Functions bound as methods keep the method's name in the errors scripts see.
string(REGEX REPLACE "in function 'ScriptBuilding([A-Za-z]+)'" "in function '\\1'" text "${text}")
string(FIND "${text}" ")  tolua_tonumber(" leftover)
if(NOT leftover EQUAL -1)
    message(FATAL_ERROR "ToluaPostProcess: a number cast was left in ${IN}")
endif()
file(WRITE "${OUT}" "${text}")
