#include "app/cli.h"

int main(int argc, char** argv) { return bc::runCommandLine(argc, argv); }
