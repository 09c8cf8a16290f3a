#pragma once

// Returns once every timer that code on this thread armed before the call, for
// at most intervalMs, has fired (false only if the event loop never got there).
// Qt fires a thread's timers in the order they fall due, and this one falls due
// after them, however late a busy machine runs the loop: a check made then
// sees whatever those timers were going to do, and not because of a guess.
bool waitPastTimers(int intervalMs);
