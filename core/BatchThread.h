#pragma once

// Makes the calling thread a batch thread where the system has them (Linux):
// its share of the processors stays the same, but on waking it does not take
// a processor from a thread that runs against the clock (a camera's frame
// thread, the GUI thread, the X server). Threads it starts from then on are
// batch threads too. Elsewhere it does nothing.
void makeBatchThread();
