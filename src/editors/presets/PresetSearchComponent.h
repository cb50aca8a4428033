#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset browser's search box: one text editor with the hint "Search...". */
class PresetSearchComponent : public juce::Component
{
public:
    PresetSearchComponent();

    /** Called after every change of the text. */
    std::function<void()> onChange;

    /** The text in lower case, split at blanks; a pair of double quotes keeps
        what lies between them (quotes included) in one word. */
    juce::StringArray getSearchWords() const;

    static juce::StringArray splitSearchWords (const juce::String& text);

    juce::TextEditor& getEditor() noexcept { return editor; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE (PresetSearchComponent)
};
