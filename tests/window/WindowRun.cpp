/*
 * Starts a program as a child process with a controlled environment, collects what it prints, and
 * decodes PNG files into RGBA pixels. RunBinary does the starting and waiting; WindowOpens builds
 * on it, spending one run of an empty script to learn whether a window can open. Output goes
 * through files in a temporary folder, not pipes, so a child that prints a lot cannot block while
 * the parent waits for it to end.
 */
#include "WindowRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

extern char** environ;

namespace windowtest {

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

bool WindowOpens() {
    static const bool opens = [] {
        if (!HaveDisplay()) return false;
        TempDir dir;
        const auto script = dir.Write("empty.txt", "");
        // Only status 3, the exit for a display that cannot be opened, means no. Another failure
        // still counts as a window, so the tests run and show it instead of being skipped.
        return RunBinary({"--script", script.string(), "--data-dir", (dir.path() / "data").string()}).status != 3;
    }();
    return opens;
}

Run RunBinary(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env,
              const std::string& binary) {
    TempDir capture;
    const auto outPath = capture.path() / "out", errPath = capture.path() / "err";
    std::map<std::string, std::optional<std::string>> vars = {
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"SDL_AUDIODRIVER", "dummy"},
        // The graphics driver's own allocations outlive the leak check of a sanitizer build.
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // Names in vars are dropped here even when they have no value; the next loop adds back
        // only those with one, which is how an empty entry removes an inherited variable.
        if (!vars.count(key)) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : vars)
        if (v) envStrings.push_back(k + "=" + *v);
    std::vector<std::string> argStrings = {binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());

    // These point into argStrings and envStrings, which must not change until execve has run.
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    Run r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 11 reports 139, as a shell would.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = testsupport::ReadIfThere(outPath);
    r.err = testsupport::ReadIfThere(errPath);
    return r;
}

Image ReadPng(const std::filesystem::path& path) {
    Image img;
    int channels = 0;
    // The final 4 forces four channels whatever the file holds, matching the stride in Image::At.
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return {};
    img.rgba.assign(data, data + static_cast<std::size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace windowtest
