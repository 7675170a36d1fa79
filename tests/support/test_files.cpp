// Files for the tests: fresh temporary directories, the delivered record file, whole files read and written.
#include "support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "disk/disk.h"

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

std::filesystem::path freshDirectory() {
    const std::filesystem::path made = disk::makeFreshFolder("vm-test-");
    if (made.empty()) throw std::runtime_error("cannot make a temporary directory");
    temporaryDirectories().made.push_back(made);
    return made;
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
