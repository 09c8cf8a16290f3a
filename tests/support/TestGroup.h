#pragma once

#include <QStringList>

// The main of a test program that holds several test files: each file's own
// main, in a namespace of its own, picked by the first argument.
struct TestGroupEntry
{
    const char* name;
    int (*main)(int argc, char* argv[]);
};

// Runs the test named by argv[1] with the rest of the arguments, its name in
// place of the program's (Qt takes the application name from it).
int runTestGroup(int argc, char* argv[], const TestGroupEntry* tests, int count);

// The command that runs this test again, for a test that starts itself anew
// (under Xvfb, say): its program, and its name when it is one of a group.
// argv0 is what the test's main was given.
QStringList testSelfCommand(const char* argv0);
