#pragma once

#include "editors/toolbars/ToolbarViews.h"
#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

/** The notes of the current scene: a free-text editor bound to the current
    "SCENE" node's "Description" (written as the user types, without undo),
    and a "Font Size:" selector kept in the per-user setting
    "SceneNotesFontSize" so the notes can be read from a distance on stage.
    The toolbar tells it when the current scene changes; with no current scene
    it keeps showing the scene shown before. Message thread only. */
class SceneNotesComponent : public SceneNotesView
{
public:
    /** The sizes the selector offers; each item's id is its size. */
    static constexpr int fontSizes[] = {12, 14, 16, 18, 20, 24, 28, 32, 36, 44, 52, 60, 72};

    SceneNotesComponent();
    ~SceneNotesComponent() override;

    /** Binds the notes to the current arrangement's current scene, after
        writing what the editor holds into the scene shown before. */
    void updateScene() override;

    /** The listed size a stored setting stands for: itself when listed, else
        the nearest listed size (an absent setting reads as the smallest). */
    static int listedFontSize (int storedSize);

    const juce::ValueTree& getScene() const noexcept { return scene; }
    juce::TextEditor& getNotesEditor() noexcept { return notesEditor; }
    ZarvinComboBox& getFontSizeBox() noexcept { return fontSizeBox; }

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void applyFontSize (int size);

    juce::ValueTree scene;
    /** The scene's "Description" while bound: a second holder of the value,
        so the editor writes every change through at once. */
    juce::Value description;
    juce::TextEditor notesEditor;
    ZarvinComboBox fontSizeBox;
    RegularLabel fontSizeLabel;

    JUCE_DECLARE_NON_COPYABLE (SceneNotesComponent)
};
