#include <csignal>

#include "app/cli.h"

int main(int argc, char** argv) {
    // A reader that went away (a trace or the summary piped to a closed pipe) shows as a failed
    // write, which the run reports, rather than a signal that kills it before progress is saved.
    std::signal(SIGPIPE, SIG_IGN);
    return bc::runCommandLine(argc, argv);
}
