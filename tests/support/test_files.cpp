// Files for the tests: fresh temporary directories, the delivered record file, whole files read and written.
#include "support/test_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Removes the directories made for the runs when the test program ends.
struct TemporaryDirectories {
    std::vector<std::filesystem::path> made;
    ~TemporaryDirectories() {
        std::error_code ignored;
        for (const auto& d : made) std::filesystem::remove_all(d, ignored);
    }
};

TemporaryDirectories& temporaryDirectories() {
    static TemporaryDirectories dirs;
    return dirs;
}

}  // namespace

// A name in the system's temporary folder that nothing stands at yet, taken by making the directory.
std::filesystem::path freshDirectory() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    static std::mt19937 random{std::random_device{}()};
    std::error_code ec;
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vm-test-%08x", static_cast<unsigned>(random()));
        if (std::filesystem::create_directory(folder / name, ec)) {
            temporaryDirectories().made.push_back(folder / name);
            return folder / name;
        }
    }
    throw std::runtime_error("cannot make a temporary directory in " + folder.string());
}

std::filesystem::path deliveredRecordFile() { return std::filesystem::path(VM_SOURCE_DIR) / "data" / "vm.enk"; }

std::filesystem::path recordDirectory() {
    const std::filesystem::path delivered = deliveredRecordFile();
    if (!std::filesystem::is_regular_file(delivered)) {
        throw std::runtime_error("the delivered record file " + delivered.string() + " is missing");
    }
    const std::filesystem::path dir = freshDirectory();
    std::filesystem::copy_file(delivered, dir / "vm.enk");
    return dir;
}

std::string readFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileText(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}
