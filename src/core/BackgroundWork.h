#pragma once

#include <functional>

/** Work the message thread must not wait for: training a model, or talking to a
    board that answers in its own time. It runs on the program's few worker
    threads; what it finds is handed back to the message thread.

    A job that waits on a peer asks shouldStop() between waits: at shut-down the
    jobs still queued are dropped, and those running are asked to end and waited
    for, so the program never waits out a silent board.

    Threads: post from any thread; a done step runs on the message thread. */
namespace BackgroundWork
{
using Job = std::function<void()>;

/** Runs the job on a worker thread. */
void run (Job job);

/** Runs work on a worker thread, then done on the message thread. Both are let
    go on the message thread (what they hold may belong there), unless the
    program ends first. done runs even when work was asked to stop; it checks
    that whatever it updates still exists. */
void run (Job work, Job done);

/** On a worker thread: whether the program asked the running job to end early.
    False on every other thread. */
bool shouldStop() noexcept;

/** How many jobs are queued or running; for tests. */
int getNumJobs();

/** Drops the queued jobs, asks the running ones to stop and waits for them;
    later posts start the workers again. The program calls it at shut-down,
    while the message thread still exists. */
void stopAll();

static constexpr int numThreads = 4;
} // namespace BackgroundWork
