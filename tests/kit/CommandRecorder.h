#pragma once
// Stands above the commanders under test (a screen, the application): records every command
// that climbs the chain to it, in order, and answers each as handled (1).

#include "corvalib/Events/WCommander.h"

#include <cstdint>
#include <vector>

class CommandRecorder : public WCommander
{
public:
    // Recorded in mParams for a command sent without a parameter.
    static constexpr int32_t kNoParam = -12345;

    // readsInt32Params: also record each command's parameter in mParams. Only for chains whose
    // commands all carry an int32_t or nothing (controls, menu screens): a table, for one, sends
    // rectangles and cells.
    explicit CommandRecorder(bool readsInt32Params = false);

    int HandleCommand(int command, void* ioParam) override;

    std::vector<int> mCommands;   // in arrival order
    std::vector<int32_t> mParams; // one per command when reading them, kNoParam where none came

private:
    bool mReadsInt32Params;
};
