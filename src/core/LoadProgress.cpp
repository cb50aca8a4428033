/*
 * Turns nested step counts into one fraction of the whole. All calls share a static state: the
 * listener, the current stage's bounds and the furthest point reached. Stages and scoped listeners
 * save the part they change and restore it when destroyed, so their lifetimes must nest.
 */
#include "core/LoadProgress.h"

namespace LoadProgress
{
namespace
{
struct State
{
    Listener* listener = nullptr;
    double stageStart = 0.0, stageEnd = 1.0;
    double done = 0.0;
};

State& state()
{
    static State s;
    return s;
}

void reach (double fraction)
{
    auto& s = state();
    fraction = juce::jlimit (0.0, 1.0, fraction);

    // Only a strict rise is passed on; a repeated or lower fraction is dropped.
    if (s.listener == nullptr || fraction <= s.done)
        return;

    s.done = fraction;
    s.listener->loadProgressed (fraction);
}
} // namespace

ScopedListener::ScopedListener (Listener& listener)
    : previous (state().listener)
    , previousDone (state().done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    state().listener = &listener;
    state().done = 0.0;
}

ScopedListener::~ScopedListener()
{
    state().listener = previous;
    state().done = previousDone;
}

Stage::Stage (double from, double to)
    : outerStart (state().stageStart)
    , outerEnd (state().stageEnd)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = state();
    const auto span = outerEnd - outerStart;
    // Inside a stage of 0.5 to 1.0, Stage (0.2, 0.6) covers 0.6 to 0.8.
    s.stageStart = outerStart + span * juce::jlimit (0.0, 1.0, from);
    s.stageEnd = outerStart + span * juce::jlimit (0.0, 1.0, juce::jmax (from, to));
}

Stage::~Stage()
{
    auto& s = state();
    const auto end = s.stageEnd;
    s.stageStart = outerStart;
    s.stageEnd = outerEnd;
    reach (end);
}

void step (int done, int total)
{
    if (state().listener == nullptr || total <= 0)
        return;

    const auto& s = state();
    reach (s.stageStart + (s.stageEnd - s.stageStart) * juce::jlimit (0, total, done) / (double) total);
}

void stepPast (const juce::ValueTree& child)
{
    if (state().listener == nullptr)
        return;

    const auto parent = child.getParent();
    // A child without a parent gives step (0, 0), which returns without a report.
    step (parent.indexOf (child) + 1, parent.getNumChildren());
}

bool isListened()
{
    return state().listener != nullptr;
}
} // namespace LoadProgress
