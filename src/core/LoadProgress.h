#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** How far a long piece of work on the message thread has come (loading a
    project): the parts that do the work report their steps, and the one who
    started it shows them. While the work runs the message loop does not, so
    the listener must show each report at once.

    The starter listens with a ScopedListener and divides the work into stages,
    each a share of the whole; a worker inside a stage reports step (done,
    total) without knowing the whole. With no listener, reports cost one test.

    Message thread only. */
namespace LoadProgress
{
class Listener
{
public:
    virtual ~Listener() = default;
    /** The share of the whole work done, 0 to 1, never going back. */
    virtual void loadProgressed (double fraction) = 0;
};

/** While it lives, the listener hears the reports and the work counts from 0. */
class ScopedListener
{
public:
    explicit ScopedListener (Listener& listener);
    ~ScopedListener();

private:
    Listener* const previous;
    const double previousDone;

    JUCE_DECLARE_NON_COPYABLE (ScopedListener)
};

/** While it lives, the steps reported map into [from, to] of the current stage
    (of the whole when it is the outermost); at its end its stage is done. */
class Stage
{
public:
    Stage (double from, double to);
    ~Stage();

private:
    const double outerStart, outerEnd;

    JUCE_DECLARE_NON_COPYABLE (Stage)
};

/** `done` of `total` steps of the current stage are finished. */
void step (int done, int total);

/** The child and the siblings before it are finished: a step for builders that
    make one object per child of a tree node. */
void stepPast (const juce::ValueTree& child);

/** True while someone listens: workers may skip counting otherwise. */
bool isListened();
} // namespace LoadProgress
