#pragma once
// What the battle finder's dialog tests share: messages written word by word, the requests a
// scripted connection recorded, and the results a dialog reported to its commander.
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Utils/WBytes.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tools/sampledata/BattleFinderLayouts.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

// The tournament dialog's layouts (the finder's and the cards') written into the working folder.
inline void WriteTournamentLayouts()
{
    for (const auto& files : {BattleFinderLayoutFiles(), CardLayoutFiles()})
        for (const auto& [path, bytes] : files)
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(WriterSaveBytes(path, bytes)) << path;
        }
}

// Little-endian 32-bit words, one after the other.
inline std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> body;
    for (const int32_t word : words)
    {
        uint8_t bytes[4];
        BytesWriteU32(bytes, static_cast<uint32_t>(word));
        body.insert(body.end(), bytes, bytes + 4);
    }
    return body;
}

// The sent bodies with this id, in order.
inline std::vector<std::vector<uint8_t>> SentWithId(const std::vector<ScriptedSent>& sent, uint32_t id)
{
    std::vector<std::vector<uint8_t>> bodies;
    for (const ScriptedSent& one : sent)
        if (one.mBody.size() >= 4 && BytesReadU32(one.mBody.data()) == id)
            bodies.push_back(one.mBody);
    return bodies;
}

// The results a dialog reported to its commander (command 902), in order.
inline std::vector<int32_t> ReportedResults(const CommandRecorder& recorder)
{
    std::vector<int32_t> values;
    for (size_t i = 0; i < recorder.mCommands.size(); ++i)
        if (recorder.mCommands[i] == WMenuScreen::kCmdReport)
            values.push_back(recorder.mParams[i]);
    return values;
}
