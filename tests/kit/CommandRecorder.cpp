/*
 * Appends each command to a list and, if asked, its parameter to a second list with matching
 * indices.
 */
#include "tests/kit/CommandRecorder.h"

CommandRecorder::CommandRecorder(bool readsInt32Params)
    : mReadsInt32Params(readsInt32Params)
{
}

int CommandRecorder::HandleCommand(int command, void* ioParam)
{
    mCommands.push_back(command);
    if (mReadsInt32Params)
        mParams.push_back(ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : kNoParam);
    return 1;
}
