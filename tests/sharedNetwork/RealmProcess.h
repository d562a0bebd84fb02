#pragma once
// The vesk_test_realm program as a child process on free ports, for end-to-end tests: started at
// construction, stopped (SIGTERM) at destruction; its ports come from the line it prints first.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct RealmPorts
{
    unsigned short mLogin = 0;
    unsigned short mFinder = 0;
    unsigned short mChat = 0;
    unsigned short mTrade = 0;
    unsigned short mDomain = 0;
};

// The realm program as a child process whose standard output the test reads.
class RealmProcess
{
public:
    RealmProcess()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const std::string program = std::string(VESK_BINARY_DIR) + "/vesk_test_realm";
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--free-ports"), nullptr};
        if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        mOutput = pipeEnds[0];
    }
    ~RealmProcess()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
        if (mOutput >= 0)
            close(mOutput);
    }
    // The ports line, waiting at most five seconds for it.
    bool ReadPorts(RealmPorts& out)
    {
        std::string text;
        for (int waited = 0; waited < 50 && text.find('\n') == std::string::npos; ++waited)
        {
            pollfd ready{mOutput, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(mOutput, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
        }
        return std::sscanf(text.c_str(), "ports: login=%hu finder=%hu chat=%hu trade=%hu domain=%hu", &out.mLogin,
                           &out.mFinder, &out.mChat, &out.mTrade, &out.mDomain) == 5;
    }

private:
    pid_t mPid = -1;
    int mOutput = -1;
};

