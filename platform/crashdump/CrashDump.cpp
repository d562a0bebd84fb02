/*
 * Turns a fatal signal into a plain text dump and then lets the process die of that same signal.
 * InstallCrashFilter prepares beforehand what the handler relies on: the loaded unwinder, a
 * separate stack and the signal actions. OnFatalSignal then sends the signal's details and the
 * registers through a DumpWriter, whose fixed buffer must be flushed before the backtrace goes
 * straight to the same descriptor.
 */
#include "platform/crashdump/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace crashdump
{
namespace
{
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Deeper frames are cut off. The array lies on the handler's own 64 KB stack, where 64 pointers of
// 8 bytes take 512 bytes.
constexpr int kMaxFrames = 64;

bool sInstalled = false;
// The handler's own stack: a crash by stack overflow has none left to run on.
alignas(16) char sHandlerStack[64 * 1024];

// Text built in a fixed buffer and written with write(2): nothing here allocates or locks.
class DumpWriter
{
public:
    explicit DumpWriter(int fd) : mFd(fd) {}
    ~DumpWriter() { Flush(); }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    void Text(const char* text)
    {
        for (; *text; ++text)
            Char(*text);
    }
    // Prints 16 digits with leading zeros, from the top four bits (shift 60) down: 0x1f gives
    // 0x000000000000001f.
    void Hex(uint64_t value)
    {
        Text("0x");
        for (int shift = 60; shift >= 0; shift -= 4)
            Char("0123456789abcdef"[(value >> shift) & 0xF]);
    }
    void Decimal(int64_t value)
    {
        char digits[24];
        int count = 0;
        // Negating in unsigned arithmetic gives the right magnitude even for the smallest int64_t,
        // where negating the signed value would overflow.
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // Digits come out lowest first and are printed backwards: 139 is stored as 9, 3, 1. The do
        // loop gives zero its one digit.
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            Char('-');
        while (count > 0)
            Char(digits[--count]);
    }
    void Register(const char* name, uint64_t value)
    {
        Text(name);
        Text(" = ");
        Hex(value);
        Char('\n');
    }
    // write may take only part of the text, so the loop goes on from what is done. An error or a
    // zero result drops the rest, so the handler does not spin on a full disk and Char has room
    // again.
    void Flush()
    {
        size_t done = 0;
        while (done < mUsed)
        {
            const ssize_t written = write(mFd, mBuffer + done, mUsed - done);
            if (written <= 0)
                break;
            done += static_cast<size_t>(written);
        }
        mUsed = 0;
    }

    void Char(char c)
    {
        if (mUsed == sizeof(mBuffer))
            Flush();
        mBuffer[mUsed++] = c;
    }

private:
    int mFd;
    char mBuffer[512];
    size_t mUsed = 0;
};

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void WriteRegisters(DumpWriter& out, const void* context)
{
    out.Text("Registers:\n");
    if (!context)
    {
        out.Text("  (none)\n");
        return;
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    // The REG_ constants are indexes into gregs. The table sets the printed order and, being
    // constexpr, needs no set-up inside the handler.
    const greg_t* r = uc->uc_mcontext.gregs;
    static constexpr struct
    {
        const char* mName;
        int mIndex;
    } kRegisters[] = {
        {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
        {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
        {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
        {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL},
    };
    for (const auto& reg : kRegisters)
    {
        out.Text("  ");
        out.Register(reg.mName, static_cast<uint64_t>(r[reg.mIndex]));
    }
#elif defined(__aarch64__)
    static constexpr const char* kNames[31] = {"x0",  "x1",  "x2",  "x3",  "x4",  "x5",  "x6",  "x7",
                                               "x8",  "x9",  "x10", "x11", "x12", "x13", "x14", "x15",
                                               "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23",
                                               "x24", "x25", "x26", "x27", "x28", "x29", "x30"};
    // The 31 general registers lie in one array; pc and sp are fields of their own.
    out.Text("  ");
    out.Register("pc", uc->uc_mcontext.pc);
    out.Text("  ");
    out.Register("sp", uc->uc_mcontext.sp);
    for (int i = 0; i < 31; ++i)
    {
        out.Text("  ");
        out.Register(kNames[i], uc->uc_mcontext.regs[i]);
    }
#else
    (void)uc;
    out.Text("  (not known on this processor)\n");
#endif
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const int fd = open(kDumpFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        {
            // This scope ends before the backtrace on purpose: the destructor flushes the buffered
            // text, so the dump keeps its order and the registers are already written if the stack
            // walk fails.
            DumpWriter out(fd);
            out.Text("VESK crash dump\nSignal: ");
            out.Text(SignalName(signal));
            out.Text(" (");
            out.Decimal(signal);
            out.Text("), code ");
            // The code can be negative, as for a signal sent by raise or abort on Linux, so it
            // needs the signed Decimal.
            out.Decimal(info ? info->si_code : 0);
            out.Text("\nFault address: ");
            out.Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
            out.Text("\nProcess: ");
            out.Decimal(getpid());
            out.Char('\n');
            WriteRegisters(out, context);
            out.Text("Backtrace:\n");
        }
        void* frames[kMaxFrames];
        const int frameCount = backtrace(frames, kMaxFrames);
        // Writes straight to the file without allocating.
        backtrace_symbols_fd(frames, frameCount, fd);
        close(fd);
    }
    errno = savedErrno;

    // SA_RESETHAND restored the default action; the signal is blocked while this handler runs,
    // so the re-raised one is delivered, and ends the process, as soon as the handler returns.
    // A fault would come back by itself; a raised or sent signal would not.
    raise(signal);
}
} // namespace

bool InstallCrashFilter()
{
    if (sInstalled)
        return true;
    sInstalled = true;

    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t handlerStack{};
    handlerStack.ss_sp = sHandlerStack;
    handlerStack.ss_size = sizeof(sHandlerStack);
    // This holds for the calling thread alone; other threads run the handler on their normal
    // stack.
    sigaltstack(&handlerStack, nullptr);

    bool allInstalled = true;
    for (const int signal : kFatalSignals)
    {
        struct sigaction action{};
        action.sa_sigaction = OnFatalSignal;
        // SA_SIGINFO selects the three-argument handler, and SA_ONSTACK moves it to the stack set
        // above.
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(signal, &action, nullptr) != 0)
            allInstalled = false;
    }
    return allInstalled;
}
} // namespace crashdump
