#include "editor/PresetFile.h"

#include "generator/StateBlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk
{
namespace
{
const juce::Identifier stateVersionId { "stateVersion" };
constexpr int presetStateVersion = 2;

// Reads a regular file, at most limit + 1 bytes. A named pipe or device would block the message
// thread in open() or read(), so the path is checked before it is opened, and the descriptor,
// opened without waiting, once more (the path may have been swapped in between).
juce::Result readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return juce::Result::fail (errno == ENOENT || path.isEmpty() ? presetLoadReason::missing
                                                                     : presetLoadReason::unreadable);

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (presetLoadReason::notRegular);

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return juce::Result::fail (presetLoadReason::unreadable);

    const auto refuse = [fd] (const char* reason)
    {
        ::close (fd);
        return juce::Result::fail (reason);
    };

    if (::fstat (fd, &info) != 0)
        return refuse (presetLoadReason::unreadable);

    if (! S_ISREG (info.st_mode))
        return refuse (presetLoadReason::notRegular);

    // One byte past the limit tells a file at the limit from a longer one, even one that grows
    // while it is read.
    bytes.reset();
    char chunk[16384];

    while ((juce::int64) bytes.getSize() <= limit)
    {
        const auto want = (size_t) juce::jmin ((juce::int64) sizeof (chunk), limit + 1 - (juce::int64) bytes.getSize());
        const auto n = ::read (fd, chunk, want);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return refuse (presetLoadReason::unreadable);

        if (n == 0)
            break;

        bytes.append (chunk, (size_t) n);
    }

    ::close (fd);
    return juce::Result::ok();
}
// The longest file name, in bytes, the folder's file system takes.
size_t maxFileNameBytes (const juce::File& folder)
{
    const auto n = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return n > 0 ? (size_t) n : 255;
}
} // namespace

juce::String presetFileText (const juce::ValueTree& state)
{
    auto copy = state.createCopy();
    copy.setProperty (stateVersionId, presetStateVersion, nullptr);

    if (auto xml = copy.createXml())
        return xml->toString();

    return {};
}

juce::File presetFileTarget (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.getFileName().endsWithIgnoreCase (presetFileExtension))
        return chosen;

    // Appended, not swapped for what follows a dot: "Pad v1.2" is a name, not an extension.
    return chosen.getSiblingFile (chosen.getFileName() + presetFileExtension);
}

juce::Result savePresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file)
{
    const auto text = presetFileText (savedParameterState (apvts));

    if (text.isEmpty())
        return juce::Result::fail ("The settings could not be turned into a preset.");

    if (file.isDirectory())
        return juce::Result::fail ("A folder of that name is in the way.");

    // Nothing before the extension is a hidden file, which Load's browser never shows.
    if (file.getFileName().equalsIgnoreCase (presetFileExtension))
        return juce::Result::fail (presetSaveReason::noName);

    if (file.getFileName().getNumBytesAsUTF8() > maxFileNameBytes (file.getParentDirectory()))
        return juce::Result::fail (presetSaveReason::nameTooLong);

    // As File::replaceWithText, but a short write must not be moved over the old file. The
    // temporary name is short, so any name the folder takes can be saved through it.
    const auto folder = file.getParentDirectory();
    juce::TemporaryFile temp (file, folder.getNonexistentChildFile (
                                        ".vesk-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                        ".tmp", false));

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return juce::Result::fail ("The folder cannot be written to.");

        const bool written = out.writeText (text, false, false, "\r\n");
        out.flush();

        if (! written || out.getStatus().failed())
            return juce::Result::fail ("The file could not be written completely (is the disk full?).");
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced.");

    return juce::Result::ok();
}

juce::Result loadPresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto read = readRegularFile (file, maxPresetFileBytes, bytes);

    if (read.failed())
        return read;

    if ((juce::int64) bytes.getSize() > maxPresetFileBytes)
        return juce::Result::fail (presetLoadReason::tooLarge);

    if (bytes.getSize() == 0)
        return juce::Result::fail (presetLoadReason::notPreset);

    const auto xml = readStateText (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());

    if (xml == nullptr || ! replaceParameterState (apvts, *xml))
        return juce::Result::fail (presetLoadReason::notPreset);

    return juce::Result::ok();
}

PresetNotice saveFailedNotice (const juce::File& file, const juce::String& reason)
{
    return { "Preset not saved",
             "The preset could not be saved as \"" + file.getFullPathName() + "\".\n\n" + reason, {}, {} };
}

PresetNotice loadFailedNotice (const juce::File& file, const juce::String& reason)
{
    return { "Preset not loaded",
             "The preset \"" + file.getFullPathName() + "\" could not be loaded; the settings are unchanged.\n\n" + reason,
             {}, {} };
}

PresetNotice replaceFileNotice (const juce::File& file)
{
    return { "Replace preset?",
             "\"" + file.getFileName() + "\" already exists in \"" + file.getParentDirectory().getFullPathName()
                 + "\". Do you want to replace it?",
             "Replace", "Cancel" };
}

void presentNotice (const PresetNotice& notice, std::function<void()> onConfirm)
{
    auto callback = juce::ModalCallbackFunction::create ([onConfirm] (int chosen) {
        if (chosen == 1 && onConfirm)
            onConfirm();
    });

    if (notice.confirmButton.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message, {},
                                                nullptr, callback);
        return;
    }

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message,
                                        notice.confirmButton, notice.cancelButton, nullptr, callback);
}
} // namespace vesk
