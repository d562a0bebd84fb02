#pragma once
// Downloads over HTTP and HTTPS (URLDownloadToFile and DeleteUrlCacheEntry), over libcurl, which
// is opened at the first download. Redirects are followed; HTTPS certificates are checked; only
// http and https are spoken.

#include <atomic>
#include <string>
#include <string_view>

class IBindStatusCallback;

enum class WUrlResult
{
    Ok,
    Aborted,       // the abort flag or the callback stopped it
    NotFound,      // the server has no such file (HTTP 404 or 410)
    HttpError,     // the server answered with any other status of 400 or more, or a redirect to nowhere
    TransferError, // no connection, a broken transfer, a time-out, a bad address
    FileError,     // the target file could not be written
};

// Blocks until the whole body of `url` is in the file `path`, which is created or replaced, and
// on disk (synced) when the answer is Ok. A link at `path` is never followed: the download fails
// with FileError. When the transfer fails the file is removed, so a caller that must keep an old
// copy downloads to a temporary name first. `callback` (may be null) sees start, progress and stop.
// `abort` (may be null) is read during the whole transfer, also while it waits for the server;
// when it is set the transfer ends with Aborted, within about a second at the latest. Without a
// usable libcurl every download ends with TransferError.
// Any thread may call this; each call uses its own connection.
WUrlResult UrlDownloadToFile(std::string_view url, const std::string& path, IBindStatusCallback* callback,
                             const std::atomic<bool>* abort = nullptr);

// Removes the address's entry from the download cache so the next download fetches it anew.
// These downloads keep no cache and ask proxies for a fresh copy, so there is never an entry:
// the answer is always false ("no such entry"), as the original call gives for an uncached address.
bool UrlDeleteCacheEntry(std::string_view url);

// A readable name of a result, for log lines.
const char* UrlResultText(WUrlResult result);
