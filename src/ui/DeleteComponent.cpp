#include "ui/DeleteComponent.h"

#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

DeleteComponent::DeleteComponent()
{
    button.setIcon (Icons::get (Icons::remove), 0);
    button.setTransparentBackground (true);
    button.setIconColour (findColour (ZarvinLookAndFeel::grey3ColourId));
    button.onClick = [this]
    {
        // The callback usually deletes the row this cell belongs to, and so
        // this cell: it runs from a copy that outlives it.
        if (auto callback = onDelete)
            callback();
    };
    addAndMakeVisible (button);
}

void DeleteComponent::resized()
{
    const auto side = (int) (0.45 * getHeight());
    button.setBounds ((getWidth() - side) / 2, (getHeight() - side) / 2, side, side);
}
