#pragma once
// Opens web addresses with the desktop's opener program, started directly and never through a shell.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "engine/services/web_url.h"

namespace bc {

class UrlOpener {
public:
    // `program` is looked up on PATH unless it holds a slash.
    explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Starts `program url` for a web address; false when the address is refused or the program
    // could not be started. Does not wait for it.
    bool open(std::string_view url);
    // Waits for every opener started so far to end (tests, shut-down).
    void waitAll();

private:
    void reapFinished();
    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace bc
