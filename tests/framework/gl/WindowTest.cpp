/*
 * Tests Window on a real SDL window with an OpenGL context. The fixture opens a 320 x 200 window
 * with vertical sync off and empties SDL's queue. Most tests then push hand-built SDL events with
 * SDL_PushEvent and read them back through pollEvent, checking how each maps onto bkf::Event
 * fields and which events are passed over. They also check which events the ImGui debug UI keeps,
 * judged by its io flags and its window's area. Other tests cover the GL state after init and
 * activate, window and cursor setters, and how SdlSystem brings SDL up and down as windows come
 * and go.
 */
#include <bkf/Cursor.h>
#include <bkf/Event.h>
#include <bkf/SdlSystem.h>
#include <bkf/Window.h>

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bkf::WindowConfig config;
        config.title = "Window test";
        config.size = {320, 200};
        config.verticalSync = false;
        window = std::make_unique<bkf::Window>();
        // init comes before flushQueue, so the events that opening the window queues can be
        // dropped.
        window->init(config);
        flushQueue();
    }

    // Drops what the window system queued on its own (shown, exposed, focus), so that only the
    // events a test pushes are read.
    static void flushQueue()
    {
        // Pumping first moves what is waiting in the operating system into SDL's queue; without
        // it, those events could arrive later, in the middle of a test's polling.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    static void push(SDL_Event sdl)
    {
        // A failed assertion here returns only from this helper, but the test is still marked
        // failed.
        ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
    }

    static SDL_Event keyEvent(Uint32 type, SDL_Keycode keycode, SDL_Scancode scancode, Uint16 modifiers, Uint8 repeat)
    {
        SDL_Event sdl{};
        sdl.type = type;
        // An arbitrary window id, checked back in event.key.windowId.
        sdl.key.windowID = 7;
        sdl.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.repeat = repeat;
        sdl.key.keysym.sym = keycode;
        sdl.key.keysym.scancode = scancode;
        sdl.key.keysym.mod = modifiers;
        return sdl;
    }

    static SDL_Event mouseButtonEvent(Uint32 type, Uint8 button)
    {
        SDL_Event sdl{};
        sdl.type = type;
        sdl.button.windowID = 3;
        sdl.button.which = 0;
        sdl.button.button = button;
        sdl.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Click count and position are fixed values that the mouse tests compare against.
        sdl.button.clicks = 2;
        sdl.button.x = 11;
        sdl.button.y = 22;
        return sdl;
    }

    std::unique_ptr<bkf::Window> window;
};

TEST_F(WindowTest, OpensWithCurrentGLContextAndBoundVertexArray)
{
    ASSERT_NE(window->getNativeHandle(), nullptr);
    ASSERT_NE(window->getGLContext(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window->getGLContext());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    // Zero would mean no vertex array object is bound after init.
    EXPECT_NE(vertexArray, 0);

    EXPECT_EQ(window->getFramebufferSize(), glm::ivec2(320, 200));
    EXPECT_EQ(window->getSize(), glm::ivec2(320, 200));
    EXPECT_FLOAT_EQ(bkf::Window::dpiScale, 1.0f);
    EXPECT_EQ(window->getTitle(), "Window test");
    EXPECT_TRUE(window->isWindowResizable());
    EXPECT_FALSE(window->isFullscreen());
}

TEST_F(WindowTest, CompilesVersion100Shader)
{
    const char* source = "#version 100\nattribute vec2 a_position;\nvoid main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glDeleteShader(shader);
    EXPECT_EQ(status, GL_TRUE);
}

TEST_F(WindowTest, ActivateMakesContextCurrentAndBindsDefaultFramebuffer)
{
    // Releases the context first, so activate has to make it current again and bind framebuffer 0.
    SDL_GL_MakeCurrent(window->getNativeHandle(), nullptr);
    window->activate();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window->getGLContext());
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}

TEST_F(WindowTest, EmptyQueueGivesNoEvent)
{
    bkf::Event event;
    EXPECT_FALSE(window->pollEvent(event));
}

TEST_F(WindowTest, KeyEventsCarryKeySymbolAndRepeat)
{
    // Modifiers are a bit mask carried through whole, and repeat values 0 and 1 become false and
    // true.
    push(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_LCTRL, 0));
    push(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, 1));
    push(keyEvent(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0));

    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::KeyPressed);
    EXPECT_EQ(event.key.windowId, 7u);
    EXPECT_EQ(event.key.keycode, SDLK_a);
    EXPECT_EQ(event.key.scancode, SDL_SCANCODE_A);
    EXPECT_EQ(event.key.modifiers, static_cast<std::uint32_t>(KMOD_LSHIFT | KMOD_LCTRL));
    EXPECT_FALSE(event.key.repeat);

    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::KeyPressed);
    EXPECT_TRUE(event.key.repeat);

    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::KeyReleased);
    EXPECT_EQ(event.key.keycode, SDLK_ESCAPE);
    EXPECT_EQ(event.key.scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(window->pollEvent(event));
}

TEST_F(WindowTest, EventTimeIsSdlTimestampInMilliseconds)
{
    SDL_Event sdl{};
    sdl.type = SDL_QUIT;
    push(sdl);
    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::Quit);
    // SDL stamps pushed events with the current tick count.
    EXPECT_GT(event.time.getTicks(), 0);
    // Being a whole number of milliseconds and no later than now fits SDL's millisecond timestamp
    // scaled by TicksPerMillisecond.
    EXPECT_EQ(event.time.getTicks() % bkf::TimeSpan::TicksPerMillisecond, 0);
    EXPECT_LE(event.time.getTicks(), static_cast<std::int64_t>(SDL_GetTicks64()) * bkf::TimeSpan::TicksPerMillisecond);
}

TEST_F(WindowTest, MouseButtonsMapToFrameworkNumbering)
{
    struct Case
    {
        Uint8 sdlButton;
        int expected;
    };
    // Left, middle, right, then the extra buttons one below SDL's number: never the left button.
    const Case cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_MIDDLE, 1}, {SDL_BUTTON_RIGHT, 2},
                          {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, 4}};
    // For each button, the press and the release are read separately, with SDL's numbers 1 to 5
    // mapped to 0 to 4.
    for (const Case& c : cases)
    {
        push(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, c.sdlButton));
        push(mouseButtonEvent(SDL_MOUSEBUTTONUP, c.sdlButton));
        bkf::Event event;
        ASSERT_TRUE(window->pollEvent(event));
        EXPECT_EQ(event.type, bkf::EventType::MouseButtonPressed);
        EXPECT_EQ(static_cast<int>(event.mouseButton.button), c.expected) << "SDL button " << int(c.sdlButton);
        EXPECT_EQ(event.mouseButton.windowId, 3u);
        EXPECT_EQ(event.mouseButton.x, 11);
        EXPECT_EQ(event.mouseButton.y, 22);
        EXPECT_EQ(event.mouseButton.clicks, 2);
        ASSERT_TRUE(window->pollEvent(event));
        EXPECT_EQ(event.type, bkf::EventType::MouseButtonReleased);
        EXPECT_EQ(static_cast<int>(event.mouseButton.button), c.expected);
        // Reads SDL's end-of-poll marker too, so that the next pass starts on a fresh queue.
        EXPECT_FALSE(window->pollEvent(event));
    }
}

TEST_F(WindowTest, MouseMotionAndWheel)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 1;
    motion.motion.x = 100;
    motion.motion.y = 50;
    push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = 1;
    wheel.wheel.x = -2;
    wheel.wheel.y = 3;
    push(wheel);

    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::MouseMoved);
    EXPECT_EQ(event.mouseMove.x, 100);
    EXPECT_EQ(event.mouseMove.y, 50);
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::MouseWheelScrolled);
    EXPECT_EQ(event.mouseWheel.x, -2);
    EXPECT_EQ(event.mouseWheel.y, 3);
}

TEST_F(WindowTest, WindowEventsResizedSizeChangedAndClose)
{
    // RESIZED and SIZE_CHANGED both become WindowResized, carrying data1 and data2 as width and
    // height; CLOSE becomes WindowClosed.
    const Uint8 kinds[] = {SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_CLOSE};
    for (Uint8 kind : kinds)
    {
        SDL_Event sdl{};
        sdl.type = SDL_WINDOWEVENT;
        sdl.window.event = kind;
        sdl.window.windowID = 9;
        sdl.window.data1 = 640;
        sdl.window.data2 = 480;
        push(sdl);
    }
    bkf::Event event;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(window->pollEvent(event));
        EXPECT_EQ(event.type, bkf::EventType::WindowResized);
        EXPECT_EQ(event.resized.windowId, 9u);
        EXPECT_EQ(event.resized.width, 640);
        EXPECT_EQ(event.resized.height, 480);
    }
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::WindowClosed);
    EXPECT_EQ(event.closed.windowId, 9u);
}

TEST_F(WindowTest, UnknownEventsArePassedOverWithoutEndingTheDrain)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a");
    push(text);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    push(moved);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    bkf::Event event;
    // The text input and window move events have no mapping, so a single pollEvent call skips both
    // and returns the quit.
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::Quit);
    EXPECT_FALSE(window->pollEvent(event));
}

TEST_F(WindowTest, TheDebugUiTakesOnlyKeysAndTheMouseItWantsNeverWindowQuitOrDropEvents)
{
    ImGuiIO& io = ImGui::GetIO();
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.data1 = 640;
    resized.window.data2 = 480;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    struct Case
    {
        bool* want;
        std::vector<SDL_Event> pushed;
        std::vector<bkf::EventType> delivered;
    };
    // With text input wanted, the key press is the debug UI's but its release is still delivered.
    // With the mouse wanted, motion and wheel are held back while the key press passes. Resize and
    // quit pass in both cases.
    const Case cases[] = {
        // typing into a text field: the key presses are the debug UI's, a release still ends its key
        {&io.WantTextInput,
         {keyEvent(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NONE, 0), resized,
          keyEvent(SDL_KEYUP, SDLK_b, SDL_SCANCODE_B, KMOD_NONE, 0), quit},
         {bkf::EventType::WindowResized, bkf::EventType::KeyReleased, bkf::EventType::Quit}},
        {&io.WantCaptureMouse,
         {motion, wheel, resized, keyEvent(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NONE, 0), quit},
         {bkf::EventType::WindowResized, bkf::EventType::KeyPressed, bkf::EventType::Quit}},
    };
    // Each case sets one debug UI flag by hand, pushes its events and resets the flag at the end,
    // so one case's flag does not reach the next.
    for (const Case& c : cases)
    {
        *c.want = true;
        for (const SDL_Event& sdl : c.pushed)
            push(sdl);
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        // SDL hands a drop event's string to whoever reads the event, to be released with
        // SDL_free, so the string is allocated with SDL_strdup.
        drop.drop.file = SDL_strdup("/tmp/dropped");
        push(drop);

        std::vector<bkf::EventType> delivered;
        bkf::Event event;
        while (window->pollEvent(event))
            delivered.push_back(event.type);
        std::vector<bkf::EventType> expected = c.delivered;
        // The drop is pushed last in each case and is delivered whichever flag is set.
        expected.push_back(bkf::EventType::DropFile);
        EXPECT_EQ(delivered, expected);
        *c.want = false;
    }
}

TEST_F(WindowTest, APressOnADebugUiWindowIsTheDebugUisWithItsReleaseWhereverTheFlagsStand)
{
    // one frame of the debug UI with a window at (20, 20)-(120, 100)
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // One full frame places the debug window at (20, 20) with size 100 x 80, covering (20,
    // 20)-(120, 100); (60, 60) lies inside it and (200, 150) outside.
    ImGui::SetNextWindowPos({20.0f, 20.0f});
    ImGui::SetNextWindowSize({100.0f, 80.0f});
    ImGui::Begin("Tool");
    ImGui::End();
    ImGui::Render();
    // Empties the queue so that each case reads only what it pushes.
    flushQueue();

    // Builds a button event at a chosen point from mouseButtonEvent, keeping its window id and
    // click count; the button defaults to left.
    const auto at = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event sdl = mouseButtonEvent(type, button);
        sdl.button.x = x;
        sdl.button.y = y;
        return sdl;
    };
    ImGuiIO& io = ImGui::GetIO();
    struct Case
    {
        const char* label;
        bool uiWantsMouse; // as the last frame left the flag
        std::vector<SDL_Event> pushed;
        std::vector<bkf::EventType> delivered;
    };
    // A press belongs to the debug UI when it lands on its window, whatever WantCaptureMouse says,
    // and the matching release goes wherever its press went. While one side holds a button,
    // further presses go to that side as well.
    const Case cases[] = {
        {"a click on the window", true, {at(SDL_MOUSEBUTTONDOWN, 60, 60), at(SDL_MOUSEBUTTONUP, 60, 60)}, {}},
        {"... though the pointer was elsewhere at the last frame",
         false,
         {at(SDL_MOUSEBUTTONDOWN, 60, 60), at(SDL_MOUSEBUTTONUP, 200, 150)},
         {}},
        {"a click beside it, though the pointer was on it at the last frame",
         true,
         {at(SDL_MOUSEBUTTONDOWN, 200, 150), at(SDL_MOUSEBUTTONUP, 200, 150)},
         {bkf::EventType::MouseButtonPressed, bkf::EventType::MouseButtonReleased}},
        {"a press beside it released on it",
         false,
         {at(SDL_MOUSEBUTTONDOWN, 200, 150), at(SDL_MOUSEBUTTONUP, 60, 60)},
         {bkf::EventType::MouseButtonPressed, bkf::EventType::MouseButtonReleased}},
        {"while the program holds the left button, the right one pressed on the window is the program's too",
         false,
         {at(SDL_MOUSEBUTTONDOWN, 200, 150), at(SDL_MOUSEBUTTONDOWN, 60, 60, SDL_BUTTON_RIGHT),
          at(SDL_MOUSEBUTTONUP, 60, 60, SDL_BUTTON_RIGHT), at(SDL_MOUSEBUTTONUP, 60, 60)},
         {bkf::EventType::MouseButtonPressed, bkf::EventType::MouseButtonPressed,
          bkf::EventType::MouseButtonReleased, bkf::EventType::MouseButtonReleased}},
        {"while the debug UI holds the left button, the right one pressed beside it is the debug UI's",
         false,
         {at(SDL_MOUSEBUTTONDOWN, 60, 60), at(SDL_MOUSEBUTTONDOWN, 200, 150, SDL_BUTTON_RIGHT),
          at(SDL_MOUSEBUTTONUP, 200, 150, SDL_BUTTON_RIGHT), at(SDL_MOUSEBUTTONUP, 200, 150)},
         {}},
    };
    for (const Case& c : cases)
    {
        // Set per case to the value the last frame might have left, showing that the flag does not
        // decide where a press goes.
        io.WantCaptureMouse = c.uiWantsMouse;
        for (const SDL_Event& sdl : c.pushed)
            push(sdl);
        std::vector<bkf::EventType> delivered;
        bkf::Event event;
        while (window->pollEvent(event))
            delivered.push_back(event.type);
        EXPECT_EQ(delivered, c.delivered) << c.label;
    }
    // ImGui's IO is shared for the whole context, so the flag the cases set is cleared before the
    // test ends.
    io.WantCaptureMouse = false;
}

TEST_F(WindowTest, DropFileCopiesPath)
{
    SDL_Event sdl{};
    sdl.type = SDL_DROPFILE;
    sdl.drop.file = SDL_strdup("/tmp/some file.txt");
    push(sdl);
    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::DropFile);
    EXPECT_EQ(event.drop.path, "/tmp/some file.txt");
}

TEST_F(WindowTest, ControllerEventsClampUnknownAxesAndButtons)
{
    const auto axisEvent = [](Uint8 axis) {
        SDL_Event sdl{};
        sdl.type = SDL_CONTROLLERAXISMOTION;
        sdl.caxis.which = 4;
        sdl.caxis.axis = axis;
        sdl.caxis.value = -1234;
        return sdl;
    };
    const auto buttonEvent = [](Uint32 type, Uint8 button) {
        SDL_Event sdl{};
        sdl.type = type;
        sdl.cbutton.which = 4;
        sdl.cbutton.button = button;
        return sdl;
    };
    push(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Axis 6 is SDL_CONTROLLER_AXIS_MAX, past the last real axis, and it comes back as axis 0.
    push(axisEvent(6));
    push(buttonEvent(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    // Button 15, one past the d-pad right button at 14, comes back as button 0.
    push(buttonEvent(SDL_CONTROLLERBUTTONUP, 15));

    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::GameControllerAxisMoved);
    EXPECT_EQ(event.controllerAxis.controllerId, 4);
    // SDL_CONTROLLER_AXIS_TRIGGERRIGHT is axis 5 and passes through unchanged.
    EXPECT_EQ(event.controllerAxis.axis, 5);
    EXPECT_EQ(event.controllerAxis.value, -1234);
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.controllerAxis.axis, 0);
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::GameControllerButtonPressed);
    EXPECT_EQ(event.controllerButton.button, 14);
    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::GameControllerButtonReleased);
    EXPECT_EQ(event.controllerButton.button, 0);
}

TEST_F(WindowTest, ControllerThatCannotOpenIsStillReported)
{
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // Opening controller 42 fails; the error goes to stderr, but the connection event is still
    // delivered.
    added.cdevice.which = 42;
    push(added);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 43;
    push(removed);

    // Stderr is captured around the poll, because that is where the open attempt happens.
    testing::internal::CaptureStderr();
    bkf::Event event;
    ASSERT_TRUE(window->pollEvent(event));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(event.type, bkf::EventType::GameControllerConnected);
    EXPECT_EQ(event.controllerDevice.controllerId, 42);
    EXPECT_EQ(errors.rfind("Could not open gamepad 42: ", 0), 0u) << errors;

    ASSERT_TRUE(window->pollEvent(event));
    EXPECT_EQ(event.type, bkf::EventType::GameControllerDisconnected);
    EXPECT_EQ(event.controllerDevice.controllerId, 43);
}

TEST_F(WindowTest, FullscreenAndDecorationSwitch)
{
    // Each setter is read straight back through its getter.
    window->setFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());

    window->setDecorated(false);
    EXPECT_FALSE(window->isDecorated());
    window->setDecorated(true);
    EXPECT_TRUE(window->isDecorated());

    window->setWindowResizable(false);
    EXPECT_FALSE(window->isWindowResizable());

    window->setTitle("Renamed");
    EXPECT_EQ(window->getTitle(), "Renamed");

    window->setVerticalSyncEnabled(false);
    EXPECT_FALSE(window->isVerticalSyncEnabled());
}

TEST_F(WindowTest, SystemCursorsOwnedWrappedCursorNot)
{
    bkf::Cursor arrow(bkf::Cursor::Type::Arrow);
    // 12 names no listed type, yet an owned cursor is still created.
    bkf::Cursor unknown(static_cast<bkf::Cursor::Type>(12));
    EXPECT_NE(arrow.getHandle(), nullptr);
    EXPECT_NE(unknown.getHandle(), nullptr);
    EXPECT_TRUE(arrow.isOwned());
    EXPECT_TRUE(unknown.isOwned());

    bkf::Cursor hand(bkf::Cursor::Type::Hand);
    window->setMouseCursor(hand);
    // The cursor read back wraps the handle the window uses without owning it.
    const bkf::Cursor current = window->getMouseCursor();
    EXPECT_EQ(current.getHandle(), hand.getHandle());
    EXPECT_FALSE(current.isOwned());

    // setType replaces the cursor with a new owned one of the new type.
    hand.setType(bkf::Cursor::Type::IBeam);
    EXPECT_NE(hand.getHandle(), nullptr);
    EXPECT_TRUE(hand.isOwned());
    window->setMouseCursor(arrow);
}

// With no fixture, the windows alone drive SdlSystem: destroying the only window shuts SDL video
// down. A second window must then initialise it again and get its own current context.
TEST(WindowLifetimeTest, SecondWindowInitialisesSdlAgain)
{
    bkf::WindowConfig config;
    config.size = {64, 64};
    {
        bkf::Window first;
        first.init(config);
        EXPECT_TRUE(bkf::priv::SdlSystem::isInitialized());
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    EXPECT_FALSE(bkf::priv::SdlSystem::isInitialized());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    {
        bkf::Window second;
        second.init(config);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_NE(second.getNativeHandle(), nullptr);
        EXPECT_EQ(SDL_GL_GetCurrentContext(), second.getGLContext());
    }
}

TEST(SdlSystemTest, SecondEnsureInitNeverInitialisesAgain)
{
    // Quits first, so the single ensureInit below is the one that initialises SDL.
    bkf::priv::SdlSystem::quit();
    bkf::priv::SdlSystem::ensureInit();
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Video shut down behind the counter's back stays down: the second call returns at once.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    bkf::priv::SdlSystem::ensureInit();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    bkf::priv::SdlSystem::quit();
}

TEST(SdlSystemTest, CheckSdlErrorReportsAndClears)
{
    // SDL_SetError formats its message, so the error text is "broken 3".
    SDL_SetError("broken %d", 3);
    testing::internal::CaptureStderr();
    bkf::priv::checkSdlError("file.cpp", 12, "doIt()");
    // The first check printed and cleared the error, so this one prints nothing.
    bkf::priv::checkSdlError("file.cpp", 13, "again()");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error 'broken 3' at file.cpp:12 for expression 'doIt()'\n");
    EXPECT_STREQ(SDL_GetError(), "");
}

} // namespace
