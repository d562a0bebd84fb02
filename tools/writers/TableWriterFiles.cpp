/*
 * Writes a finished table to disk, first creating the folders its path needs.
 */
#include "tools/writers/TableWriterFiles.h"

#include "tools/writers/WriterFiles.h"

#include <filesystem>
#include <system_error>

bool TableWriterSave(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return false;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
    {
        std::error_code error;
        // The call also returns false for folders that already exist, so only the error code tells
        // failure.
        std::filesystem::create_directories(parent, error);
        if (error)
            return false;
    }
    return WriterSaveBytes(path, bytes);
}
