#pragma once
// A test listener that fails a test which ends with a process-wide state changed that the next
// test of the same program would see: the frame loop's end, an open window, a current GL
// context, the event map's camera and world, keys held or input blocked, the pointer's
// following, the file layer's missing-file report, sub-path and load callback, the per-user
// folder, registered archives, the 2D scaling, the detail settings, the sound group volumes and
// the like. It names what was left behind, so a test that forgets to put something back fails
// itself, in whatever order the tests run, rather than a later test failing for it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class LeftBehindCheck final : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& info) override;
    void OnTestEnd(const testing::TestInfo& info) override;

private:
    using Snapshot = std::vector<std::pair<const char*, std::string>>;
    static Snapshot Take();
    Snapshot mAtStart;
};
