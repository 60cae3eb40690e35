// The stand-alone application: JUCE's plug-in holder and window, unchanged, inside an application
// class of our own that also starts without a display and saves its state on SIGTERM and SIGINT.

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
#include <csignal>

namespace
{
// Set by the signal handler and read and cleared by the 100 ms timer on the message thread. Being
// atomic, the handler only has to do a single store.
std::atomic<bool> terminateRequested { false };

// Only raises the flag. The state save and the quit happen later, from timerCallback, on the
// message thread.
extern "C" void onTerminateSignal (int)
{
    terminateRequested.store (true);
}

bool hasDisplay()
{
    // A null primary display counts as no display, and that sends initialise down the headless
    // branch.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

class VeskStandaloneApp final : public juce::JUCEApplication,
                                private juce::Timer
{
public:
    VeskStandaloneApp()
    {
        // The window and the headless holder both read and write their settings through this file,
        // named after the application with a ".settings" suffix.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The handlers go in before a window or holder exists. A signal that arrives this early
        // only raises the flag, and the timer acts on it once the message loop runs.
        std::signal (SIGTERM, onTerminateSignal);
        // JUCE's own Ctrl-C handler quits without saving the processor state; take it over.
        std::signal (SIGINT, onTerminateSignal);
        // The flag is polled every 100 ms, so a signal reaches systemRequestedQuit about one tick
        // later at most.
        startTimer (100);

        if (hasDisplay())
        {
            // The final false tells the window not to take ownership of the settings, which
            // appProperties keeps.
            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                appProperties.getUserSettings(), false);
            mainWindow->setVisible (true);
        }
        else
        {
            // No display: audio only, until the process is told to stop.
            headlessHolder = std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        }
    }

    // The timer stops first so a pending signal can't start another quit. Window and holder are
    // destroyed before saveIfNeeded, so anything they write into the settings on destruction is
    // included.
    void shutdown() override
    {
        stopTimer();
        mainWindow = nullptr;
        headlessHolder = nullptr;
        appProperties.saveIfNeeded();
    }

    // The plug-in state is saved on every request. If modal components had to be cancelled, the
    // request is retried 100 ms later through the application instance, which saves again;
    // otherwise the app quits.
    void systemRequestedQuit() override
    {
        if (auto* holder = currentHolder())
            holder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // Returns the window's holder when there is a window, else the headless one. It is null before
    // initialise and after shutdown.
    juce::StandalonePluginHolder* currentHolder() const
    {
        if (mainWindow != nullptr)
            return mainWindow->getPluginHolder();

        return headlessHolder.get();
    }

    void timerCallback() override
    {
        // exchange clears the flag as it reads it, so each raised flag causes one quit request.
        if (terminateRequested.exchange (false))
            systemRequestedQuit();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> headlessHolder;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VeskStandaloneApp(); }
