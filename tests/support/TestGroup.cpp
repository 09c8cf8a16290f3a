/*
 * Dispatches a grouped test program to one test's main by the name given in argv[1]. It also
 * remembers the program path so that a test can build the command that runs it again.
 */
#include "TestGroup.h"

#include <cstdio>
#include <cstring>

namespace {

const char* g_program = nullptr;  // the group's program, while one of its tests runs

} // namespace

int runTestGroup(int argc, char* argv[], const TestGroupEntry* tests, int count)
{
    if (argc >= 2) {
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(argv[1], tests[i].name) == 0) {
                g_program = argv[0];
                // Shifting argv by one makes the test's name the argv[0] its main receives.
                return tests[i].main(argc - 1, argv + 1);
            }
        }
    }
    std::fprintf(stderr, "Usage: %s TEST [Qt Test arguments]\nTests:", argc > 0 ? argv[0] : "test group");
    for (int i = 0; i < count; ++i)
        std::fprintf(stderr, " %s", tests[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}

QStringList testSelfCommand(const char* argv0)
{
    if (g_program)
        return {QString::fromLocal8Bit(g_program), QString::fromLocal8Bit(argv0)};
    return {QString::fromLocal8Bit(argv0)};
}
