#include "TestGroup.h"

#include <cstdio>
#include <cstring>

int runTestGroup(int argc, char* argv[], const TestGroupEntry* tests, int count)
{
    if (argc >= 2) {
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(argv[1], tests[i].name) == 0)
                return tests[i].main(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "Usage: %s TEST [Qt Test arguments]\nTests:", argc > 0 ? argv[0] : "test group");
    for (int i = 0; i < count; ++i)
        std::fprintf(stderr, " %s", tests[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}
