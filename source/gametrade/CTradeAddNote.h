#pragma once
// The note dialog of a trade being posted: one edit field of at most 60 characters over the
// caller's note buffer. Accepting (900) copies the text back; cancelling (901) leaves the buffer
// as it was. One dialog at a time. Main thread only.
#include "corvalib/Interface/WMenuScreen.h"

#include <cstddef>

class WEditText;

// The caller's note buffer, in wide characters with the terminator.
constexpr size_t kTradeNoteBufferChars = 256;

class CTradeAddNote : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_addnote.slb";
    static constexpr int32_t kMaxNoteChars = 60;

    explicit CTradeAddNote(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

    void OnScreenLoaded(ScreenData* data) override;
    // 900 copies the field into the buffer, then 900 and 901 end the run; the rest is ignored.
    int HandleCommand(int command, void* ioParam) override;

    bool mEditable = false;

private:
    WEditText* m_NoteEditText = nullptr;
};

// The buffer of the dialog that runs.
extern char16_t* gTradeNoteBuffer;

// Runs the dialog modally over `buffer` (kTradeNoteBufferChars wide characters): 900 when the
// note was accepted (the buffer holds it), 901 when cancelled, 0 without a screen manager.
int32_t ShowTradeNoteDialog(char16_t* buffer, bool editable);
