// Any bytes as the archive of a preset's folder attachment, attached twice
// beside a file attachment, installed as loading a preset installs them: the
// checks of all attachments together, then the unpacking. Nothing may be
// written outside the load folder, a refused preset leaves nothing behind,
// and nothing may read or write outside its memory (a name that is not
// strict UTF-8 once overflowed a heap block when the folder was listed).

#include "FuzzSupport.h"
#include "model/Preset.h"
#include "model/PresetFiles.h"
#include "model/PresetIds.h"
#include "platform/PrivateTempFolder.h"

#include <cstdint>

using FuzzSupport::check;

namespace
{
juce::ValueTree attachment (const juce::String& name, int type, const juce::String& data)
{
    return juce::ValueTree (PresetIds::ASSOCIATEDPROJECT, {{PresetIds::FileName, name},
                                                           {PresetIds::ResourceType, type},
                                                           {PresetIds::FileData, data},
                                                           {PresetIds::TargetFileToLoad, "Set.als"}});
}

/** The preset binds its tree on the message thread, as the program does;
    load folders go to a scratch folder of the run. */
struct Setup
{
    Setup() { PresetFiles::setTemporaryFolder (juce::File (juce::String (scratch.getPath()))); }

    juce::ScopedJuceInitialiser_GUI juce;
    zarvin::platform::PrivateTempFolder scratch;
};

Setup* setup = nullptr;

/** Entries directly in the temporary folder: only load folders, named by the program. */
int countEntries (const juce::File& folder)
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        count += entry.getFile().exists() ? 1 : 0;

    return count;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setup = &FuzzSupport::makeForRun<Setup>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::File temporary (juce::String (setup->scratch.getPath()));

    const auto archive = juce::MemoryBlock (data, size).toBase64Encoding();

    juce::ValueTree list (PresetIds::ASSOCIATEDPROJECTLIST);
    list.appendChild (attachment ("notes.txt", PresetIds::fileResource, "3.gI1X"), nullptr);
    list.appendChild (attachment ("Set A", PresetIds::folderResource, archive), nullptr);
    list.appendChild (attachment ("Set B", PresetIds::folderResource, archive), nullptr);

    PresetFiles::Limits limits;
    limits.maxUnpackedBytes = 4 * 1024 * 1024;
    limits.maxEntries = 512;

    const auto preset = Preset::createShared (juce::ValueTree (PresetIds::PRESET, {}, {list}));
    preset->setLimits (limits);

    const bool checked = PresetFiles::checkArchive (archive, limits).wasOk();
    juce::String error;
    const bool installed = preset->installAttachments (error);

    // What the checks refuse is never installed; a refused load leaves nothing.
    check (checked || !installed);
    check (installed || countEntries (temporary) == 0);

    if (installed)
    {
        const auto folder = preset->getLoadFolder();
        check (folder.getParentDirectory() == temporary && countEntries (temporary) == 1);
        check (folder.getChildFile ("notes.txt").getSize() == 3);
        check (folder.deleteRecursively());
    }

    return 0;
}
