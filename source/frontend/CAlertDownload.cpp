#include "source/frontend/CAlertDownload.h"

#include "corvalib/Debug/WLog.h"
#include "platform/urlmon/IBindStatusCallback.h"
#include "platform/urlmon/UrlDownload.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

class CAlertDownload::Ticket final : public IBindStatusCallback
{
public:
    explicit Ticket(std::string path) : mPath(std::move(path)) {}

    int32_t OnStartBinding() override { return 0; }
    int32_t OnProgress(uint64_t /*progress*/, uint64_t /*progressMax*/) override { return 0; }
    int32_t OnStopBinding(bool /*succeeded*/) override
    {
        mDone.store(true);
        return 0;
    }

    const std::string mPath;
    std::atomic<bool> mDone{false};     // set by the download thread, taken by the owner's poll
    std::atomic<bool> mAbort{false};    // read by the transfer
    std::atomic<bool> mFinished{false}; // the thread has nothing left to do
    bool mReleased = false;             // main thread: the owner let go
};

namespace
{
struct DownloadSlot
{
    std::thread mThread;
    std::shared_ptr<CAlertDownload::Ticket> mTicket;

    ~DownloadSlot()
    {
        // Last resort at the program's end: a joinable thread must not be destroyed.
        if (mThread.joinable())
        {
            mTicket->mAbort.store(true);
            mThread.join();
        }
    }
};

DownloadSlot& Slot()
{
    static DownloadSlot slot;
    return slot;
}

void RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Waits for the slot's thread, stopping it first when asked.
void JoinThread(bool stop)
{
    DownloadSlot& slot = Slot();
    if (!slot.mThread.joinable())
        return;
    if (stop)
        slot.mTicket->mAbort.store(true);
    slot.mThread.join();
}

// Once its download has ended and its owner has let go, the file goes with the ticket.
void ForgetReleasedTicket()
{
    DownloadSlot& slot = Slot();
    if (slot.mTicket == nullptr || !slot.mTicket->mReleased || slot.mThread.joinable())
        return;
    RemoveFile(slot.mTicket->mPath);
    slot.mTicket.reset();
}

void RunDownload(std::shared_ptr<CAlertDownload::Ticket> ticket, std::string url)
{
    UrlDeleteCacheEntry(url);
    const WUrlResult result = UrlDownloadToFile(url, ticket->mPath, ticket.get(), &ticket->mAbort);
    if (result != WUrlResult::Ok)
        LogMessage("Alert download: %s\n", UrlResultText(result));
    ticket->mFinished.store(true);
}

void PutCodePoint(std::u16string& out, uint32_t code)
{
    if (code >= 0x10000)
    {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
    else
        out.push_back(static_cast<char16_t>(code));
}
} // namespace

std::shared_ptr<CAlertDownload::Ticket> CAlertDownload::Start(const std::string& url, const std::string& path)
{
    JoinThread(true);
    ForgetReleasedTicket();
    // An owner still holding the download before no longer owns the file: this one writes it.
    Slot().mTicket.reset();
    auto ticket = std::make_shared<Ticket>(path);
    DownloadSlot& slot = Slot();
    try
    {
        slot.mThread = std::thread(RunDownload, ticket, url);
    }
    catch (const std::system_error&)
    {
        LogMessage("Alert download skipped: no thread\n");
        return nullptr;
    }
    slot.mTicket = ticket;
    return ticket;
}

bool CAlertDownload::TakeDone(Ticket& ticket)
{
    return ticket.mDone.exchange(false);
}

void CAlertDownload::Release(const std::shared_ptr<Ticket>& ticket)
{
    if (ticket == nullptr)
        return;
    ticket->mReleased = true;
    ticket->mAbort.store(true);
    // A download replaced by a newer one no longer owns the file.
    DownloadSlot& slot = Slot();
    if (slot.mTicket != ticket || !ticket->mFinished.load())
        return; // the next Start or Join finishes it
    JoinThread(false);
    ForgetReleasedTicket();
}

void CAlertDownload::Join()
{
    JoinThread(true);
    ForgetReleasedTicket();
}

bool CAlertDownload::IsRunning()
{
    return Slot().mThread.joinable();
}

std::u16string ReadAlertText(const std::string& path, size_t maxBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::vector<uint8_t> bytes(maxBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maxBytes));
    const size_t count = static_cast<size_t>(file.gcount());
    const bool cut = count == maxBytes && file.peek() != std::char_traits<char>::eof();

    constexpr char16_t kReplacement = u'\uFFFD';
    std::u16string text;
    size_t at = 0;
    while (at < count)
    {
        const uint8_t lead = bytes[at];
        if (lead == '\r')
        {
            // Line ends as a text-mode read gives them: CRLF and a lone CR become LF.
            text.push_back(u'\n');
            at += at + 1 < count && bytes[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (lead < 0x80)
        {
            const bool control = (lead < 0x20 && lead != '\n' && lead != '\r' && lead != '\t') || lead == 0x7F;
            text.push_back(control ? kReplacement : static_cast<char16_t>(lead));
            ++at;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t lowest = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1Fu, lowest = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0Fu, lowest = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07u, lowest = 0x10000;
        if (length == 0)
        {
            text.push_back(kReplacement);
            ++at;
            continue;
        }
        if (at + length > count && cut)
            break; // a character cut by the byte limit is left out, not shown as a bad one
        bool valid = at + length <= count;
        for (size_t i = 1; valid && i < length; ++i)
        {
            valid = (bytes[at + i] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[at + i] & 0x3Fu);
        }
        if (!valid || code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            text.push_back(kReplacement);
            ++at;
            continue;
        }
        PutCodePoint(text, code);
        at += length;
    }
    return text;
}
