/*
 * Runs the task, if one is set, and counts each tick, so the timer stops even without a task.
 */
#include "ui/RepeatedTask.h"

void RepeatedTask::timerCallback()
{
    if (task)
        task();

    if (--remaining <= 0)
        stopTimer();
}
