#pragma once
// The virtual file system: the one place where the engine and the game find, read and write
// their data files.
//
// A narrow file name is looked up through an ordered list of search folders; within one folder
// the loaded block archives (.blk, WPackedBlockFile) are asked before the disk. Archive entries
// are handed out in place; loose files are read into heap buffers that the module tracks.
// Wide names are opened as they stand: no current sub-path, no search folders, no archives.
//
// Names use '/' (a '\' is accepted anywhere and taken as '/'). Loose files are found without
// regard to the case of ASCII letters, through a cache of folder listings that the module's own
// saves, creations and removals keep current and that is re-read when a name is missing from it.
//
// Module state is process-wide; everything here is for the main thread only and not re-entrant
// (the load callback runs before a search starts).

#include <cstdint>
#include <cstdio>
#include <string>

class WStringList;

// Search folder names are shorter than this ("strlen(sdir->name) < SEARCH_DIR_MAX_LEN").
constexpr int SEARCH_DIR_MAX_LEN = 256;
// The current sub-path is shorter than this.
constexpr int WFILE_MAX_PATH_NAME = 512;
// Saved file names are shorter than this (only asserted).
constexpr int WFILE_MAX_FILE_NAME = 256;
// Relative names and candidate paths longer than this minus one are not looked up.
constexpr int WFILE_MAX_LOOKUP_PATH = 1024;

// Missing files are reported (message box and log) and failed loads assert while set; set at
// start and by WFile::Init. Change it through WFile::SetAutoAssert.
extern bool gAutoAssert;

class WFile
{
public:
    using LoadCallback = void (*)();

    WFile() = delete;

    // Empty sub-path, gAutoAssert on, loaded-buffer list emptied (the buffers are not freed).
    // Search folders and archives are left alone. Returns 0.
    static int Init();

    // Sets gAutoAssert and returns its previous value.
    static bool SetAutoAssert(bool on);

    // Search folders, tried from the first to the last. With `archiveFlag` the stored name is
    // "fsall/" + name: the archives are asked for the name without that prefix. A name must be
    // shorter than SEARCH_DIR_MAX_LEN once stored; a longer one is refused (assertion logged).
    static void AddSearchDir(const char* name, bool archiveFlag);
    static void PushSearchDir(const char* name, bool archiveFlag);
    // Removes the first folder, when there is one.
    static void PopSearchDir();
    static void ClearSearchDirs();
    // Drops what is known of the folders looked into, which is kept by path relative to the
    // working folder: for a process that changes its working folder (a test run).
    static void ForgetFolderListings();
    static int GetSearchDirCount();
    // The stored form of a folder name: "fsall/%s" with the archive flag, else the name.
    static std::string MakeSearchDirName(const char* name, bool archiveFlag);

    // The current sub-path is put in front of every narrow name, unchanged (no separator added).
    // When `outPrevious` is given it receives the previous sub-path first, for restoring it. A
    // path of WFILE_MAX_PATH_NAME characters or more is refused (assertion logged).
    static void SetCurrentPath(const char* path, std::string* outPrevious = nullptr);
    // Sets the sub-path to the folder part of a file path: up to and including its last '/', or
    // its last '\' when it has none; empty when it has neither.
    static void SetCurrentPathFromFile(const char* filePath, std::string* outPrevious = nullptr);
    static const std::string& GetCurrentPath();

    // Called at the start of every load and stream open; null for none.
    static void SetLoadCallback(LoadCallback callback);
    static LoadCallback GetLoadCallback();

    // Locates a file. On success exactly one of *outMemory (an archive entry, in place) and
    // *outFile (an open "rb" handle the caller closes) is set, and *outLength is the length.
    // A missing file is false; with gAutoAssert set it is reported ("Can't find file ...").
    static bool OpenFile(const char* name, const void** outMemory, int32_t* outLength, FILE** outFile);
    static bool OpenFile(const char16_t* name, const void** outMemory, int32_t* outLength, FILE** outFile);

    // The general loader; 0 or -1. *outLength (when given) receives the file's length.
    // With bufferSize > 0, *inOutBuffer is the caller's buffer: a file longer than it asserts
    // "bufferLen >= len" and fails with nothing written. Otherwise an archive entry without
    // `forceCopy` comes back in place (not registered), and anything else as a new registered
    // heap buffer of exactly the file's length (no terminator added).
    static int LoadFileEx(int32_t* outLength, int32_t bufferSize, void** inOutBuffer, const char* name,
                          bool forceCopy);
    static int LoadFileEx(int32_t* outLength, int32_t bufferSize, void** inOutBuffer, const char16_t* name,
                          bool forceCopy);

    // LoadFileEx without a caller buffer and without a forced copy: for readers that only read.
    static int LoadFile(const char* name, const void** outBuffer, int32_t* outLength);
    static int LoadFile(const char16_t* name, const void** outBuffer, int32_t* outLength);
    // Always a new registered heap buffer, also for archive entries: for readers that change
    // the bytes they load. For both, a null outBuffer keeps nothing loaded.
    static int LoadFileCopy(const char* name, void** outBuffer, int32_t* outLength);
    static int LoadFileCopy(const char16_t* name, void** outBuffer, int32_t* outLength);

    // Calls the load callback, then OpenFile; *outFile is null when the file is missing or lies
    // in an archive (streams come from loose files only).
    static void OpenFileStream(const char* name, FILE** outFile);

    // The file's length, or -1 when it is missing.
    static int32_t GetFileSize(const char* name);
    static int32_t GetFileSize(const char16_t* name);
    // Whether the file can be found (loose or in an archive), without any report.
    static bool FileExists(const char* name);

    // Frees a buffer that LoadFile or LoadFileCopy handed out; any other pointer (an archive
    // entry, null, a foreign buffer) is ignored.
    static void FreeFile(const void* buffer);
    // Whether the buffer is one that FreeFile would free.
    static bool IsLoadedBuffer(const void* buffer);

    // Writes a file relative to the working folder: 0 when every byte was written, -1 when the
    // file could not be written, 100 when it exists and is left alone (no `overwrite`, or it
    // cannot be opened for writing). An existing file whose name differs only in case is the one
    // written.
    static int SaveFile(const char* name, const void* data, int32_t length, bool overwrite);
    static int SaveFileW(const char16_t* name, const void* data, int32_t length, bool overwrite);

    // Creates every folder along the path ('\' or '/' separated); existing ones are kept
    // (matched without regard to case). Returns 0.
    static int CreateDirectoryTree(const char16_t* path);

    // Adds to `list` the bare name of every file in the folder whose name ends with `suffix`
    // (letters compared without case; null suffix: every file), and of every sub-folder that
    // matches when `includeFolders` is set (never "." or names beginning with ".."). Names come
    // in ComparePaths order. -1 when the folder cannot be read or nothing matches, else 0.
    // The folder name must not be empty ("len != 0").
    static int ListDirectory(const char* folder, const char* suffix, WStringList& list, bool includeFolders);
    // The same with wide names; `list` receives wide strings.
    static int ListDirectoryW(const char16_t* folder, const char16_t* suffix, WStringList& list,
                              bool includeFolders);

    // The path on disk of a loose file or folder (relative to the working folder, or absolute),
    // found without regard to case. False when it does not exist; `outPath` then names where it
    // would be.
    static bool FindDiskPath(const char* name, std::string& outPath);

    // Deletes one file; true when it was deleted.
    static bool RemoveFileW(const char16_t* name);
    // Deletes a folder below the working folder with its files and, when `recursive`, its
    // sub-folders first; then the folder itself. Symbolic links are removed, never followed;
    // an absolute path or one with a ".." part is refused (logged). Failures are ignored.
    static void RemoveDirectoryTreeW(const char16_t* folder, bool recursive);
};

// Turns the missing-file report off for its lifetime, for files whose absence is no fault, and
// puts back what was set before on every way out.
class WQuietMissingFiles final
{
public:
    WQuietMissingFiles() : mPrevious(WFile::SetAutoAssert(false)) {}
    ~WQuietMissingFiles() { WFile::SetAutoAssert(mPrevious); }
    WQuietMissingFiles(const WQuietMissingFiles&) = delete;
    WQuietMissingFiles& operator=(const WQuietMissingFiles&) = delete;

private:
    bool mPrevious;
};

// A private copy of one file, as LoadFileCopy makes, that its reader fills piece by piece in any
// order instead of whole: a reader that changes the bytes can work on each piece while it is
// still in cache. Main thread only.
class WFileCopy
{
public:
    WFileCopy() = default;
    WFileCopy(const WFileCopy&) = delete;
    WFileCopy& operator=(const WFileCopy&) = delete;
    // Gives back a buffer that was not taken and closes the file.
    ~WFileCopy();

    // Locates the file as LoadFileCopy does (load callback, search folders, archives, the report
    // of a missing file) and makes its buffer, registered and not yet filled. False when the file
    // is missing or no buffer can be had.
    bool Open(const char* name);
    int32_t GetLength() const { return mLength; }
    // The buffer: GetLength() bytes (at least one), each valid once a Fill has covered it.
    uint8_t* GetBuffer() const { return mBuffer; }
    // Copies bytes [offset, offset + size) of the file to the same place in the buffer; a range
    // outside the file is refused (false). Bytes a short read leaves out are logged and zeroed,
    // as LoadFileCopy does.
    bool Fill(int32_t offset, int32_t size);
    // Hands the buffer over (WFile::FreeFile gives it back) and closes the file.
    void* Take();

private:
    void Close();

    const void* mMemory = nullptr; // archive entry, in place
    FILE* mFile = nullptr;         // or a loose file
    uint8_t* mBuffer = nullptr;
    int32_t mLength = 0;
};

// Block archives.

// Loads an archive whole with WFile::LoadFile (through the search folders), reports
// "Loaded BlockFile '%s'\n" to the debugger output and registers it. 0, or -1 when the file is
// missing or refused.
int LoadBlockFile(const char* name);
// Registers an archive image of `length` bytes that lies whole in memory under `name` (kept to
// 127 characters). The image must stay valid until the archive is unloaded; with
// `loadedThroughWFile` it is given back through WFile::FreeFile then, else through TrackedFree.
// 0, or -1 when the image is refused (the image is then left to the caller).
int RegisterBlockFile(const void* image, int32_t length, const char* name, bool loadedThroughWFile);
// Releases and forgets the first archive registered under `name` (ComparePaths); -1 when none.
// Every pointer it handed out becomes invalid, including the image of an archive that was
// loaded from inside it: unload inner archives first.
int UnloadBlockFile(const char* name);
// How many archives are registered (a test's check that it unloaded what it loaded).
int GetBlockFileCount();
// Asks every registered archive, in load order; the first hit wins. 0 or -1.
int FindBlockEntry(const char* path, const void** outData, int32_t* outLength);
