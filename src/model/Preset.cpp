/*
 * Builds presets from scenes, saves them with their attached files packed inside, and loads them
 * into the running project. A load first unpacks the attachments, on a thread of its own if there
 * are any, then matches or creates devices, and rewrites the device ids in the preset's scenes.
 * Only when every needed device shows up in the device list are the scenes added and the user
 * asked about opening files. The tree, the devices and the dialogs are handled on the message
 * thread; the Installer works on plain copies and reports back through a message callback.
 */
#include "model/Preset.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "model/AnalogLab.h"
#include "model/ArrangementManager.h"
#include "model/AssociatedFiles.h"
#include "model/PresetFiles.h"
#include "model/PresetIds.h"
#include "model/ProjectFiles.h"

#include <atomic>
#include <set>

namespace
{
// File attachments whose name begins with this text are installed as MIDI configurations by
// openAttachments instead of being opened as documents.
const juce::String midiConfigPrefix{"Arturia Midi Config"};

// Sorts without regard to case. A missing list has no children to visit and gives an empty array.
juce::StringArray sortedChildTexts (const juce::ValueTree& list, const juce::Identifier& property)
{
    juce::StringArray texts;

    for (const auto& child : list)
        texts.add (child.getProperty (property).toString());

    texts.sort (true);
    return texts;
}

// The list is passed by value, but a ValueTree is a handle to a shared node, so the children are
// added to the caller's tree.
void appendTokens (juce::ValueTree list, const juce::Identifier& type, const juce::Identifier& property,
                   const juce::String& text, bool lowerCase)
{
    if (text.isEmpty())
        return;

    juce::StringArray tokens;
    // Commas inside double quotes do not split: Live, "Rock, Pop" makes two entries, not three.
    tokens.addTokens (text, ",", "\"");

    for (const auto& token : tokens)
    {
        const auto value = lowerCase ? token.trim().toLowerCase() : token.trim();
        list.appendChild (juce::ValueTree (type, {{property, value}}), nullptr);
    }
}

/** Nodes of a type anywhere below root; with descend false the subtree of a
    collected node is not searched further. */
void collect (const juce::ValueTree& root, const juce::Identifier& type, bool descend,
              juce::Array<juce::ValueTree>& nodes)
{
    for (const auto& child : root)
    {
        if (child.hasType (type))
        {
            // Parents come before their nested matches. The array holds handles, not copies, so a
            // property set on an entry changes the searched tree.
            nodes.add (child);

            if (!descend)
                continue;
        }

        collect (child, type, descend, nodes);
    }
}

// A node without an id counts as id 0.
int deviceIdOf (const juce::ValueTree& node)
{
    return (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
}
} // namespace

//==============================================================================
Preset::Preset()
    : PropertyOwner (PresetIds::PRESET)
{
    addProperty (PresetIds::Name, "");
    addProperty (PresetIds::Creator, "");
    addProperty (PresetIds::Description, "");
    addProperty (PresetIds::ZarvinVersion, "1.0.8");
    addProperty (PresetIds::DateCreated, "Unknown Date");
    addProperty (PresetIds::OS, "Windows");

    // The getters, setters and load steps look these lists up by name and append to them without
    // checking that they exist.
    addRequiredChild (PresetIds::SCENELIST);
    addRequiredChild (PresetIds::ASSOCIATEDPROJECTLIST);
    addRequiredChild (PresetIds::DEVICELIST);
    addRequiredChild (PresetIds::REQUIREMENTLIST);
    addRequiredChild (PresetIds::TAGLIST);
}

Preset::~Preset() = default;

// load and finishLoading call weak_from_this, which works only on an object owned by a shared_ptr,
// so presets are made through here.
std::shared_ptr<Preset> Preset::createShared (const juce::ValueTree& presetTree)
{
    std::shared_ptr<Preset> preset (new Preset());
    preset->setTree (presetTree);
    return preset;
}

std::shared_ptr<Preset> Preset::createEmpty()
{
    return createShared (juce::ValueTree (PresetIds::PRESET));
}

//==============================================================================
juce::String Preset::getName() const
{
    return getProperty (PresetIds::Name).toString();
}

juce::String Preset::getCreator() const
{
    return getProperty (PresetIds::Creator).toString();
}

juce::String Preset::getDescription() const
{
    return getProperty (PresetIds::Description).toString();
}

juce::StringArray Preset::getTags() const
{
    return sortedChildTexts (getTree().getChildWithName (PresetIds::TAGLIST), PresetIds::tagName);
}

juce::StringArray Preset::getRequirements() const
{
    return sortedChildTexts (getTree().getChildWithName (PresetIds::REQUIREMENTLIST), PresetIds::requirementName);
}

juce::StringArray Preset::getDeviceNames() const
{
    juce::StringArray names;

    // Two devices of one type appear as one name.
    for (const auto& device : getTree().getChildWithName (PresetIds::DEVICELIST))
        names.addIfNotAlreadyThere (
            DeviceManager::getDeviceTypeDisplayName (device.getProperty (DeviceIds::DeviceType).toString()));

    return names;
}

// Works on a bare tree, so no Preset has to be made for the test. One attachment for another
// system is enough to refuse; a preset without attachments passes.
bool Preset::isSupportedOnThisSystem (const juce::ValueTree& presetTree)
{
    for (const auto& attachment : presetTree.getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST))
        if ((int) attachment.getProperty (PresetIds::ResourceType, 0) == PresetIds::otherSystemResource)
            return false;

    return true;
}

//==============================================================================
void Preset::setName (const juce::String& name)
{
    setProperty (PresetIds::Name, name.trim());

    auto scenes = getTree().getChildWithName (PresetIds::SCENELIST);

    // Several scenes keep their own titles here; addScenesToArrangement numbers them when the
    // preset is loaded.
    if (scenes.getNumChildren() == 1)
        scenes.getChild (0).setProperty (ModelIds::Title, name, nullptr);
}

void Preset::setCreator (const juce::String& text)
{
    setProperty (PresetIds::Creator, text);
}

void Preset::setDescription (const juce::String& text)
{
    setProperty (PresetIds::Description, text);
}

void Preset::setTags (const juce::String& text)
{
    appendTokens (getTree().getChildWithName (PresetIds::TAGLIST), PresetIds::TAG, PresetIds::tagName, text, true);
}

void Preset::setRequirements (const juce::String& text)
{
    appendTokens (getTree().getChildWithName (PresetIds::REQUIREMENTLIST), PresetIds::REQUIREMENT,
                  PresetIds::requirementName, text, false);
}

void Preset::deletePresetFile()
{
    // Only the user's own presets can be deleted. The absolute path test also comes before the
    // File is made, as juce::File expects a full path.
    if (filePath.isEmpty() || !userPreset || !juce::File::isAbsolutePath (filePath))
        return;

    const juce::File file (filePath);

    if (file.existsAsFile())
        file.deleteFile();
}

//==============================================================================
void Preset::addScene (const juce::ValueTree& sceneNode)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto tree = getTree();
    // A copy, because a node can have only one parent and the scene must stay where it is in the
    // project.
    tree.getChildWithName (PresetIds::SCENELIST).appendChild (sceneNode.createCopy(), nullptr);

    juce::Array<juce::ValueTree> identifiers;
    // Searches the whole preset, so the devices of scenes added earlier are looked at again; the
    // test for listed ids below keeps them from being added twice.
    collect (tree, ModelIds::INPUTIDENTIFIER, false, identifiers);

    std::set<int> usedIds;

    for (const auto& identifier : identifiers)
        usedIds.insert (deviceIdOf (identifier));

    auto* devices = DeviceManager::getInstance();
    auto deviceList = tree.getChildWithName (PresetIds::DEVICELIST);

    for (const auto& node : devices->getState())
    {
        if (!node.hasType (ModelIds::DEVICE))
            continue;

        const int id = deviceIdOf (node);

        // If the scenes use ids 3 and 5 and 3 is already listed, only device 5 is added.
        if (usedIds.count (id) == 0 || deviceList.getChildWithProperty (DeviceIds::DeviceUniqueId, id).isValid())
            continue;

        // A device node without a live object is left out, since the device itself has to prepare
        // its node for the preset.
        if (auto device = devices->getDevice (id))
        {
            // The preparation may change the node, so it is done on a copy and the project's
            // device keeps its settings.
            auto copy = node.createCopy();
            device->prepareTreeForPreset (copy);
            deviceList.appendChild (copy, nullptr);
        }
    }
}

// The hour is not padded, minutes and seconds are: 14:05:09 ends as "2:05:09pm" and seven minutes
// past midnight as "12:07:00am".
juce::String Preset::formatDate (const juce::Time& time)
{
    const auto hours = time.getHoursInAmPmFormat();
    return juce::String (time.getDayOfMonth()) + " " + time.getMonthName (true) + " " + juce::String (time.getYear()) +
           " " + juce::String (hours) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":" +
           juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.isAfternoon() ? "pm" : "am");
}

bool Preset::save (const juce::StringArray& attachmentPaths,
                   const std::unordered_map<juce::uint64, juce::String>& launchFiles)
{
    JUCE_ASSERT_MESSAGE_THREAD

    setProperty (PresetIds::DateCreated, formatDate (juce::Time::getCurrentTime()));
    auto attachments = getTree().getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST);

    for (const auto& path : attachmentPaths)
    {
        if (!juce::File::isAbsolutePath (path) || !path.startsWithChar ('/'))
        {
            DialogService::showNotice ("Cannot create preset", "Bad path to associated file \n " + path,
                                       DialogService::Icon::NoIcon);
            return false;
        }

        const juce::File file (path);
        juce::ValueTree node (PresetIds::ASSOCIATEDPROJECT);

        if (file.isDirectory())
        {
            // Launch files are keyed by the folder's file identifier, not its path. A folder
            // without an entry ends the save, as loading would not know which of its files to
            // open.
            const auto launch = launchFiles.find ((juce::uint64) file.getFileIdentifier());

            if (launch == launchFiles.end())
                return false;

            node.setProperty (PresetIds::ResourceType, (int) PresetIds::folderResource, nullptr);
            node.setProperty (PresetIds::TargetFileToLoad, launch->second, nullptr);
        }
        else
        {
            node.setProperty (PresetIds::ResourceType, (int) PresetIds::fileResource, nullptr);
        }

        juce::String data;

        // An attachment that vanished or cannot be read stops the save; the builder says so.
        if (!PresetFiles::packAttachment (file, data))
            return false;

        node.setProperty (PresetIds::FileName, file.getFileName(), nullptr);
        node.setProperty (PresetIds::FileData, data, nullptr);
        attachments.appendChild (node, nullptr);
    }

    return ProjectFiles::browseAndSaveTree (getTree(), "*.preset");
}

//==============================================================================
struct Preset::Attachment
{
    // One of the PresetIds resource types; collectAttachments has already turned unknown values
    // into fileResource.
    int type = 0;
    juce::String name;
    juce::String data;
    juce::String launchFile;
};

// The outcome of install. An error text means failure, and toOpen is then empty. otherSystem is no
// failure: the load goes on and adopt shows a notice.
struct Preset::Installation
{
    juce::File folder;
    std::vector<Opening> toOpen;
    juce::String error;
    bool cancelled = false;
    bool otherSystem = false;
};

/** Unpacks a load's attachments on a thread of its own and hands the result
    to the message thread. Deleting it stops the work and waits for it. */
class Preset::Installer final : private juce::Thread
{
public:
    Installer (std::vector<Attachment> toInstall, juce::File loadFolder, const PresetFiles::Limits& l,
               std::function<void()> whenDone)
        : juce::Thread ("Preset attachments")
        , attachments (std::move (toInstall))
        , folder (std::move (loadFolder))
        , limits (l)
        , done (std::move (whenDone))
    {
        // Started in the body, when all members, including those declared below, have been built
        // and run can use them.
        startThread();
    }

    // The thread uses this object's members, so the wait has no time limit: they must not go while
    // run is still working.
    ~Installer() override { stopThread (-1); }

    // Only raises the flag and returns at once; the unpacking sees it through progress.shouldStop.
    void cancel() { signalThreadShouldExit(); }

    double getFraction() const noexcept { return fraction.load(); }

    /** Only once the thread has said it is done. */
    Installation takeResult()
    {
        // The callback is posted from inside run, so the thread may not have ended when the
        // message thread gets here. Waiting for it makes the result ready to move.
        stopThread (-1);
        return std::move (result);
    }

private:
    void run() override
    {
        // The lambdas refer to this local and to the Installer, so progress must not be used after
        // install has returned.
        std::atomic<juce::int64> written{0};
        PresetFiles::Progress progress;
        progress.shouldStop = [this] { return threadShouldExit(); };
        progress.wrote = [this, &written] (juce::int64 bytes)
        {
            written += bytes;
            const auto all = total.load();
            // Shows 3 MB of 12 MB as 0.25. While the total is 0 the answer is 1.0, which avoids
            // dividing by zero.
            fraction = all > 0 ? (double) written.load() / (double) all : 1.0;
        };

        // The result is stored before the callback is posted, so installerFinished finds it
        // complete. The posted function is a copy and does not need the Installer to live on.
        result = Preset::install (attachments, folder, limits, &progress, &total);
        juce::MessageManager::callAsync (done);
    }

    const std::vector<Attachment> attachments;
    const juce::File folder;
    const PresetFiles::Limits limits;
    const std::function<void()> done;
    std::atomic<double> fraction{0.0};
    std::atomic<juce::int64> total{0};
    Installation result;
};

// Copies the values out of the tree on the message thread, so that the Installer's thread does not
// have to read a tree that may change.
std::vector<Preset::Attachment> Preset::collectAttachments() const
{
    std::vector<Attachment> attachments;

    for (const auto& node : getTree().getChildWithName (PresetIds::ASSOCIATEDPROJECTLIST))
    {
        Attachment attachment;
        attachment.type = (int) node.getProperty (PresetIds::ResourceType, 0);
        attachment.name = node.getProperty (PresetIds::FileName).toString();
        attachment.data = node.getProperty (PresetIds::FileData).toString();
        attachment.launchFile = node.getProperty (PresetIds::TargetFileToLoad).toString();

        // Unknown or missing types are treated as single files, so install has only three cases to
        // handle.
        if (attachment.type != PresetIds::folderResource && attachment.type != PresetIds::otherSystemResource)
            attachment.type = PresetIds::fileResource;

        attachments.push_back (std::move (attachment));
    }

    return attachments;
}

// Uses nothing but its arguments, which lets it run on the Installer's thread as well as directly
// on the message thread. progress and totalBytes may be null.
Preset::Installation Preset::install (const std::vector<Attachment>& attachments, const juce::File& folder,
                                      const PresetFiles::Limits& limits, const PresetFiles::Progress* progress,
                                      std::atomic<juce::int64>* totalBytes)
{
    Installation installation;
    installation.folder = folder;

    // Every failure leaves through here: the load folder goes with whatever was already unpacked,
    // and no file is left on the list to open.
    const auto fail = [&] (const juce::Result& reason)
    {
        folder.deleteRecursively();
        installation.toOpen.clear();
        installation.cancelled = PresetFiles::isCancellation (reason);
        installation.error = reason.getErrorMessage();
        return installation;
    };

    // All attachments together are checked against the limits before anything is written.
    PresetFiles::Totals totals;

    for (const auto& attachment : attachments)
    {
        // The flag is true for the two kinds that hold a packed folder and false for a single
        // file.
        const auto checked =
            PresetFiles::addToTotals (attachment.data, attachment.type != PresetIds::fileResource, totals, limits);

        if (checked.failed())
            return fail (checked);
    }

    if (folder == juce::File())
        return fail (juce::Result::fail ("No folder could be made for the preset's files"));

    // Published before the first byte is written, so that the progress fraction has its divisor.
    if (totalBytes != nullptr)
        *totalBytes = totals.bytes;

    // Checked before writing, so a full disk is reported at once and not halfway through. The size
    // shown is whole megabytes plus one: 2.5 MB reads as 3, and a few kilobytes as 1 instead of 0.
    if (totals.bytes > 0 && folder.getBytesFreeOnVolume() < totals.bytes)
        return fail (juce::Result::fail ("There is not enough free disk space for the preset's files (" +
                                         juce::String (totals.bytes / (1024 * 1024) + 1) + " MB)"));

    for (const auto& attachment : attachments)
    {
        // Everything stays inside the load folder: a name with a path is skipped.
        if (!PresetFiles::isPlainFileName (attachment.name))
            continue;

        if (attachment.type != PresetIds::fileResource)
        {
            const auto attachmentFolder = folder.getChildFile (attachment.name);
            const auto result = PresetFiles::unpackToFolder (attachment.data, attachmentFolder, limits, progress);

            if (result.failed())
                return fail (result);

            // The folder is unpacked, but nothing in it is put on the list to open.
            if (attachment.type == PresetIds::otherSystemResource)
            {
                installation.otherSystem = true;
                continue;
            }

            // The launch file is looked up inside the unpacked folder. If it does not exist, the
            // files stay in place and nothing is opened for this attachment; the load does not
            // fail.
            const auto launchFile = PresetFiles::resolveInside (attachmentFolder, attachment.launchFile);

            if (launchFile.existsAsFile())
                installation.toOpen.push_back ({launchFile, false, {}});

            continue;
        }

        const auto written = PresetFiles::unpackToFile (attachment.data, folder, attachment.name, limits, progress);

        // unpackToFile returns a file and no reason, so a stop has to be asked for here, before an
        // empty result is taken for a write error.
        if (progress != nullptr && progress->shouldStop != nullptr && progress->shouldStop())
            return fail (juce::Result::fail ("Cancelled"));

        if (written == juce::File())
            return fail (juce::Result::fail ("The attached file " + attachment.name + " could not be written"));

        if (attachment.name.startsWith (midiConfigPrefix))
            installation.toOpen.push_back ({written, true, AnalogLab::configNameFromFileName (written.getFileName())});
        else
            installation.toOpen.push_back ({written, false, {}});
    }

    return installation;
}

// Called only for an installation without an error. It hands the files to openAttachments and
// keeps the folder so that finishLoading can delete it if the devices never appear.
void Preset::adopt (Installation installation)
{
    toOpen = std::move (installation.toOpen);
    loadFolder = installation.folder;

    if (installation.otherSystem)
        DialogService::showNotice ("Unsupported Preset", "This preset cannot be loaded on this operating system",
                                   DialogService::Icon::NoIcon);
}

// Without attachments the install step runs right here. Otherwise this returns once the Installer
// and its progress window are running, and installerFinished carries on. While an Installer
// exists, further calls do nothing.
void Preset::load()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (installer != nullptr)
        return;

    loadAttempts = 0;
    toOpen.clear();
    auto attachments = collectAttachments();

    if (attachments.empty())
    {
        juce::String error;

        // Even with nothing to unpack a load folder is needed; if it could not be made, the load
        // ends here.
        if (!installAttachments (error))
        {
            DialogService::showNotice ("Could Not Load Preset", "This preset could not be loaded.\n" + error,
                                       DialogService::Icon::NoIcon);
            return;
        }

        finishLoading (setUpDevices());
        return;
    }

    const auto folder = PresetFiles::makeLoadFolder();
    // The callbacks below hold only a weak reference, as the preset may be gone when the thread or
    // the window calls them.
    std::weak_ptr<Preset> weak = weak_from_this();
    cancelRequested = false;

    // The thread starts inside the constructor, but its callback has to wait for the message loop,
    // so it cannot arrive before the pointer is assigned.
    installer = std::make_unique<Installer> (std::move (attachments), folder, limits,
                                             [weak]
                                             {
                                                 if (auto preset = weak.lock())
                                                     preset->installerFinished();
                                             });

    DialogService::ProgressRequest request;
    request.title = "Loading Preset";
    request.message = "Unpacking the files of " + getName().quoted() + "...";
    request.fraction = [weak]
    {
        auto preset = weak.lock();
        return preset != nullptr && preset->installer != nullptr ? preset->installer->getFraction() : 1.0;
    };
    request.cancel = [weak]
    {
        if (auto preset = weak.lock())
            if (preset->installer != nullptr)
            {
                // Nothing is cleaned up here. The thread still reports when it has stopped, and
                // installerFinished then removes the files and closes the window.
                preset->cancelRequested = true;
                preset->installer->cancel();
            }
    };
    progressWindow = DialogService::showProgress (request);
}

void Preset::installerFinished()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (installer == nullptr)
        return;

    // The result is taken before the Installer is deleted. With the pointer cleared, load can be
    // called again, whichever way this one ends.
    auto installation = installer->takeResult();
    installer.reset();
    progressWindow.reset();

    // A Cancel counts even when the work was done by the time it was heard.
    if (installation.cancelled || cancelRequested)
    {
        // Needed when the unpacking had succeeded before the cancel was noticed, because install
        // deletes the folder only on failure.
        if (installation.folder != juce::File())
            installation.folder.deleteRecursively();

        return;
    }

    if (installation.error.isNotEmpty())
    {
        DialogService::showNotice ("Could Not Load Preset", "This preset could not be loaded.\n" + installation.error,
                                   DialogService::Icon::NoIcon);
        return;
    }

    adopt (std::move (installation));
    finishLoading (setUpDevices());
}

// The direct form of the install step: it blocks the caller, reports no progress and cannot be
// cancelled. load uses it only when there are no attachments.
bool Preset::installAttachments (juce::String& error)
{
    auto installation = install (collectAttachments(), PresetFiles::makeLoadFolder(), limits, nullptr);

    if (installation.error.isNotEmpty())
    {
        error = installation.error;
        toOpen.clear();
        return false;
    }

    adopt (std::move (installation));
    return true;
}

// Finds or creates a device for each preset device and rewrites the scenes to the new ids. If
// preset device 7 matches running device 2 and preset device 9 is created as 4, references to 7
// become 2, those to 9 become 4, and the result is 2, 4.
juce::Array<int> Preset::setUpDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* manager = DeviceManager::getInstance();
    auto tree = getTree();

    juce::Array<juce::ValueTree> references;
    // Nested nodes are collected too, because every reference has to be rewritten. They are
    // gathered as handles, so the changes at the end land in the preset's scenes.
    collect (tree.getChildWithName (PresetIds::SCENELIST), ModelIds::INPUTIDENTIFIER, true, references);
    collect (tree.getChildWithName (PresetIds::SCENELIST), ModelIds::DEVICEFEEDBACKOUTPUT, true, references);

    // A copy of the list: the "DeviceManager" thread may append to it meanwhile.
    std::vector<std::shared_ptr<Device>> running;

    for (int i = 0; i < manager->getNumDevices(); ++i)
        if (auto device = manager->getDeviceAt (i))
            running.push_back (device);

    std::unordered_map<int, int> idMap;
    std::set<const Device*> taken;
    const auto presetDevices = tree.getChildWithName (PresetIds::DEVICELIST);

    for (const auto& presetDevice : presetDevices)
    {
        const auto type = presetDevice.getProperty (DeviceIds::DeviceType).toString();

        for (const auto& device : running)
        {
            // A running device serves one preset device at most: two equal controllers in the
            // preset need two running ones, or the second is created anew.
            if (taken.count (device.get()) != 0 || device->getDeviceType().toString() != type ||
                !device->matchesPresetDevice (presetDevice))
                continue;

            device->importPresetDevice (presetDevice);
            taken.insert (device.get());
            idMap[deviceIdOf (presetDevice)] = device->getDeviceUniqueId();
            break;
        }
    }

    // New ids are drawn against the project's devices and the ids given out here.
    juce::ValueTree usedIds (ModelIds::DEVICEMANGER);

    for (const auto& node : manager->getState())
        usedIds.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceUniqueId, deviceIdOf (node)}}),
                             nullptr);

    for (const auto& presetDevice : presetDevices)
    {
        const int oldId = deviceIdOf (presetDevice);

        // Skips devices already matched, and also a second preset device with the same old id, as
        // one id can lead to only one device.
        if (idMap.count (oldId) != 0)
            continue;

        const int newId = Device::createUniqueDeviceId (usedIds);

        // Without an id the device is not created and not added to the result, so finishLoading
        // does not wait for it.
        if (newId == Device::noFreeDeviceId)
            continue;

        // Reserved at once, because the new device may reach the manager's list later and the next
        // round must not draw the same id.
        usedIds.appendChild (juce::ValueTree (ModelIds::DEVICE, {{DeviceIds::DeviceUniqueId, newId}}), nullptr);

        auto copy = presetDevice.createCopy();
        copy.setProperty (DeviceIds::DeviceUniqueId, newId, nullptr);
        manager->createDevice (copy);
        idMap[oldId] = newId;
    }

    for (auto& reference : references)
    {
        // Each reference is looked up once by its old id. With 7 to 2 and 2 to 4 in the map, a
        // reference to 7 ends at 2 and is not carried on to 4.
        const auto mapped = idMap.find (deviceIdOf (reference));

        if (mapped != idMap.end())
            reference.setProperty (DeviceIds::DeviceUniqueId, mapped->second, nullptr);
    }

    juce::Array<int> ids;

    for (const auto& entry : idMap)
        ids.addIfNotAlreadyThere (entry.second);

    // The map has no fixed order; sorting gives the caller the same order every time.
    ids.sort();
    return ids;
}

// Waits until every id from setUpDevices is in the device list, then completes the load. An empty
// id list is ready at once.
void Preset::finishLoading (juce::Array<int> deviceIds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto state = DeviceManager::getInstance()->getState();
    bool ready = true;

    for (const int id : deviceIds)
        if (!state.getChildWithProperty (DeviceIds::DeviceUniqueId, id).isValid())
            ready = false;

    if (!ready)
    {
        // Checks happen at once, after about 200 ms and after about 400 ms; the third miss gives
        // up and removes the unpacked files.
        if (++loadAttempts >= 3)
        {
            if (loadFolder != juce::File())
                loadFolder.deleteRecursively();

            toOpen.clear();
            DialogService::showNotice ("Could Not Load Preset", "This preset could not be loaded.",
                                       DialogService::Icon::NoIcon);
            return;
        }

        std::weak_ptr<Preset> weak = weak_from_this();
        // A timer instead of a wait, so the message thread stays free while the devices are being
        // added. The ids are copied into the callback.
        juce::Timer::callAfterDelay (200,
                                     [weak, deviceIds]
                                     {
                                         if (auto preset = weak.lock())
                                             preset->finishLoading (deviceIds);
                                     });
        return;
    }

    // The device ids in the scenes were rewritten before this point, so the arrangement receives
    // scenes that refer to existing devices.
    addScenesToArrangement();
    openAttachments();

    if (onLoaded)
        onLoaded();
}

void Preset::addScenesToArrangement()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto scenes = getTree().getChildWithName (PresetIds::SCENELIST);
    const auto name = getName();
    const auto description = getDescription();
    const int count = scenes.getNumChildren();
    auto& arrangement = ArrangementManager::getInstance()->getArrangement();

    for (int i = 0; i < count; ++i)
    {
        auto scene = scenes.getChild (i);
        // A preset "Live" with three scenes gives "Live 1", "Live 2" and "Live 3"; a single scene
        // is just "Live".
        scene.setProperty (ModelIds::Title, count > 1 ? name + " " + juce::String (i + 1) : name, nullptr);
        scene.setProperty (ModelIds::Description, description, nullptr);
        arrangement.duplicateScene (scene, false, i == 0);
    }
}

void Preset::openAttachments()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto opening = std::move (toOpen);
    toOpen.clear();

    juce::StringArray names;
    bool startsInstrument = false;

    for (const auto& item : opening)
    {
        if (item.isMidiConfig)
            startsInstrument = true;
        else if (AssociatedFiles::mayOpen (item.file.getFullPathName()))
            names.add (item.file.getFileName());
    }

    // However many configurations there are, the question names the instrument once.
    if (startsInstrument)
        names.add ("Analog Lab V, with the preset's MIDI configuration");

    if (names.isEmpty())
        return;

    // Opening a file starts its program: never without the user's yes.
    DialogService::Question question;
    question.title = "Open Preset Files?";
    question.message = "This preset opens:\n\n" + names.joinIntoString ("\n") + "\n\nOpen them now?";
    question.buttons = {"Open", "Don't Open"};
    question.icon = DialogService::Icon::QuestionIcon;

    // 1 stands for the first button. Any other answer opens nothing, but the scenes have already
    // been added and stay.
    if (DialogService::askQuestion (question) != 1)
        return;

    for (const auto& item : opening)
    {
        if (item.isMidiConfig)
        {
            // Installed before the launch, so that the configuration is in place when the
            // instrument starts.
            AnalogLab::installMidiConfig (item.file, item.midiConfigName);
            AnalogLab::launch();
        }
        else
        {
            AssociatedFiles::open ({item.file.getFullPathName()});
        }
    }
}
