#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a task on each timer tick and stops itself after `remaining` runs (at least one). */
class RepeatedTask : public juce::Timer
{
public:
    RepeatedTask() = default;
    ~RepeatedTask() override { stopTimer(); }

    void timerCallback() override;

    std::function<void()> task;
    int remaining = 10;
};
