#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The program's command vocabulary: the commands with their names, keys and
    enabled and ticked states, the five menus of the menu bar with the
    "Open Recent" and "Auto Save" sub-menus, and what each command does. A base
    of the main component, so one exists per main window. Message thread only. */
class ZarvinCommandTarget : public juce::ApplicationCommandTarget, public juce::MenuBarModel
{
public:
    enum CommandIds
    {
        newProject = 0x2000,
        save = 0x2001,
        saveAs = 0x2002,
        open = 0x2003,
        saveDevice = 0x2004,
        loadDevice = 0x2005,
        gloveSetup = 0x2006,
        mappingOverview = 0x2007,
        importArrangement = 0x2008,
        exportArrangement = 0x2009,
        globalMute = 0x200A,
        about = 0x200B,
        loadPreset = 0x200C,
        createPreset = 0x200D,
        importPreset = 0x200E,
        checkForUpdates = 0x200F,
        sessionEditor = 0x2010,
        performMode = 0x2011,
        newScene = 0x2012,
        newMappingInput = 0x2013,
        newMappingOutput = 0x2014,
        networkAnalyser = 0x2015,
        preferences = 0x2016,
        openAutoSaveFolder = 0x2018,
        emptyAutoSaveFolder = 0x2019,
        connectionHelper = 0x201A,
        arrangementManager = 0x201B,
        oscDestinations = 0x201C,
        documentation = 0x201D,
        giveFeedback = 0x201E,
        communityGroup = 0x201F,
        chatServer = 0x2020,
        hexUniversal = 0x2021,
        hexV1 = 0x2022,
        hexV2 = 0x2023,
    };

    /** Menu item id of the first recent file. */
    static constexpr int recentFilesBaseId = 0xF000;

    /** The web pages the help commands open. */
    struct WebPages
    {
        juce::String documentation{"https://orbek.example/zarvin/documentation"};
        juce::String communityGroup{"https://www.facebook.com/groups/orbekartists"};
        juce::String chatServer{"https://discord.gg/orbek"};
    };

    /** Registers every command (and the application's quit command) with the
        command manager, which installs their default keys; a null manager
        registers nothing. */
    explicit ZarvinCommandTarget (juce::ApplicationCommandManager* commandManager);
    ~ZarvinCommandTarget() override;

    /** The open project's root, whose flags the commands read and toggle. */
    void setProjectTree (juce::ValueTree tree);

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemId, int topLevelMenuIndex) override;

    /** True for the commands that open a window or use a part of the program
        for which the host has no opener (EngineHost::getCommandWindowOpener,
        "Arrangement Manager", "OSC Destinations", "Preferences"...): they are
        listed and shown, but greyed. */
    static bool isUnavailable (juce::CommandID commandId);

    static const WebPages& getWebPages();

    /** Opens a web page in the default browser; only http and https addresses. */
    static bool openWebPage (const juce::String& address);

protected:
    /** Shows the title on the main window, after a successful save. */
    virtual void showWindowTitle (const juce::String& title) = 0;

private:
    void saveProject (bool askForFile);
    void startNewProject();
    void openProject();
    void openRecentFile (int index);
    void saveDeviceFile();
    void loadDeviceFile();
    void importArrangementFile();
    void exportArrangementFile();
    void emptyAutoSaveFolderAsked();
    /** Edit > Delete and the Delete key: what Backspace removes where the keyboard focus is,
        or was before a menu took it. */
    void deleteWhereFocused();
    void toggleRootFlag (const juce::Identifier& flag);

    /** The component of this window that last had the keyboard focus. */
    struct FocusMemory final : private juce::FocusChangeListener
    {
        explicit FocusMemory (ZarvinCommandTarget& owner);
        ~FocusMemory() override;
        void globalFocusChanged (juce::Component* focused) override;

        ZarvinCommandTarget& target;
        juce::Component::SafePointer<juce::Component> lastFocused;
    };

    juce::ApplicationCommandManager* commandManager;
    juce::ValueTree projectTree;
    FocusMemory focusMemory{*this};

    JUCE_DECLARE_NON_COPYABLE (ZarvinCommandTarget)
};
