#pragma once

#include "motion/PostureClassifier.h"
#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** The posture recognition test: after "Begin" it prompts 30 shuffled passes over the device's
    postures; for each the user makes the posture and presses "Store" (or the space bar), and the
    prompt is compared with the posture recognised last. At the end it shows the score and keeps a
    report (times, score, changes per minute, confusions and every recognised posture, under its
    SHA-256 digest), which "Save Results File" writes as text.

    The panel feeds it the recognised postures through logPosture. Message thread only.
*/
class PostureRecognitionTestComponent : public juce::Component
{
public:
    static constexpr int passes = 30;

    enum State
    {
        instructionsShown = 0,
        running = 1,
        resultsShown = 2
    };

    struct LoggedPosture
    {
        int posture;
        juce::int64 timeMs; // milliseconds since 1970
    };

    PostureRecognitionTestComponent (std::weak_ptr<PostureClassifier> classifier, int numPostures);

    void setState (int newState);
    int getState() const noexcept { return state; }

    /** A posture the classifier reported: remembered, and logged with the time while the test runs. */
    void logPosture (int posture);
    int getLastLoggedPosture() const noexcept { return lastLoggedPosture; }

    void setExitAction (std::function<void()> action);

    /** Compares the prompt with the posture recognised last and moves on to the next prompt. */
    void store();
    void saveReport();

    const std::vector<int>& getSequence() const noexcept { return sequence; }
    int getPromptIndex() const noexcept { return promptIndex; }
    int getNumPrompts() const noexcept { return numPrompts; }
    int getCorrectCount() const noexcept { return correctCount; }
    float getScore() const noexcept { return score; }
    const juce::String& getReport() const noexcept { return report; }

    juce::Label& getPromptLabel() noexcept { return promptLabel; }
    juce::Label& getProgressLabel() noexcept { return progressLabel; }
    juce::Label& getResultLabel() noexcept { return resultLabel; }
    juce::Button& getStoreButton() noexcept { return storeButton; }
    juce::Button& getExitButton() noexcept { return exitButton; }
    juce::Button& getBeginButton() noexcept { return beginButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }

    /** numPostures shuffled passes of 0 .. numPostures - 1, no posture twice in a row across passes. */
    static std::vector<int> makeSequence (int numPostures, int numPasses);

    /** The report of a finished test: the digest line, a blank line, then the text. */
    static juce::String buildReport (juce::int64 startTimeMs, juce::int64 endTimeMs, int correctCount, int numPrompts,
                                     const std::map<std::string, int>& errors, const std::vector<LoggedPosture>& log,
                                     const std::function<juce::String (int)>& postureName);

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    juce::String postureName (int posture) const;
    void showPrompt();
    void updateProgress();

    std::weak_ptr<PostureClassifier> postureClassifier;
    const int numPostures;
    int promptIndex = 0;
    int lastLoggedPosture = -1;
    const int numPrompts;
    int correctCount = 0;
    FittedLabel promptLabel;
    RegularLabel progressLabel;
    FittedLabel resultLabel;
    juce::TextEditor instructions;
    ZarvinTextButton storeButton;
    ZarvinTextButton exitButton;
    ZarvinTextButton beginButton;
    ZarvinTextButton saveButton;
    std::vector<int> sequence;
    std::map<std::string, int> errors; // count per confusion text
    int state = instructionsShown;
    juce::String report;
    juce::int64 startTime = 0;
    float score = -1.0f;
    std::vector<LoggedPosture> postureLog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostureRecognitionTestComponent)
};
