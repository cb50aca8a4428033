#pragma once

#include "ui/IconButton.h"

#include <functional>

/** A cell with a small grey delete icon that calls onDelete when clicked. */
class DeleteComponent : public juce::Component
{
public:
    DeleteComponent();

    void resized() override;

    IconButton button;
    std::function<void()> onDelete;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteComponent)
};
