/*
 * Creates a uniquely named folder under the system temporary directory and removes it, with
 * everything inside, when the object dies; copying is deleted so only one object removes it.
 */
#pragma once
// A file in a fresh temporary folder, removed with the object.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quarrow::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the writable buffer in place.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const auto file = path_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace quarrow::testing
