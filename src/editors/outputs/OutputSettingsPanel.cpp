/*
 * Swaps between editors that are all made up front. The constructor fills editors and editorKinds
 * in step, so one index serves both; showOutput finds that index, binds the editor to the node and
 * records it as current. Hiding the others and placing the current one is left to resizeContent.
 */
#include "editors/outputs/OutputSettingsPanel.h"

OutputSettingsPanel::OutputSettingsPanel()
    : InspectorPanelComponent ("Settings")
{
    for (int i = 0; i < OutputKindView::count(); ++i)
    {
        if (const auto* editor = OutputKindView::get (i).editor)
        {
            addChildComponent (editors.add (editor->create()));
            editorKinds.add (editor);
        }
    }

    caption.setText ({}, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (caption);
}

void OutputSettingsPanel::resizeContent (juce::Rectangle<int> area)
{
    for (auto* editor : editors)
        editor->setVisible (false);

    caption.setVisible (false);
    caption.setBounds (area.getX() + 8, area.getY(), area.getWidth() - 8, 30);

    if (currentEditor != nullptr)
    {
        caption.setVisible (true);
        currentEditor->setVisible (true);
        currentEditor->setBounds (area.getX() + 8, area.getY() + 50, area.getWidth() - 8, area.getHeight() - 50);
    }
}

void OutputSettingsPanel::showOutput (const juce::ValueTree& output)
{
    const auto* view = OutputKindView::find (output.getType());
    // A kind without an editor gives a null pointer, which the constructor never adds, so indexOf
    // returns -1. OwnedArray answers an index out of range with null, and the panel then ends up
    // empty.
    const auto index = view != nullptr ? editorKinds.indexOf (view->editor) : -1;
    juce::String text;
    currentEditor = nullptr;

    if (auto* editor = editors[index])
    {
        view->editor->show (*editor, output);
        currentEditor = editor;
        text = view->editor->caption;
    }

    caption.setText (text, juce::dontSendNotification);
    resized();
}
