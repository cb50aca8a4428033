/*
 * Runs a posture recognition test as a panel with three states. setState switches between
 * instructions, prompts and results, shows the widgets that belong to each and resets the counters
 * on the way into the first two. Recognised postures arrive through logPosture, which keeps the
 * latest one; store compares it with the current prompt, counts a hit or a named confusion and
 * moves on. After the last prompt store sets the score and the report before it enters the results
 * state, and saveReport writes that report to a file.
 */
#include "motion/views/PostureRecognitionTestComponent.h"

#include "core/DialogService.h"
#include "ui/ZarvinLookAndFeel.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <random>

namespace
{
constexpr const char* instructionText =
    "When you click 'Begin', you will be given a sequence of postures to make. Make the posture with your glove "
    "and click 'Store' or press spacebar.";

juce::int64 now()
{
    return juce::Time::currentTimeMillis();
}
} // namespace

// numPrompts is computed from the member numPostures, which works because numPostures is declared
// first and members are initialised in declaration order. A negative count becomes 0; 5 postures
// give 5 * 30 = 150 prompts.
PostureRecognitionTestComponent::PostureRecognitionTestComponent (std::weak_ptr<PostureClassifier> classifier,
                                                                  int numPosturesToUse)
    : postureClassifier (std::move (classifier))
    , numPostures (juce::jmax (0, numPosturesToUse))
    , numPrompts (numPostures * passes)
{
    const juce::Font promptFont (40.0f, juce::Font::bold);

    for (auto* label : {&promptLabel, &resultLabel})
        label->setLargestFont (promptFont);

    // The labels have different classes, so the casts give the braced list the one pointer type
    // that the loop needs.
    for (auto* label : {static_cast<juce::Label*> (&promptLabel), static_cast<juce::Label*> (&progressLabel),
                        static_cast<juce::Label*> (&resultLabel)})
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        // addChildComponent adds the label hidden; setState alone decides what is visible.
        addChildComponent (*label);
    }

    instructions.setReadOnly (true);
    instructions.setMultiLine (true, true);
    instructions.setJustification (juce::Justification::centred);
    instructions.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    instructions.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    instructions.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    instructions.setFont (ZarvinLookAndFeel::getStrongFont());
    instructions.setText (instructionText, false);
    addChildComponent (instructions);

    storeButton.setButtonText ("Store");
    exitButton.setButtonText ("Exit Test");
    beginButton.setButtonText ("Begin");
    saveButton.setButtonText ("Save Results File");

    for (auto* button : {&storeButton, &exitButton, &beginButton, &saveButton})
    {
        // Plain push buttons here: a prompt is stored, not switched on.
        button->setClickingTogglesState (false);
        addChildComponent (*button);
    }

    storeButton.onClick = [this] { store(); };
    beginButton.onClick = [this] { setState (running); };
    saveButton.onClick = [this] { saveReport(); };

    // Without keyboard focus keyPressed would not receive the space bar.
    setWantsKeyboardFocus (true);
    // Comes last because it lays out the widgets set up above; it also draws the first sequence,
    // so the prompts exist before "Begin" is clicked.
    setState (instructionsShown);
}

juce::String PostureRecognitionTestComponent::postureName (int posture) const
{
    // The classifier is locked for each lookup, so one that has gone, or has no owner, gives an
    // empty name instead of a dangling access.
    if (auto classifier = postureClassifier.lock())
        if (auto* owner = classifier->getOwner())
            return owner->getPostureNameValue (classifier.get(), posture).toString();

    return {};
}

void PostureRecognitionTestComponent::setExitAction (std::function<void()> action)
{
    exitButton.onClick = std::move (action);
}

// Each pass is a full permutation of 0 .. count - 1, so every posture is prompted equally often.
// With count 3 and 2 passes a result could be 2 0 1, 0 2 1. A count or number of passes of 0 or
// less gives an empty sequence.
std::vector<int> PostureRecognitionTestComponent::makeSequence (int count, int numPasses)
{
    std::vector<int> result;
    std::vector<int> pass ((size_t) juce::jmax (0, count));

    for (int p = 0; p < numPasses && count > 0; ++p)
    {
        for (int i = 0; i < count; ++i)
            pass[(size_t) i] = i;

        // Shared by the first draw and the redraws. With two postures and a last pass that ended
        // in 1, the order 1 0 is drawn again until it comes out as 0 1.
        const auto shuffle = [&pass]
        {
            std::random_device seed;
            std::mt19937 generator (seed());
            std::shuffle (pass.begin(), pass.end(), generator);
        };

        shuffle();

        // A pass never starts with the posture that ended the last one; one posture alone cannot help it.
        while (count > 1 && !result.empty() && result.back() == pass.front())
            shuffle();

        result.insert (result.end(), pass.begin(), pass.end());
    }

    return result;
}

void PostureRecognitionTestComponent::setState (int newState)
{
    // Stored first, because the visibility lines below and resized() read it.
    state = newState;

    promptLabel.setVisible (state == running);
    progressLabel.setVisible (state == running);
    storeButton.setVisible (state == running);
    exitButton.setVisible (state != resultsShown);
    instructions.setVisible (state == instructionsShown);
    beginButton.setVisible (state == instructionsShown);
    resultLabel.setVisible (state == resultsShown);
    saveButton.setVisible (state == resultsShown);

    if (state == instructionsShown || state == running)
    {
        // The order is drawn when the instructions appear, not at "Begin"; entering the running
        // state twice without them in between repeats the same order.
        if (state == instructionsShown)
            sequence = makeSequence (numPostures, passes);
        else
            startTime = now(); // the test runs from "Begin"

        // The index must be back at 0 before showPrompt and updateProgress read it.
        promptIndex = 0;
        correctCount = 0;
        showPrompt();
        updateProgress();
        report = {};
        errors.clear();
        postureLog.clear();

        // Clicking "Begin" can leave the focus elsewhere, so the panel takes it for the space bar.
        // A component can take focus only while it is showing.
        if (state == running && isShowing())
            grabKeyboardFocus();
    }
    else if (state == resultsShown)
    {
        // Relies on store having set the score before it switched to this state.
        resultLabel.setText (juce::String (score, 2) + "%", juce::dontSendNotification);
    }

    // The layout depends on the state, and a change of state does not alter the panel's size, so
    // the layout is run by hand.
    resized();
}

void PostureRecognitionTestComponent::logPosture (int posture)
{
    // Indices outside the test's postures are ignored, and so are repeats, so the log holds
    // changes rather than single reports: 2, 2, 3, 2 adds three entries. The changes per minute in
    // the report rest on this.
    if (!juce::isPositiveAndBelow (posture, numPostures) || posture == lastLoggedPosture)
        return;

    // Remembered in every state, so a posture already held at "Begin" can answer the first prompt
    // although the log does not list it.
    lastLoggedPosture = posture;

    if (state == running)
        postureLog.push_back ({posture, now()});
}

void PostureRecognitionTestComponent::showPrompt()
{
    // With no postures the sequence is empty and the label keeps its text.
    if (juce::isPositiveAndBelow (promptIndex, (int) sequence.size()))
        promptLabel.setText (postureName (sequence[(size_t) promptIndex]), juce::dontSendNotification);
}

void PostureRecognitionTestComponent::updateProgress()
{
    // Shows the prompts already stored, not the number of the current one, so a test of 150
    // prompts starts at "0 / 150".
    progressLabel.setText (juce::String (promptIndex) + " / " + juce::String (numPrompts), juce::dontSendNotification);
}

void PostureRecognitionTestComponent::store()
{
    // Also makes the call harmless when there is nothing to prompt, since an empty sequence has no
    // valid index.
    if (state != running || !juce::isPositiveAndBelow (promptIndex, (int) sequence.size()))
        return;

    if (!juce::isPositiveAndBelow (lastLoggedPosture, numPostures))
    {
        DialogService::showAlert ("No Postures Received",
                                  "You are storing posture data but we are not receiving anything, please check your "
                                  "glove is recognising postures and try again.",
                                  DialogService::Icon::NoIcon);
        exitButton.triggerClick();
    }

    const int prompt = sequence[(size_t) promptIndex];

    // The key joins both names, so the same mistake made again raises one count, and the map lists
    // the confusions in sorted order. The key is stored as UTF-8, which buildReport decodes again.
    if (lastLoggedPosture == prompt)
        ++correctCount;
    else
        ++errors[(postureName (prompt) + " recognised as " + postureName (lastLoggedPosture)).toStdString()];

    // After the increment the index equals the number of prompts stored. With 150 prompts the
    // 150th store makes it 150 and falls through to the results.
    if (++promptIndex < numPrompts)
    {
        showPrompt();
        updateProgress();
        return;
    }

    // 120 correct out of 150 gives 80. The score and report must be ready before setState shows
    // the results.
    score = numPrompts > 0 ? (float) correctCount / (float) numPrompts * 100.0f : 0.0f;
    report = buildReport (startTime, now(), correctCount, numPrompts, errors, postureLog,
                          [this] (int posture) { return postureName (posture); });
    setState (resultsShown);
}

// Works from its arguments alone and reads no member, so it can be called without a component. The
// body is built first, then the header, and the digest last because it covers both.
juce::String PostureRecognitionTestComponent::buildReport (juce::int64 startTimeMs, juce::int64 endTimeMs, int correct,
                                                           int prompts, const std::map<std::string, int>& confusions,
                                                           const std::vector<LoggedPosture>& log,
                                                           const std::function<juce::String (int)>& nameOf)
{
    juce::String body;
    body << "\n"
         << "-*- POSTURE RECOGNITION ERRORS -*-\n"
         << "\n";

    for (const auto& [confusion, count] : confusions)
        body << juce::String::fromUTF8 (confusion.c_str()) << " (" << count << ")\n";

    body << "\n"
         << "-*- ALL POSTURES RECOGNISED DURING TEST -*-\n"
         << "\n";

    // Time of day with seconds and no date; the start and end times in the header have the date
    // but no seconds.
    for (const auto& entry : log)
        body << juce::Time (entry.timeMs).toString (false, true, true, false) << " - " << nameOf (entry.posture)
             << "\n";

    body << "--END--";

    const float testScore = prompts > 0 ? (float) correct / (float) prompts * 100.0f : 0.0f;
    // Milliseconds to minutes: 90000 * 0.001 / 60 = 1.5, and 45 logged changes then make 30 per
    // minute. A duration of zero, or a negative one after the clock was set back, reports 0
    // instead of dividing by it.
    const double minutes = (double) (endTimeMs - startTimeMs) * 0.001 / 60.0;
    const double changesPerMinute = minutes > 0.0 ? (double) log.size() / minutes : 0.0;

    juce::String header;
    header << "-------\n"
           << "START TIME: " << juce::Time (startTimeMs).toString (true, true, false, false) << "\n"
           << "END TIME: " << juce::Time (endTimeMs).toString (true, true, false, false) << "\n"
           << "DURATION: " << juce::String (minutes, 2) << " minutes\n\n"
           << "SCORE: " << juce::String (testScore, 2) << "%\n"
           << correct << " correct from " << prompts << " tests\n\n"
           << "POSTURE CHANGES PER MINUTE: " << juce::String (changesPerMinute, 2) << "\n\n";

    // The digest is taken over the UTF-8 text with "\n" line ends, before the digest line and the
    // blank line go in front.
    const auto text = header + body;
    return juce::SHA256 (text.toUTF8()).toHexString() + "\n\n" + text;
}

void PostureRecognitionTestComponent::saveReport()
{
    const auto file = DialogService::chooseFileToSave (
        "Save Test Log File", juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*.txt");

    // An empty File means that none was chosen, so nothing is written and no notice appears.
    if (file == juce::File())
        return;

    // Missing parent folders are created first, and a failure there skips the write. The text is
    // written as UTF-8 without a byte order mark, and its line ends become "\r\n".
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithText (report, false, false, "\r\n"))
        DialogService::showNotice ("Save Test Log File", "The test results could not be written to the chosen file.",
                                   DialogService::Icon::NoIcon);
}

bool PostureRecognitionTestComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false for a space with Shift, Ctrl or Alt, or outside a running test, lets the key
    // travel on to the parent components.
    if (key.getKeyCode() == juce::KeyPress::spaceKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && isShowing() && state == running)
    {
        store();
        return true;
    }

    return false;
}

void PostureRecognitionTestComponent::resized()
{
    auto work = getLocalBounds().reduced (20);
    // A panel under 40 pixels wide or high gets an empty area, never a negative one; 400 by 300
    // leaves 360 by 260.
    work.setSize (juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 40));
    auto bottom = work.removeFromBottom (juce::jmin (20, work.getHeight()));

    if (state == instructionsShown)
    {
        instructions.setBounds (work);
        // Each removal shrinks the strip, so the second button gets what the first left: a strip
        // 150 wide gives 100 and then 50, without overlap.
        beginButton.setBounds (bottom.removeFromRight (juce::jmin (100, bottom.getWidth())));
        exitButton.setBounds (bottom.removeFromLeft (juce::jmin (100, bottom.getWidth())));
    }
    else if (state == running)
    {
        progressLabel.setBounds (work.removeFromTop (juce::jmin (20, work.getHeight())));
        promptLabel.setBounds (work);
        storeButton.setBounds (bottom.removeFromRight (juce::jmin (100, bottom.getWidth())));
        exitButton.setBounds (bottom.removeFromLeft (juce::jmin (100, bottom.getWidth())));
    }
    else
    {
        resultLabel.setBounds (work);
        // Centres the button in the panel; the 20 adds the left margin back. At a panel width of
        // 400, (360 - 140) / 2 + 20 = 130, which puts the middle at 200.
        saveButton.setBounds ((work.getWidth() - 140) / 2 + 20, bottom.getY(), 140, 20);
    }
}
