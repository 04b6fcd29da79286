/*
 * Names a test's folder after the running test and handles small files as whole strings.
 */
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

// Gives prefix-Suite.Name, or the prefix alone when no test is running. Parameterised tests have a
// slash in their names, which would otherwise be taken as a folder separator.
std::string TestName(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix;
    if (info) name += std::string("-") + info->test_suite_name() + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

}  // namespace

TempDir::TempDir(const std::string& prefix) : dir_(TestName(prefix)) {}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
    const auto p = path() / name;
    WriteFile(p, text);
    return p;
}

std::vector<std::string> TempDir::Files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path())) out.push_back(e.path().filename().string());
    // The directory iterator gives no particular order, so sorting makes the list comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadIfThere(const std::filesystem::path& path) {
    std::error_code ec;
    // With an error code passed in, a failing check counts as no file instead of throwing.
    return std::filesystem::exists(path, ec) ? engine::ReadTextFile(path) : std::string();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps line ends exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Also catches a failed open, since writing to an unopened stream sets its error state.
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\nb\n" gives two entries.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace testsupport
