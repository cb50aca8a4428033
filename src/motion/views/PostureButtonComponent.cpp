/*
 * Shows one posture as a button with its name and example count, and turns clicks into recording,
 * renaming or removing examples. Each action goes to the classifier through a weak pointer, locked
 * only for the moment of use, so the button can outlive it. Afterwards refresh() reads the count
 * back, and that count together with the current flag decides the colours.
 */
#include "motion/views/PostureButtonComponent.h"

#include "core/HelpText.h"
#include "ui/ZarvinLookAndFeel.h"

PostureButtonComponent::PostureButtonComponent (int postureIndexToUse, std::weak_ptr<PostureClassifier> classifier)
    : postureIndex (postureIndexToUse)
    , postureClassifier (std::move (classifier))
{
    nameLabel.setText ("Posture", juce::dontSendNotification);
    nameLabel.setMinimumHorizontalScale (1.0f);

    if (auto c = postureClassifier.lock())
        if (auto* owner = c->getOwner())
            nameLabel.getTextValue().referTo (owner->getPostureNameValue (c.get(), postureIndex));

    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
    nameLabel.setJustificationType (juce::Justification::centred);
    // Lets clicks on the label fall through to the button, whose mouseDown() handles them.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    countLabel.setText ("", juce::dontSendNotification);
    countLabel.setJustificationType (juce::Justification::centredRight);
    countLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (countLabel);

    setTooltip (HelpText::getText (102));
    refresh();
}

void PostureButtonComponent::refresh()
{
    const auto classifier = postureClassifier.lock();
    const int n = classifier != nullptr ? classifier->getNumExamples (postureIndex) : 0;

    hasExamples = n > 0;
    countLabel.setText (hasExamples ? juce::String (n) : juce::String(), juce::dontSendNotification);
    repaint();
    // Called even though the size is unchanged, because resized() also picks the text colours from
    // hasExamples and current.
    resized();
}

void PostureButtonComponent::setCurrent (bool shouldBeCurrent)
{
    current = shouldBeCurrent;
    repaint();
    resized();
}

juce::PopupMenu PostureButtonComponent::makeMenu()
{
    juce::PopupMenu menu;
    // Item ids start at 1 because the menu reports 0 when it is dismissed without a choice.
    menu.addItem (1, "Remove all posture examples of this type");
    menu.addItem (2, "Rename Posture");
    return menu;
}

void PostureButtonComponent::menuItemChosen (int itemId)
{
    if (itemId == 1)
    {
        if (auto classifier = postureClassifier.lock())
            classifier->removeExamples (postureIndex);
    }
    else if (itemId == 2)
    {
        nameLabel.showEditor();
    }

    refresh();
}

void PostureButtonComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    repaint();
}

void PostureButtonComponent::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    repaint();
}

void PostureButtonComponent::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;

    // The order decides mixed modifiers: Shift with a right click renames and opens no menu. Ctrl
    // or Alt with a plain click does nothing, except where the platform counts Ctrl-click as a
    // menu click.
    if (e.mods.isShiftDown())
    {
        nameLabel.showEditor();
    }
    else if (e.mods.isPopupMenu())
    {
        // The menu answers after this method has returned, when the button may already be deleted;
        // the safe pointer is null by then.
        juce::Component::SafePointer<PostureButtonComponent> self (this);
        makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                  [self] (int choice)
                                  {
                                      if (self != nullptr && choice > 0)
                                          self->menuItemChosen (choice);
                                  });
    }
    else if (!e.mods.isCtrlDown() && !e.mods.isAltDown())
    {
        if (auto classifier = postureClassifier.lock())
            classifier->addExample (postureIndex);
    }

    // Picks up an example just added. A menu choice comes later, so menuItemChosen() refreshes for
    // itself.
    refresh();
}

void PostureButtonComponent::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;
    repaint();
}

void PostureButtonComponent::paint (juce::Graphics& g)
{
    // Being current wins over having examples.
    const auto body = current       ? juce::Colour (0xffffa500)
                      : hasExamples ? juce::Colour (0xff000000)
                                    : findColour (ZarvinLookAndFeel::whiteTint2ColourId);
    g.setColour (body);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
}

void PostureButtonComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The margins take 24 from the width and 14 from the height; the lower limit of 0 keeps a tiny
    // button from giving negative sizes.
    nameLabel.setBounds (12, 7, juce::jmax (w - 24, 0), juce::jmax (h - 14, 0));
    // White text is for the black body alone; the other two bodies get black text.
    nameLabel.setColour (juce::Label::textColourId,
                         !current && hasExamples ? juce::Colour (0xffffffff) : juce::Colour (0xff000000));

    // The count sits top right in the larger half of the height, at most twice as wide as high: a
    // height of 41 gives 21 by 42, or less width on a narrower button.
    const int countHeight = h - h / 2;
    const int countWidth = juce::jmin (w, countHeight * 2);
    countLabel.setBounds (w - countWidth, 0, countWidth, countHeight);
    countLabel.setColour (juce::Label::textColourId, !current && hasExamples
                                                         ? findColour (ZarvinLookAndFeel::whiteTint3ColourId)
                                                         : juce::Colour (0xff000000));
}
