/*
 * Makes a uniquely named folder under the system temp directory, points VLKCHAT_HOME at it while
 * the object lives, and offers file helpers relative to it. The destructor first restores or
 * unsets the previous VLKCHAT_HOME, then deletes the whole tree, so nested TestDir objects must
 * end in reverse order of creation for the outer one's value to come back.
 */
#include "support/TestDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vlk::test {

TestDir::TestDir()
{
    std::random_device rd;
    // create_directory returns false for a name that already exists, so a collision just draws new
    // random numbers; after 100 collisions the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("vlktest-" + std::to_string(rd()) + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
    if (path_.empty())
        throw std::runtime_error("cannot create a test directory");
    // Kept as a flag apart from the value because an unset variable and an empty one must be
    // restored differently.
    if (const char* home = std::getenv("VLKCHAT_HOME")) {
        hadHome_ = true;
        previousHome_ = home;
    }
    setenv("VLKCHAT_HOME", path_.c_str(), 1);
}

TestDir::~TestDir()
{
    if (hadHome_)
        setenv("VLKCHAT_HOME", previousHome_.c_str(), 1);
    else
        unsetenv("VLKCHAT_HOME");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TestDir::write(std::string_view relative, std::string_view bytes) const
{
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestDir::read(std::string_view relative) const
{
    // A missing file leaves the stream unopened and the result empty.
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TestDir::exists(std::string_view relative) const
{
    return std::filesystem::exists(path_ / relative);
}

void TestDir::copyFromBuild(std::initializer_list<const char*> folders) const
{
    // Each folder keeps its name below this directory; recursive copies its subfolders as well.
    for (const char* folder : folders)
        std::filesystem::copy(std::filesystem::path(VLK_BIN_DIR) / folder, path_ / folder,
                              std::filesystem::copy_options::recursive);
}

} // namespace vlk::test
