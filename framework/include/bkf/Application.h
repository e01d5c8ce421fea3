#pragma once

#include <bkf/AudioSystem.h>
#include <bkf/TimeSpan.h>
#include <bkf/VideoDisplay.h>
#include <bkf/Window.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bkf {

struct Event;
class RenderTarget;

enum class MessageBoxType
{
    Error = 0,
    Warning = 1,
    Information = 2,
};

/// The base of a program: owns the window, the audio system and the render target, and runs the
/// fixed-step main loop that calls the hooks a program overrides.
class Application
{
public:
    /// Reads the current time for the main loop.
    using Clock = std::function<TimeSpan()>;
    /// Lets at least the given time pass on the main loop's clock.
    using Wait = std::function<void(TimeSpan)>;

    /// Opens the audio device; the window opens in `onInit`.
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    /// Runs until the done flag is set: every update gets exactly one fixed step of 17 ms, and one
    /// frame is rendered per pass, the first one before any update. After the first frame, a pass
    /// waits until at least one step is due, so no frame is drawn without an update before it.
    void run();
    /// Hands the pending window events to `onEvent` (quit events to `onQuit`), until the window
    /// has none left or the debug UI takes one.
    void processEvents();
    /// Asks to quit through `onQuit`.
    void quit();

    Window& getWindow() { return m_window; }
    AudioSystem& getAudioSystem() { return m_audioSystem; }
    /// The render window; exists from `run` on.
    RenderTarget& getRenderTarget() { return *m_renderTarget; }
    /// Frames per second, measured over windows of at least one second; 0 until the first one.
    float getFramesPerSecond() const { return m_framesPerSecond; }
    /// Frames presented by the default `onRender`.
    std::int32_t getRenderedFrameCount() const { return m_renderedFrameCount; }

    /// Replaces the clock that the main loop measures real time with (SDL's millisecond counter by
    /// default; an empty function restores it), and the wait that lets time pass on it until the next
    /// step is due (a sleep by default, also when empty).
    void setClock(Clock clock, Wait wait = {});

    /// Shows a simple modal message box.
    static void showMessageBox(const std::string& title, const std::string& message, MessageBoxType type,
                               Window* window = nullptr);
    /// Shows a modal message box with one button per text and returns the index of the pressed
    /// button, or -1 when the box cannot be shown.
    static int showMessageBox(const std::string& title, const std::string& message, MessageBoxType type,
                              std::initializer_list<std::string> buttons, int returnKeyDefault, int escapeKeyDefault,
                              Window* window = nullptr);

    /// The connected displays, at the first one; initialises SDL when needed.
    static VideoDisplayIterator getVideoDisplays();

protected:
    /// Opens the window with the default configuration.
    virtual void onInit();
    /// Sets the done flag; an override that wants the loop to end calls it.
    virtual void onQuit();
    virtual void onUpdate(const TimeSpan& elapsed);
    /// Runs the debug-UI frame, draws it into the window (also when another framebuffer is still bound)
    /// and presents; an override draws into `target` first and calls it last.
    virtual void onRender(RenderTarget& target);
    virtual void onImGuiRender();
    virtual void onEvent(Event& event);

private:
    TimeSpan now() const;
    void sleepFor(TimeSpan duration) const;

    Window m_window;
    AudioSystem m_audioSystem;
    bool m_done{false};
    float m_framesPerSecond{0.0f};
    std::int32_t m_renderedFrameCount{0};
    std::unique_ptr<RenderTarget> m_renderTarget;
    Clock m_clock;
    Wait m_wait;
};

namespace priv {

/// One button of a message box as SDL shows it.
struct MessageBoxButton
{
    int id;
    std::uint32_t flags;
    std::string text;
};

/// The SDL message-box flag of a box type (none for an unknown type).
std::uint32_t toMessageBoxFlags(MessageBoxType type);
/// One button per text, numbered from 0; the return-key default wins over the escape-key default.
std::vector<MessageBoxButton> makeMessageBoxButtons(std::initializer_list<std::string> texts, int returnKeyDefault,
                                                    int escapeKeyDefault);

} // namespace priv

} // namespace bkf
