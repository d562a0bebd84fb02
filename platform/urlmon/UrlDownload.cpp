#include "platform/urlmon/UrlDownload.h"

#include "platform/urlmon/IBindStatusCallback.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

// libcurl, and the thirty-odd libraries it brings with it, is opened at the first download rather
// than at program start: the game downloads only its alert, on its own thread, while every library
// linked into it would be loaded before its first frame.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct CurlCalls
{
    decltype(&curl_global_init) mGlobalInit = nullptr;
    decltype(&curl_easy_init) mEasyInit = nullptr;
    decltype(&curl_easy_setopt) mEasySetopt = nullptr;
    decltype(&curl_easy_perform) mEasyPerform = nullptr;
    decltype(&curl_easy_getinfo) mEasyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) mEasyCleanup = nullptr;
    decltype(&curl_slist_append) mSlistAppend = nullptr;
    decltype(&curl_slist_free_all) mSlistFreeAll = nullptr;

    // The option setter through one type per kind of value (the header's own checks cannot see
    // a call through a pointer): the variadic call then always receives what the option reads.
    void SetOption(CURL* handle, CURLoption option, long value) const { mEasySetopt(handle, option, value); }
    void SetOption(CURL* handle, CURLoption option, const char* value) const { mEasySetopt(handle, option, value); }
    void SetOption(CURL* handle, CURLoption option, curl_slist* value) const { mEasySetopt(handle, option, value); }
    void SetOption(CURL* handle, CURLoption option, void* value) const { mEasySetopt(handle, option, value); }
    void SetOption(CURL* handle, CURLoption option, curl_write_callback value) const
    {
        mEasySetopt(handle, option, value);
    }
    void SetOption(CURL* handle, CURLoption option, curl_xferinfo_callback value) const
    {
        mEasySetopt(handle, option, value);
    }
};

template <typename Function>
bool Bind(void* library, const char* name, Function& outFunction)
{
    outFunction = reinterpret_cast<Function>(dlsym(library, name));
    if (outFunction == nullptr)
    {
        std::fprintf(stderr, "Downloads: %s has no %s\n", kCurlLibrary, name);
    }
    return outFunction != nullptr;
}

// The library's calls, opened and initialised once for the whole program; null (with a line on
// standard error) when it cannot be used, and then every download fails as a transfer error.
const CurlCalls* Curl()
{
    static const CurlCalls* const calls = []() -> const CurlCalls* {
        void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            const char* why = dlerror();
            std::fprintf(stderr, "Downloads: %s cannot be opened: %s\n", kCurlLibrary, why ? why : "no reason given");
            return nullptr;
        }
        static CurlCalls loaded;
        const bool bound = Bind(library, "curl_global_init", loaded.mGlobalInit) &&
                           Bind(library, "curl_easy_init", loaded.mEasyInit) &&
                           Bind(library, "curl_easy_setopt", loaded.mEasySetopt) &&
                           Bind(library, "curl_easy_perform", loaded.mEasyPerform) &&
                           Bind(library, "curl_easy_getinfo", loaded.mEasyGetinfo) &&
                           Bind(library, "curl_easy_cleanup", loaded.mEasyCleanup) &&
                           Bind(library, "curl_slist_append", loaded.mSlistAppend) &&
                           Bind(library, "curl_slist_free_all", loaded.mSlistFreeAll);
        if (!bound)
        {
            return nullptr;
        }
        if (loaded.mGlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            std::fprintf(stderr, "Downloads: %s did not initialise\n", kCurlLibrary);
            return nullptr;
        }
        return &loaded;
    }();
    return calls;
}
} // namespace

WUrlResult UrlDownloadToFile(std::string_view url, const std::string& path, IBindStatusCallback* callback,
                             const std::atomic<bool>* abort)
{
    const CurlCalls* const curl = Curl();
    if (callback != nullptr && callback->OnStartBinding() != 0)
    {
        callback->OnStopBinding(false);
        return WUrlResult::Aborted;
    }
    if (curl == nullptr)
    {
        if (callback != nullptr)
        {
            callback->OnStopBinding(false);
        }
        return WUrlResult::TransferError;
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

    CURL* handle = curl->mEasyInit();
    const std::string address(url);
    curl_slist* headers = curl->mSlistAppend(nullptr, "Cache-Control: no-cache");
    curl->SetOption(handle, CURLOPT_URL, address.c_str());
    curl->SetOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->SetOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->SetOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl->SetOption(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl->SetOption(handle, CURLOPT_HTTPHEADER, headers);
    curl->SetOption(handle, CURLOPT_NOSIGNAL, 1L);
    curl->SetOption(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl->SetOption(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->SetOption(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl->SetOption(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl->SetOption(handle, CURLOPT_WRITEDATA, &transfer);
    curl->SetOption(handle, CURLOPT_NOPROGRESS, 0L);
    curl->SetOption(handle, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl->SetOption(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl->mEasyPerform(handle);
    long status = 0;
    curl->mEasyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl->mEasyCleanup(handle);
    curl->mSlistFreeAll(headers);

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
    else if (status >= 300)
    {
        // A redirect still unfollowed at the end names no place to go: its body is not the file.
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
