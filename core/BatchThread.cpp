/*
 * Puts the calling thread under Linux's SCHED_BATCH scheduling policy; on other systems the body
 * is empty.
 */
#include "BatchThread.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

void makeBatchThread()
{
#ifdef Q_OS_LINUX
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
}
