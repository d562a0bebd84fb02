#include "platform/urlmon/UrlDownload.h"

#include "platform/urlmon/IBindStatusCallback.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace
{
constexpr long kConnectTimeoutSeconds = 20;
constexpr long kLowSpeedSeconds = 60; // a transfer that delivers nothing for this long has failed
constexpr long kMaxRedirects = 8;

struct Transfer
{
    FILE* mFile = nullptr;
    IBindStatusCallback* mCallback = nullptr;
    const std::atomic<bool>* mAbort = nullptr;
    bool mCallbackCancelled = false;
    bool mWriteFailed = false;
    curl_off_t mLastReported = -1;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, transfer->mFile) != bytes)
    {
        transfer->mWriteFailed = true;
        return 0; // tells libcurl to stop
    }
    return bytes;
}

int OnTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->mAbort != nullptr && transfer->mAbort->load())
    {
        return 1;
    }
    if (transfer->mCallback != nullptr && now > 0 && now != transfer->mLastReported)
    {
        transfer->mLastReported = now;
        if (transfer->mCallback->OnProgress(static_cast<uint64_t>(now), static_cast<uint64_t>(total)) != 0)
        {
            transfer->mCallbackCancelled = true;
            return 1;
        }
    }
    return 0;
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

WUrlResult UrlDownloadToFile(std::string_view url, const std::string& path, IBindStatusCallback* callback,
                             const std::atomic<bool>* abort)
{
    InitCurlOnce();
    if (callback != nullptr && callback->OnStartBinding() != 0)
    {
        callback->OnStopBinding(false);
        return WUrlResult::Aborted;
    }

    Transfer transfer;
    transfer.mCallback = callback;
    transfer.mAbort = abort;
    // O_NOFOLLOW: a planted link must not send the bytes elsewhere.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    transfer.mFile = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (transfer.mFile == nullptr)
    {
        if (descriptor >= 0)
        {
            close(descriptor);
        }
        if (callback != nullptr)
        {
            callback->OnStopBinding(false);
        }
        return WUrlResult::FileError;
    }

    CURL* curl = curl_easy_init();
    const std::string address(url);
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    // Synced before the caller renames it over an older copy: a power loss then leaves one of
    // the two whole, never an empty file in place.
    const bool synced = code != CURLE_OK || (std::fflush(transfer.mFile) == 0 && fsync(fileno(transfer.mFile)) == 0);
    const bool closed = std::fclose(transfer.mFile) == 0 && synced;
    WUrlResult result = WUrlResult::Ok;
    if (code == CURLE_ABORTED_BY_CALLBACK)
    {
        result = WUrlResult::Aborted;
    }
    else if (transfer.mWriteFailed || (code == CURLE_OK && !closed))
    {
        result = WUrlResult::FileError;
    }
    else if (code != CURLE_OK)
    {
        result = WUrlResult::TransferError;
    }
    else if (status == 404 || status == 410)
    {
        result = WUrlResult::NotFound;
    }
    else if (status >= 400)
    {
        result = WUrlResult::HttpError;
    }

    if (result != WUrlResult::Ok)
    {
        std::remove(path.c_str());
    }
    if (callback != nullptr)
    {
        callback->OnStopBinding(result == WUrlResult::Ok);
    }
    return result;
}

bool UrlDeleteCacheEntry(std::string_view)
{
    return false;
}

const char* UrlResultText(WUrlResult result)
{
    switch (result)
    {
    case WUrlResult::Ok:
        return "done";
    case WUrlResult::Aborted:
        return "aborted";
    case WUrlResult::NotFound:
        return "not found on the server";
    case WUrlResult::HttpError:
        return "refused by the server";
    case WUrlResult::TransferError:
        return "transfer failed";
    case WUrlResult::FileError:
        return "file not written";
    }
    return "unknown";
}
