#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvin
{

/** The program's top-level window. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name)
        : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        centreWithSize (1280, 800);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class ZarvinApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zarvin"; }
    const juce::String getApplicationVersion() override { return ZARVIN_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override { mainWindow = std::make_unique<MainWindow> (getApplicationName()); }
    void shutdown() override { mainWindow.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace zarvin

START_JUCE_APPLICATION (zarvin::ZarvinApplication)
