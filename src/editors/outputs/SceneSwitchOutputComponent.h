#pragma once

#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

/** The editor of one "SCENESWITCHOUTPUT" node: which scene of the node's
    arrangement to switch to ("SceneToSwitchTo", counted from 1). It shows the
    node as it was when bound and writes it directly, without the undo
    manager. Message thread only. */
class SceneSwitchOutputComponent : public juce::Component, private juce::ComboBox::Listener
{
public:
    SceneSwitchOutputComponent();
    ~SceneSwitchOutputComponent() override;

    void setOutputTree (const juce::ValueTree& sceneSwitchNode);
    /** One item per scene of the nearest enclosing "ARRANGEMENT", by title. */
    void updateSceneList();

    void resized() override;

    PanelLabel sceneLabel;
    ZarvinComboBox sceneBox;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ValueTree outputTree;
};

/** The editor of one "SYSTEMCONTROLOUTPUT" node: the presentation action. */
class SystemControlOutputComponent : public juce::Component
{
public:
    SystemControlOutputComponent();

    void setOutputTree (const juce::ValueTree& systemControlNode);
    void resized() override;

    PanelLabel actionLabel;
    ZarvinComboBox actionBox;

private:
    juce::ValueTree outputTree;
};
