#pragma once
// The login screen's alert download: the program's one background thread, one download at a time.
// Starting a download stops and joins the one before, so two downloads never share the alert
// file and an ending download can no longer delete a newer one's file. The file belongs to the
// owner (the login screen) that started the download: when the owner lets go it is deleted as
// soon as the download has ended, by whichever of Release, the next Start or Join sees that.
// Join stops and waits for a running download; the front end calls it when it stops, so no
// download outlives the front end or the program. Main thread only.
//
// ReadAlertText reads what the alert box shows: at most kMaxBytes of the file, as UTF-8 with
// every bad sequence (and every control character but line ends and tabs) replaced by U+FFFD;
// line ends become LF.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CAlertDownload final
{
public:
    // Bytes of the alert file that are ever read: more than the alert box can show.
    static constexpr size_t kMaxBytes = 4096;

    // The owner's handle on its download.
    class Ticket;

    // Stops and joins the download before (deleting its file when its owner has let go), then
    // downloads `url` into `path` on a thread of its own. Null (logged) when no thread starts.
    static std::shared_ptr<Ticket> Start(const std::string& url, const std::string& path);
    // True once, after the owner's download ended (with or without a file).
    static bool TakeDone(Ticket& ticket);
    // The owner lets go: the transfer is stopped and the file deleted once it has ended.
    static void Release(const std::shared_ptr<Ticket>& ticket);
    // Stops and waits for a running download; deletes its file when the owner has let go.
    static void Join();
    // True while a download thread has not been joined (tests).
    static bool IsRunning();
};

std::u16string ReadAlertText(const std::string& path, size_t maxBytes = CAlertDownload::kMaxBytes);
