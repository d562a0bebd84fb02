// Search folders, the current sub-path, locating files and loading them.

#include "corvalib/Io/WFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFileLocal.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unistd.h>

bool gAutoAssert = true;

namespace
{
// Kept without its slash: MakeSearchDirName adds one, and the lookup skips one character more than
// this.
constexpr std::string_view kArchivePrefix = "fsall";

// Module state lives for the whole process and is never destroyed, so that buffers and archives
// still held at exit stay reachable and no static destructor elsewhere meets a dead list.
std::vector<std::string>& sSearchDirs = *new std::vector<std::string>;       // in search order
std::string& sCurrentPath = *new std::string;                               // before every narrow name
WFile::LoadCallback sLoadCallback = nullptr;
// Holds only buffers made by NewLoadedBuffer. Archive pointers never get in, which is how FreeFile
// tells the two apart.
std::unordered_set<const void*>& sLoadedFiles = *new std::unordered_set<const void*>; // for FreeFile

// The name as the caller gave it, for reports.
struct FileName
{
    const char* mNarrow = nullptr;
    const char16_t* mWide = nullptr;
};

std::string DescribeName(const FileName& name)
{
    if (name.mNarrow)
        return name.mNarrow;
    std::string narrow;
    if (!name.mWide || !wfile_local::WideToUtf8Name(name.mWide, narrow))
        return "?";
    return narrow;
}

// The message shows the name as the caller gave it, while the log line shows the name that was
// looked up, with the sub-path in front.
void ReportMissing(const FileName& name, const std::string& relative)
{
    if (!gAutoAssert)
        return;
    const std::string shown = DescribeName(name);
    ShowDebugMessage("Can't find file \"%s\" in %d paths\n", shown.c_str(), static_cast<int>(sSearchDirs.size()));
    LogMessage("Can't find file %s\n", relative.c_str());
}

// The length of an open file, leaving it at its start; -1 when it is too large for the engine's
// 32-bit lengths.
int32_t MeasureFile(FILE* file)
{
    // Seeks to the end, takes the position as the length and seeks back, since ReadDiskFile reads
    // from wherever the stream stands. A file of 2147483648 bytes is one past INT32_MAX and gives
    // -1.
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0 || end < 0 || end > INT32_MAX)
        return -1;
    return static_cast<int32_t>(end);
}

// Takes over the open handle: it goes to the caller on success and is closed here on failure, with
// the outputs left untouched.
bool FinishDiskFile(FILE* file, const std::string& shownName, int32_t* outLength, FILE** outFile)
{
    const int32_t length = MeasureFile(file);
    if (length < 0)
    {
        LogMessage("WFile: '%s' cannot be read as one file of at most 2 GB\n", shownName.c_str());
        std::fclose(file);
        return false;
    }
    *outLength = length;
    *outFile = file;
    return true;
}

// For a narrow name each folder is tried in order, archives before disk, and the first hit ends
// the search. After that, or at once for a wide name, the relative name itself is tried on disk.
// Callers tell the two kinds of hit apart by which of memory and file is not null.
bool OpenFileImpl(const FileName& name, const void** outMemory, int32_t* outLength, FILE** outFile)
{
    const void* memoryDummy = nullptr;
    int32_t lengthDummy = 0;
    FILE* fileDummy = nullptr;
    if (!outMemory)
        outMemory = &memoryDummy;
    if (!outLength)
        outLength = &lengthDummy;
    if (!outFile)
        outFile = &fileDummy;
    *outMemory = nullptr;
    *outFile = nullptr;
    if (!name.mNarrow && !name.mWide)
        return false;

    std::string relative;
    if (name.mNarrow)
    {
        relative = sCurrentPath;
        relative += name.mNarrow;
    }
    else if (!wfile_local::WideToUtf8Name(name.mWide, relative))
    {
        LogMessage("WFile: a wide file name is not valid UTF-16\n");
        return false;
    }
    if (relative.size() >= static_cast<size_t>(WFILE_MAX_LOOKUP_PATH))
    {
        LogMessage("WFile: name too long to look up (%zu characters): %.80s...\n", relative.size(), relative.c_str());
        ReportMissing(name, relative);
        return false;
    }

    if (name.mNarrow)
    {
        WASSERT_TEXT(!sSearchDirs.empty(), "dirCount > 0");
        std::string candidate;
        for (const std::string& folder : sSearchDirs)
        {
            candidate = folder;
            // An empty folder name gets no separator, which would turn the relative name into an
            // absolute path.
            if (!candidate.empty() && candidate.back() != '/')
                candidate += '/';
            candidate += relative;
            // Only this folder is passed over; a later one with a shorter name may still give a
            // path that fits.
            if (candidate.size() >= static_cast<size_t>(WFILE_MAX_LOOKUP_PATH))
                continue;

            // Archive folders drop their "fsall/" prefix; other folders ask for the whole candidate.
            const bool archiveFolder = candidate.compare(0, kArchivePrefix.size(), kArchivePrefix) == 0;
            const char* archivePath = candidate.c_str();
            // Skips the prefix and its slash: "fsall/data/a.txt" is asked for as "data/a.txt". The
            // minimum keeps the pointer inside the string when the candidate is just "fsall": 5
            // characters against a skip of 6, so it stops at the terminator.
            if (archiveFolder)
                archivePath += std::min<size_t>(candidate.size(), kArchivePrefix.size() + 1);
            if (FindBlockEntry(archivePath, outMemory, outLength) == 0)
                return true;

            // The disk is asked for the whole candidate, prefix included. A file that is found but
            // too large ends the search with false; later folders are not tried.
            if (FILE* file = wfile_local::OpenDiskFile(candidate))
                return FinishDiskFile(file, candidate, outLength, outFile);
        }
    }

    if (FILE* file = wfile_local::OpenDiskFile(relative))
        return FinishDiskFile(file, relative, outLength, outFile);

    ReportMissing(name, relative);
    return false;
}

// After reading `read` of `length` bytes into `buffer`: a short read is logged and the rest zeroed.
void FinishRead(void* buffer, size_t read, int32_t length)
{
    WASSERT_TEXT(read == static_cast<size_t>(length), "res == len");
    if (read < static_cast<size_t>(length))
        std::memset(static_cast<uint8_t*>(buffer) + read, 0, static_cast<size_t>(length) - read);
}

// Reads a whole disk file from its start into `buffer`.
void ReadDiskFile(FILE* file, void* buffer, int32_t length)
{
    // An empty file skips the read and counts as 0 of 0 bytes, so FinishRead finds nothing short.
    FinishRead(buffer, length > 0 ? std::fread(buffer, 1, static_cast<size_t>(length), file) : 0, length);
}

// Reads `length` bytes of a disk file at `offset`, leaving its stream position alone.
void ReadDiskRange(FILE* file, void* buffer, int32_t offset, int32_t length)
{
    size_t read = 0;
    // pread may return fewer bytes than asked for, so the loop goes on from where the last call
    // stopped. End of file or an error ends it, and FinishRead zeroes what is left.
    while (read < static_cast<size_t>(length))
    {
        const ssize_t got = pread(fileno(file), static_cast<uint8_t*>(buffer) + read,
                                  static_cast<size_t>(length) - read, static_cast<off_t>(offset) + static_cast<off_t>(read));
        if (got <= 0)
            break;
        read += static_cast<size_t>(got);
    }
    FinishRead(buffer, read, length);
}

// The load callback, then OpenFileImpl; a missing file is asserted as a load reports it.
bool OpenForLoad(const FileName& name, const void** outMemory, int32_t* outLength, FILE** outFile)
{
    // Runs before the search, so it is called for files that turn out to be missing as well.
    if (sLoadCallback)
        sLoadCallback();
    if (OpenFileImpl(name, outMemory, outLength, outFile))
        return true;
    if (gAutoAssert)
        WASSERT_TEXT(false, "fileFound == true");
    return false;
}

// A new heap buffer for a file of `length` bytes that FreeFile gives back; one byte at least, so
// that an empty file still gets a buffer of its own.
void* NewLoadedBuffer(int32_t length)
{
    void* buffer = TrackedMalloc(length > 0 ? static_cast<size_t>(length) : 1);
    WASSERT_TEXT(buffer != nullptr, "*dest != NULL");
    if (buffer)
        sLoadedFiles.insert(buffer);
    return buffer;
}

// Shared by all LoadFileEx overloads. OpenForLoad yields either archive memory or an open handle,
// and from then on every way out must close the handle if there is one.
int LoadFileExImpl(int32_t* outLength, int32_t bufferSize, void** inOutBuffer, const FileName& name, bool forceCopy)
{
    const void* memory = nullptr;
    int32_t length = 0;
    FILE* file = nullptr;
    if (!OpenForLoad(name, &memory, &length, &file))
    {
        if (outLength)
            *outLength = -1;
        // With a positive bufferSize the pointer is the caller's own buffer and must survive a
        // failed load; otherwise it is a pure output and is cleared.
        if (bufferSize <= 0 && inOutBuffer)
            *inOutBuffer = nullptr;
        return -1;
    }
    if (outLength)
        *outLength = length;

    // With nowhere to put the data the result is -1, but the length has already been stored above.
    if (!inOutBuffer)
    {
        if (file)
            std::fclose(file);
        return -1;
    }

    if (bufferSize > 0)
    {
        WASSERT_TEXT(bufferSize >= length, "bufferLen >= len");
        // Checked before any byte is copied, so a file of 101 bytes leaves a 100-byte buffer as it
        // was.
        if (bufferSize < length || !*inOutBuffer)
        {
            if (file)
                std::fclose(file);
            return -1;
        }
        if (memory)
            std::memcpy(*inOutBuffer, memory, static_cast<size_t>(length));
        else
        {
            ReadDiskFile(file, *inOutBuffer, length);
            std::fclose(file);
        }
        return 0;
    }

    // The caller gets a pointer into the archive itself. The cast only fits the output type:
    // writing through it would change the entry for later readers, which is what forceCopy is for.
    if (memory && !forceCopy)
    {
        *inOutBuffer = const_cast<void*>(memory);
        return 0;
    }

    void* buffer = NewLoadedBuffer(length);
    if (buffer)
    {
        if (memory)
            std::memcpy(buffer, memory, static_cast<size_t>(length));
        else
            ReadDiskFile(file, buffer, length);
    }
    if (file)
        std::fclose(file);
    *inOutBuffer = buffer;
    return buffer ? 0 : -1;
}

// Opens the file just to learn its length and closes it again. It goes past OpenForLoad, so the
// load callback is not run.
int32_t GetFileSizeImpl(const FileName& name)
{
    const void* memory = nullptr;
    int32_t length = 0;
    FILE* file = nullptr;
    if (!OpenFileImpl(name, &memory, &length, &file))
        return -1;
    if (file)
        std::fclose(file);
    return length;
}
} // namespace

int WFile::Init()
{
    sCurrentPath.clear();
    gAutoAssert = true;
    // Buffers loaded before this are no longer known to FreeFile, which then ignores them.
    sLoadedFiles.clear();
    return 0;
}

bool WFile::SetAutoAssert(bool on)
{
    const bool previous = gAutoAssert;
    gAutoAssert = on;
    return previous;
}

// ("data", true) gives "fsall/data" and ("data", false) gives "data"; a null name counts as empty.
std::string WFile::MakeSearchDirName(const char* name, bool archiveFlag)
{
    std::string stored;
    if (archiveFlag)
    {
        stored = kArchivePrefix;
        stored += '/';
    }
    stored += name ? name : "";
    return stored;
}

namespace
{
bool CheckSearchDirName(const std::string& stored)
{
    // The limit applies to the stored form, so an archive folder has 6 characters fewer: at most
    // 249 instead of 255.
    WASSERT_TEXT(stored.size() < static_cast<size_t>(SEARCH_DIR_MAX_LEN), "strlen(sdir->name) < SEARCH_DIR_MAX_LEN");
    return stored.size() < static_cast<size_t>(SEARCH_DIR_MAX_LEN);
}
} // namespace

void WFile::AddSearchDir(const char* name, bool archiveFlag)
{
    std::string stored = MakeSearchDirName(name, archiveFlag);
    if (CheckSearchDirName(stored))
        sSearchDirs.push_back(std::move(stored));
}

// Inserts at the front, where PopSearchDir removes, so pushed folders are searched first and work
// as a stack.
void WFile::PushSearchDir(const char* name, bool archiveFlag)
{
    std::string stored = MakeSearchDirName(name, archiveFlag);
    if (CheckSearchDirName(stored))
        sSearchDirs.insert(sSearchDirs.begin(), std::move(stored));
}

void WFile::PopSearchDir()
{
    if (!sSearchDirs.empty())
        sSearchDirs.erase(sSearchDirs.begin());
}

void WFile::ClearSearchDirs()
{
    sSearchDirs.clear();
}

int WFile::GetSearchDirCount()
{
    return static_cast<int>(sSearchDirs.size());
}

void WFile::SetCurrentPath(const char* path, std::string* outPrevious)
{
    // Filled before the length check, so the caller can restore the old path even when the new one
    // is refused.
    if (outPrevious)
        *outPrevious = sCurrentPath;
    const std::string_view text = path ? path : "";
    WASSERT_TEXT(text.size() < static_cast<size_t>(WFILE_MAX_PATH_NAME), "strlen(path) < WFILE_MAX_PATH_NAME");
    if (text.size() < static_cast<size_t>(WFILE_MAX_PATH_NAME))
        sCurrentPath = text;
}

void WFile::SetCurrentPathFromFile(const char* filePath, std::string* outPrevious)
{
    const std::string_view text = filePath ? filePath : "";
    // "maps/town/a.map" gives "maps/town/" and "a.map" gives an empty path. The separator is kept
    // because OpenFileImpl joins the sub-path and the name without adding one.
    size_t cut = text.rfind('/');
    if (cut == std::string_view::npos)
        cut = text.rfind('\\');
    const std::string folder(cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1));
    SetCurrentPath(folder.c_str(), outPrevious);
}

const std::string& WFile::GetCurrentPath()
{
    return sCurrentPath;
}

void WFile::SetLoadCallback(LoadCallback callback)
{
    sLoadCallback = callback;
}

WFile::LoadCallback WFile::GetLoadCallback()
{
    return sLoadCallback;
}

bool WFile::OpenFile(const char* name, const void** outMemory, int32_t* outLength, FILE** outFile)
{
    return OpenFileImpl(FileName{name, nullptr}, outMemory, outLength, outFile);
}

bool WFile::OpenFile(const char16_t* name, const void** outMemory, int32_t* outLength, FILE** outFile)
{
    return OpenFileImpl(FileName{nullptr, name}, outMemory, outLength, outFile);
}

int WFile::LoadFileEx(int32_t* outLength, int32_t bufferSize, void** inOutBuffer, const char* name, bool forceCopy)
{
    return LoadFileExImpl(outLength, bufferSize, inOutBuffer, FileName{name, nullptr}, forceCopy);
}

int WFile::LoadFileEx(int32_t* outLength, int32_t bufferSize, void** inOutBuffer, const char16_t* name,
                      bool forceCopy)
{
    return LoadFileExImpl(outLength, bufferSize, inOutBuffer, FileName{nullptr, name}, forceCopy);
}

namespace
{
// A buffer the caller does not take is given back at once (FreeFile passes archive entries by).
template <typename Char, typename Buffer>
int LoadAndHandOut(const Char* name, Buffer** outBuffer, int32_t* outLength, bool forceCopy)
{
    // Stays null or is set to null when the load fails, and FreeFile accepts null, so neither
    // branch below has to look at the result.
    void* buffer = nullptr;
    const int result = WFile::LoadFileEx(outLength, 0, &buffer, name, forceCopy);
    if (outBuffer)
        *outBuffer = buffer;
    else
        WFile::FreeFile(buffer);
    return result;
}
} // namespace

int WFile::LoadFile(const char* name, const void** outBuffer, int32_t* outLength)
{
    return LoadAndHandOut(name, outBuffer, outLength, false);
}

int WFile::LoadFile(const char16_t* name, const void** outBuffer, int32_t* outLength)
{
    return LoadAndHandOut(name, outBuffer, outLength, false);
}

int WFile::LoadFileCopy(const char* name, void** outBuffer, int32_t* outLength)
{
    return LoadAndHandOut(name, outBuffer, outLength, true);
}

int WFile::LoadFileCopy(const char16_t* name, void** outBuffer, int32_t* outLength)
{
    return LoadAndHandOut(name, outBuffer, outLength, true);
}

void WFile::OpenFileStream(const char* name, FILE** outFile)
{
    if (sLoadCallback)
        sLoadCallback();
    const void* memory = nullptr;
    int32_t length = 0;
    FILE* file = nullptr;
    OpenFile(name, &memory, &length, &file);
    // The length is still 0 when the search failed, so a missing file asserts here while
    // gAutoAssert is on; a file found in an archive passes.
    WASSERT_TEXT((memory == nullptr && gAutoAssert) ? length != 0 : true,
                 "foundInMemory == NULL && gAutoAssert ? len != 0 : true");
    // A caller that gives no place for the stream cannot close it, so it is closed here.
    if (outFile)
        *outFile = file;
    else if (file)
        std::fclose(file);
}

int32_t WFile::GetFileSize(const char* name)
{
    return GetFileSizeImpl(FileName{name, nullptr});
}

int32_t WFile::GetFileSize(const char16_t* name)
{
    return GetFileSizeImpl(FileName{nullptr, name});
}

bool WFile::FileExists(const char* name)
{
    // Must outlive the lookup below; its destructor restores gAutoAssert after the result has been
    // worked out.
    WQuietMissingFiles quiet;
    // An empty file has length 0 and so exists; only -1 means it was not found or could not be
    // measured.
    return GetFileSize(name) >= 0;
}

void WFile::FreeFile(const void* buffer)
{
    if (!buffer)
        return;
    const auto found = sLoadedFiles.find(buffer);
    if (found == sLoadedFiles.end())
        return;
    // Taken off the list along with the free, so the list never holds a dead address that a later
    // allocation might be given again.
    sLoadedFiles.erase(found);
    TrackedFree(const_cast<void*>(buffer));
}

bool WFile::IsLoadedBuffer(const void* buffer)
{
    return buffer && sLoadedFiles.count(buffer) != 0;
}

// After Take the buffer pointer is null, so only an unread or untaken buffer is freed here.
WFileCopy::~WFileCopy()
{
    WFile::FreeFile(mBuffer);
    Close();
}

// An archive entry is only forgotten, as its memory belongs to the archive. Both pointers are
// cleared, so closing twice does no harm.
void WFileCopy::Close()
{
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    mMemory = nullptr;
}

// The object can be used again: whatever an earlier Open left behind is given back first, which
// makes old GetBuffer pointers invalid.
bool WFileCopy::Open(const char* name)
{
    WFile::FreeFile(mBuffer);
    mBuffer = nullptr;
    Close();
    mLength = 0;
    if (!OpenForLoad(FileName{name, nullptr}, &mMemory, &mLength, &mFile))
        return false;
    mBuffer = static_cast<uint8_t*>(NewLoadedBuffer(mLength));
    if (!mBuffer)
        Close();
    return mBuffer != nullptr;
}

bool WFileCopy::Fill(int32_t offset, int32_t size)
{
    // Subtracting avoids the overflow that offset + size could cause. With a length of 100 and an
    // offset of 90, a size of 10 passes and 20 is refused. After Take the buffer is null and every
    // call is refused.
    if (!mBuffer || offset < 0 || size < 0 || size > mLength - offset)
        return false;
    if (mMemory)
        std::memcpy(mBuffer + offset, static_cast<const uint8_t*>(mMemory) + offset, static_cast<size_t>(size));
    else
        ReadDiskRange(mFile, mBuffer + offset, offset, size);
    return true;
}

// Clears the member while returning it, so the destructor and the next Open do not free a buffer
// the caller now owns. The buffer stays on the loaded list, which lets WFile::FreeFile accept it.
void* WFileCopy::Take()
{
    Close();
    return std::exchange(mBuffer, nullptr);
}
