// A second process for the runtime tests: ends itself with End() so the
// test can see what survives.
#include "platform/runtime/App.h"

#include <QString>
#include <cstdio>

namespace {

struct LoudAtExit {
    ~LoudAtExit() { std::printf("destroyed"); }
} loudAtExit;  // End() must not run destructors

}  // namespace

int main(int argc, char** argv)
{
    // end <code>: unflushed output, then End
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "end") {
        std::printf("bye");
        plat::End(QString::fromLocal8Bit(argv[2]).toInt());
    }
    std::fprintf(stderr, "usage: end <code>\n");
    return 2;
}
