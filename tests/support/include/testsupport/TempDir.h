/*
 * Ties a uniquely named folder under the system temp directory to one object's lifetime, while the
 * two free writers put text or raw bytes at a given path, inside that folder or elsewhere.
 */
#pragma once
// A scratch folder removed with everything in it when the test ends, and file writers that make the
// folders on the way.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix) {
        std::random_device rd;
        // create_directories accepts a folder that already exists, so only the two random numbers
        // keep runs with the same prefix apart.
        path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, which is ignored, instead
        // of throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder twice, the first time while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode stops Windows turning \n into \r\n; the temporary stream closes at the
    // semicolon, so the file can be read back on return.
    std::ofstream(path, std::ios::binary) << text;
}
inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

} // namespace testsupport
