#pragma once
// A loopback HTTP/1.1 file server for tests: serves the files below a folder on 127.0.0.1 at a
// free port, one thread per connection, each answer with Content-Length and "Connection: close".
// Missing files answer 404. Tests can make a path fail a number of times before it is served,
// drop the connection in the middle of a path's body, serve a path cut short, redirect a path,
// slow a path down, and serve a large generated body without a file. Every request's path is
// logged in arrival order.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpFileServer
{
public:
    explicit HttpFileServer(std::filesystem::path root);
    ~HttpFileServer(); // stops and joins every connection
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    uint16_t Port() const { return mPort; }
    // "http://127.0.0.1:PORT" (no trailing slash).
    std::string BaseUrl() const;

    // The next `count` requests for `path` ("/a/b.txt") answer `status` with a short body.
    void FailTimes(const std::string& path, int count, int status = 503);
    // The next `count` requests for `path` announce the whole length, send the first `bytes` of
    // the body and close the connection (a server or network that goes away mid-file).
    void DropAfter(const std::string& path, uint64_t bytes, int count);
    // `path` serves only its first `bytes` bytes, announced as the whole length (a file cut short
    // on the server, such as a list published half-written): the transfer itself succeeds.
    void ServeTruncated(const std::string& path, uint64_t bytes);
    // Requests for `from` answer 302 with `to` (a path or a full address) as the location.
    void Redirect(const std::string& from, const std::string& to);
    // The body of `path` goes out in pieces of `bytes` with `pause` after each.
    void Throttle(const std::string& path, size_t bytes, std::chrono::milliseconds pause);
    // `path` serves `size` bytes of GeneratedByte without any file.
    void ServeGenerated(const std::string& path, uint64_t size);
    static uint8_t GeneratedByte(uint64_t offset);

    // Paths of all requests so far (decoded, without the query).
    std::vector<std::string> Requests() const;
    size_t RequestCount(const std::string& path) const;

private:
    struct Throttling
    {
        size_t mBytes;
        std::chrono::milliseconds mPause;
    };
    struct Failure
    {
        int mCount;
        int mStatus;
    };
    struct Drop
    {
        int mCount;
        uint64_t mBytes;
    };

    void AcceptLoop();
    void Serve(int socket);
    bool SendAll(int socket, const void* data, size_t size);

    std::filesystem::path mRoot;
    int mListenSocket = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mAcceptThread;

    mutable std::mutex mMutex; // guards everything below
    std::vector<std::thread> mConnections;
    std::vector<std::string> mRequests;
    std::map<std::string, Failure> mFailures;
    std::map<std::string, Drop> mDrops;
    std::map<std::string, uint64_t> mTruncations;
    std::map<std::string, std::string> mRedirects;
    std::map<std::string, Throttling> mThrottles;
    std::map<std::string, uint64_t> mGenerated;
};
