/*
 * Serves files or generated bytes to tests over loopback HTTP and misbehaves on request. An accept
 * thread hands each connection to a thread of its own, which reads one request, looks up what the
 * test has arranged for that path, answers and closes. The arrangements, the request log and the
 * list of connection threads are shared under mMutex, so tests may change or read them while the
 * server runs. Waiting loops poll in short slices and check mStop, which the destructor sets
 * before it joins the threads.
 */
#include "tests/kit/HttpFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace
{
// The longest single poll, and so about how long an idle loop takes to notice mStop.
constexpr int kPollMs = 20;
// Covers the arrival of the whole request head, not each read, so a client that sends a byte now
// and then is still cut off.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr size_t kMaxRequestBytes = 16384;

// Turns %XX escapes into bytes: "/a%20b" becomes "/a b". A '%' with fewer than two characters
// after it is copied as it stands, and '+' is not turned into a space.
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

const char* ContentType(const std::string& path)
{
    return path.ends_with(".html") ? "text/html; charset=utf-8" : "application/octet-stream";
}

// Looks for a whole path segment equal to "..": "/a/../b" matches, while "/a..b" and "/..." do
// not. Serve calls it on the decoded target, so dots written as %2E are seen too.
bool HasDotDot(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        // Without another slash, find gives npos and min makes the segment end at the end of the
        // text; start then moves past size() and the loop stops.
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}
} // namespace

HttpFileServer::HttpFileServer(std::filesystem::path root) : mRoot(std::move(root))
{
    mListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(mListenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    if (bind(mListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(mListenSocket, 64) != 0)
    {
        throw std::runtime_error("HttpFileServer: cannot listen on 127.0.0.1");
    }
    // The bind asked for port 0, so the number chosen by the system has to be read back before
    // BaseUrl can give it out.
    socklen_t length = sizeof(address);
    getsockname(mListenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    // Started last, since AcceptLoop uses the listening socket at once. Clients may connect as
    // soon as the constructor returns, because the socket is already listening.
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

HttpFileServer::~HttpFileServer()
{
    // The order matters: once the accept thread has been joined, no new connection threads can
    // appear, and the listening socket can be closed without a poll still using it.
    mStop = true;
    mAcceptThread.join();
    close(mListenSocket);
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(mMutex);
        // The threads are moved out and joined without the lock. Serve takes mMutex too, so
        // joining while holding it could deadlock.
        connections.swap(mConnections);
    }
    for (std::thread& connection : connections)
    {
        connection.join();
    }
}

std::string HttpFileServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(mPort);
}

void HttpFileServer::FailTimes(const std::string& path, int count, int status)
{
    const std::lock_guard lock(mMutex);
    // A second call for the same path replaces the remaining count instead of adding to it. Paths
    // are matched against the decoded target without its query.
    mFailures[path] = Failure{count, status};
}

void HttpFileServer::DropAfter(const std::string& path, uint64_t bytes, int count)
{
    const std::lock_guard lock(mMutex);
    mDrops[path] = Drop{count, bytes};
}

void HttpFileServer::ServeTruncated(const std::string& path, uint64_t bytes)
{
    const std::lock_guard lock(mMutex);
    mTruncations[path] = bytes;
}

void HttpFileServer::Redirect(const std::string& from, const std::string& to)
{
    const std::lock_guard lock(mMutex);
    mRedirects[from] = to;
}

void HttpFileServer::Throttle(const std::string& path, size_t bytes, std::chrono::milliseconds pause)
{
    const std::lock_guard lock(mMutex);
    // At least one byte per piece: with zero, the send loop in Serve would never advance its
    // offset.
    mThrottles[path] = Throttling{std::max<size_t>(bytes, 1), pause};
}

void HttpFileServer::ServeGenerated(const std::string& path, uint64_t size)
{
    const std::lock_guard lock(mMutex);
    mGenerated[path] = size;
}

// A fixed function of the offset, so a test can check any part of a large body without keeping a
// copy. Offset 0 gives 0; offset 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
uint8_t HttpFileServer::GeneratedByte(uint64_t offset)
{
    return static_cast<uint8_t>((offset * 2654435761U) >> 13);
}

std::vector<std::string> HttpFileServer::Requests() const
{
    const std::lock_guard lock(mMutex);
    return mRequests;
}

size_t HttpFileServer::RequestCount(const std::string& path) const
{
    const std::lock_guard lock(mMutex);
    // Counts exact matches, including requests that were answered with a failure, a redirect or a
    // 404.
    return static_cast<size_t>(std::count(mRequests.begin(), mRequests.end(), path));
}

void HttpFileServer::AcceptLoop()
{
    while (!mStop.load())
    {
        pollfd listening{mListenSocket, POLLIN, 0};
        if (poll(&listening, 1, kPollMs) <= 0)
        {
            continue;
        }
        const int connection = accept4(mListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
        {
            continue;
        }
        const std::lock_guard lock(mMutex);
        // The thread owns the connection's descriptor: Serve may return from many places, and the
        // close after it covers them all.
        mConnections.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
}

// Sends the whole block, however many calls to send that takes. False means that the peer has gone
// or the server is stopping, and the caller should give up on the connection.
bool HttpFileServer::SendAll(int socket, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        if (mStop.load())
        {
            return false;
        }
        pollfd writable{socket, POLLOUT, 0};
        if (poll(&writable, 1, kPollMs) <= 0)
        {
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
        // SIGPIPE could end the test process.
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void HttpFileServer::Serve(int socket)
{
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kRequestTimeout;
    // Reads up to the blank line that ends the request head. A request body is not waited for or
    // used.
    while (request.find("\r\n\r\n") == std::string::npos)
    {
        if (mStop.load() || std::chrono::steady_clock::now() > deadline || request.size() > kMaxRequestBytes)
        {
            return;
        }
        pollfd readable{socket, POLLIN, 0};
        if (poll(&readable, 1, kPollMs) <= 0)
        {
            continue;
        }
        char buffer[4096];
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
        {
            return;
        }
        request.append(buffer, static_cast<size_t>(got));
    }

    const size_t methodEnd = request.find(' ');
    const size_t targetEnd = request.find(' ', methodEnd + 1);
    if (methodEnd == std::string::npos || targetEnd == std::string::npos)
    {
        return;
    }
    const std::string method = request.substr(0, methodEnd);
    std::string target = request.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    // The query is cut off before decoding, so an escaped question mark (%3F) stays part of the
    // path. "/a%20b.txt?x=1" becomes "/a b.txt".
    target = Decode(target.substr(0, target.find('?')));

    std::optional<Failure> failure;
    std::optional<std::string> redirect;
    std::optional<Throttling> throttle;
    std::optional<uint64_t> generated;
    std::optional<uint64_t> dropAfter;
    std::optional<uint64_t> truncateAt;
    {
        // Everything arranged for the path is copied out in one locked step, so the slow sending
        // below runs without the lock. A request that meets both a failure and a drop uses up one
        // of each, though only the failure is answered.
        const std::lock_guard lock(mMutex);
        mRequests.push_back(target);
        if (auto found = mFailures.find(target); found != mFailures.end() && found->second.mCount > 0)
        {
            --found->second.mCount;
            failure = found->second;
        }
        if (auto found = mDrops.find(target); found != mDrops.end() && found->second.mCount > 0)
        {
            --found->second.mCount;
            dropAfter = found->second.mBytes;
        }
        if (auto found = mTruncations.find(target); found != mTruncations.end())
        {
            truncateAt = found->second;
        }
        if (auto found = mRedirects.find(target); found != mRedirects.end())
        {
            redirect = found->second;
        }
        if (auto found = mThrottles.find(target); found != mThrottles.end())
        {
            throttle = found->second;
        }
        if (auto found = mGenerated.find(target); found != mGenerated.end())
        {
            generated = found->second;
        }
    }

    const auto sendHead = [&](int status, const char* reason, uint64_t length, const std::string& extra) {
        char head[512];
        const int size = std::snprintf(head, sizeof(head),
                                       "HTTP/1.1 %d %s\r\nContent-Length: %llu\r\nContent-Type: %s\r\n%s"
                                       "Cache-Control: no-store\r\nConnection: close\r\n\r\n",
                                       status, reason, static_cast<unsigned long long>(length),
                                       ContentType(target), extra.c_str());
        return SendAll(socket, head, static_cast<size_t>(size));
    };
    const auto sendError = [&](int status, const char* reason) {
        const std::string body = std::to_string(status) + " " + reason + "\n";
        // A HEAD request gets the same head, with the length of the body it would have had, but no
        // body.
        if (sendHead(status, reason, body.size(), "") && method != "HEAD")
        {
            SendAll(socket, body.data(), body.size());
        }
    };

    // Failures come before redirects: a path with both answers its failures first and redirects
    // once their count is used up.
    if (failure)
    {
        sendError(failure->mStatus, "Failure For Tests");
        return;
    }
    if (redirect)
    {
        sendHead(302, "Found", 0, "Location: " + *redirect + "\r\n");
        return;
    }

    // Leading slashes are removed because joining a folder with an absolute path would discard
    // mRoot. A target of slashes alone becomes the root folder, which is not a regular file and
    // answers 404.
    const std::filesystem::path path = mRoot / target.substr(target.find_first_not_of('/') == std::string::npos
                                                                  ? target.size()
                                                                  : target.find_first_not_of('/'));
    std::error_code error;
    if (!generated && (HasDotDot(target) || !std::filesystem::is_regular_file(path, error)))
    {
        sendError(404, "Not Found");
        return;
    }
    uint64_t length = generated ? *generated : std::filesystem::file_size(path, error);
    if (truncateAt)
    {
        // Truncation lowers the announced length, while a drop lowers only what is sent. A
        // 1000-byte file truncated to 600 and dropped after 200 announces 600 and sends 200, so
        // the client can tell that the body is incomplete.
        length = std::min(length, *truncateAt);
    }
    if (!sendHead(200, "OK", length, "") || method == "HEAD")
    {
        return;
    }
    // The connection closes (on return) after this many body bytes.
    const uint64_t sendLimit = dropAfter ? std::min(length, *dropAfter) : length;

    std::ifstream file;
    if (!generated)
    {
        file.open(path, std::ios::binary);
    }
    const size_t piece = throttle ? throttle->mBytes : 65536;
    std::vector<char> buffer(piece);
    uint64_t offset = 0;
    while (offset < sendLimit)
    {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(piece, sendLimit - offset));
        if (generated)
        {
            for (size_t i = 0; i < count; ++i)
            {
                buffer[i] = static_cast<char>(GeneratedByte(offset + i));
            }
        }
        else
        {
            file.read(buffer.data(), static_cast<std::streamsize>(count));
        }
        if (!SendAll(socket, buffer.data(), count))
        {
            return;
        }
        offset += count;
        if (throttle)
        {
            // Sleeps in 5 ms steps so that a long pause does not hold up the destructor. The pause
            // is rounded up to whole steps: 12 ms takes three.
            for (auto waited = std::chrono::milliseconds(0); waited < throttle->mPause && !mStop.load();
                 waited += std::chrono::milliseconds(5))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}
