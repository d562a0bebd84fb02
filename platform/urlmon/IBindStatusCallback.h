#pragma once
// The progress sink of a download (the URL moniker's bind-status callback), reduced to the calls
// a download makes: start, progress, stop. All three run on the downloading thread.

#include <cstdint>
#include <string_view>

class IBindStatusCallback
{
public:
    virtual ~IBindStatusCallback() = default;

    // Before the first byte is asked for. A result other than 0 cancels the download.
    virtual int32_t OnStartBinding() = 0;
    // Bytes received so far and the expected total (0 while the server has not said); called
    // whenever data arrives. A result other than 0 cancels the download.
    virtual int32_t OnProgress(uint64_t progress, uint64_t progressMax) = 0;
    // Once at the end, successful or not; `succeeded` says which.
    virtual int32_t OnStopBinding(bool succeeded) = 0;
};
