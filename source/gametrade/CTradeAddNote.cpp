/*
 * Edits a trade note in a modal dialog that works on the caller's buffer through gTradeNoteBuffer.
 * ShowTradeNoteDialog publishes the buffer, runs the dialog and withdraws the pointer afterwards.
 * In between, OnScreenLoaded fills the edit field from the buffer, and HandleCommand copies the
 * field back on accept before the base class handles the command.
 */
#include "source/gametrade/CTradeAddNote.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "source/game/CVeskApp.h"

#include <algorithm>

char16_t* gTradeNoteBuffer = nullptr;

void CTradeAddNote::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    m_NoteEditText = dynamic_cast<WEditText*>(FindChildByID('etex'));
    if (m_NoteEditText == nullptr)
    {
        WASSERT_TEXT(false, "m_NoteEditText");
        return;
    }
    m_NoteEditText->SetText(gTradeNoteBuffer != nullptr ? gTradeNoteBuffer : u"", true);
    // The field holds one character less than its length.
    m_NoteEditText->SetMaxLength(kMaxNoteChars + 1);
    m_NoteEditText->SetEnabled(mEditable);
    m_NoteEditText->SetNewline(true);
    m_NoteEditText->GetTextBox().SetAutoWrap(true);
}

int CTradeAddNote::HandleCommand(int command, void* ioParam)
{
    if (command != kCmdAccept && command != kCmdCancel)
        return 1;
    if (command == kCmdAccept && gTradeNoteBuffer != nullptr && m_NoteEditText != nullptr)
    {
        const WTextBox& text = m_NoteEditText->GetTextBox();
        // At most 255 characters are copied, which leaves the last of the 256 places for the
        // terminator.
        const int32_t length = std::clamp<int32_t>(text.GetTextLength(), 0, kTradeNoteBufferChars - 1);
        const void* chars = text.GetTextBuffer();
        // Narrow text is widened through uint8_t so that a byte such as 0xE9 becomes 0x00E9; a
        // signed char would extend it to 0xFFE9.
        for (int32_t i = 0; i < length; ++i)
            gTradeNoteBuffer[i] = text.IsUnicode() ? static_cast<const char16_t*>(chars)[i]
                                                   : static_cast<char16_t>(static_cast<const uint8_t*>(chars)[i]);
        gTradeNoteBuffer[length] = 0;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int32_t ShowTradeNoteDialog(char16_t* buffer, bool editable)
{
    auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr || buffer == nullptr)
    {
        WASSERT_TEXT(false, "screenManager");
        return 0;
    }
    auto* dialog = new CTradeAddNote(nullptr);
    // The flag and the buffer are both set before ShowModal, because OnScreenLoaded reads them.
    dialog->mEditable = editable;
    gTradeNoteBuffer = buffer;
    const int32_t result = manager->ShowModal(CTradeAddNote::kLayout, dialog, kNoScreenID);
    gTradeNoteBuffer = nullptr;
    return result;
}
