#pragma once

#include "core/EngineHost.h"
#include "editors/toolbars/ToolbarViews.h"
#include "ui/IconButton.h"
#include "ui/ZarvinLookAndFeel.h"

/** The arrangement combo box: the text of the current arrangement is
    editable and renames it. The object is its own look and feel, so it can
    hand the combo box a label it listens to. Message thread only. */
class ArrangementSelectorComboBox : public juce::Component, public ZarvinLookAndFeel, public juce::Label::Listener
{
public:
    ArrangementSelectorComboBox();
    ~ArrangementSelectorComboBox() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }

    void resized() override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void labelTextChanged (juce::Label*) override;

private:
    juce::ComboBox comboBox;
    juce::Label* textLabel = nullptr;
};

/** The left end of the main toolbar: the arrangement selector and the new,
    associated-files and delete buttons. It follows the project's root node;
    choosing an arrangement posts the switch, renaming and deleting change
    the tree without undo. The associated-files button is disabled while its
    view's maker is not installed. Message thread only. */
class ArrangementToolbarComponent : public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::ComboBox::Listener,
                                    private juce::ValueTree::Listener,
                                    private EngineHost::Listener
{
public:
    explicit ArrangementToolbarComponent (juce::ValueTree rootNode);
    ~ArrangementToolbarComponent() override;

    /** Takes the manager's current arrangement again and rebuilds the list. */
    void updateCurrentArrangement();
    void refreshArrangementList();

    ArrangementSelectorComboBox& getSelector() noexcept { return selector; }
    juce::Button& getNewArrangementButton() noexcept { return newArrangementButton; }
    juce::Button& getDeleteArrangementButton() noexcept { return deleteArrangementButton; }
    juce::Button& getAssociatedFilesButton() noexcept { return associatedFilesButton; }
    juce::DialogWindow* getAssociatedFilesDialog() const noexcept { return associatedFilesDialog.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void engineHostChanged() override;

    void askForNewArrangement();
    void deleteCurrentArrangement();
    void showAssociatedFiles();

    juce::ValueTree root;
    juce::ValueTree arrangement;
    ArrangementSelectorComboBox selector;
    IconButton newArrangementButton, deleteArrangementButton, associatedFilesButton;
    juce::Component::SafePointer<juce::DialogWindow> associatedFilesDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangementToolbarComponent)
    JUCE_DECLARE_NON_COPYABLE (ArrangementToolbarComponent)
};
