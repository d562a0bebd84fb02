// The login queue dialog's messages: the input is a run of messages, each a length byte, a
// source byte and that many body bytes (cut at the input's end), handed to a queue dialog built
// from its layout. Each body is an exact-size heap copy, so the sanitizer sees any read past its
// end. Every fourth message is forced to start with 5050 so the fuzzer reaches the parsing.

#include "source/frontend/CLoginQueueDialog.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/LayoutWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    LayoutWriter layout;
    layout.SetRect(0, 160, 170, 320, 130);
    layout.AddPane(LayoutWriter::TextBox(static_cast<int32_t>(CLoginQueueDialog::kQueuePosTextId), 12, 48, 296,
                                         20, ""));
    layout.AddPane(LayoutWriter::TextButton(WFourCC("cnbt"), 105, 88, 110, 26, 901, "Cancel"));
    std::filesystem::create_directories("gui/HUD");
    if (!layout.Save(CLoginQueueDialog::kLayout))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    auto dialog = std::make_unique<CLoginQueueDialog>(nullptr);
    WMenuScreen::LoadScreen(CLoginQueueDialog::kLayout, nullptr, dialog.get(), false);
    if (dialog->GetQueuePosText() == nullptr)
        __builtin_trap(); // the layout written above has it
    size_t at = 0;
    for (int message = 0; at + 2 <= size; ++message)
    {
        const size_t length = std::min<size_t>(data[at], size - at - 2);
        const int32_t source = data[at + 1] & 0x80 ? kNetSourceLogin : data[at + 1];
        std::vector<uint8_t> body(data + at + 2, data + at + 2 + length);
        if (message % 4 == 0 && body.size() >= 4)
        {
            const int32_t id = CLoginQueueDialog::kMsgQueuePosition;
            std::memcpy(body.data(), &id, 4);
        }
        // An empty message is a null packet, as a caller without a body would pass.
        dialog->OnNetMessage(body.empty() ? nullptr : body.data(), static_cast<int32_t>(body.size()), source);
        at += 2 + length;
    }
    return 0;
}
