/*
 * Tests how bkf::priv::DebugUiInput turns queued SDL key, text, button and focus events into a
 * sequence of debug UI frames. Helpers build the SDL events. Each case passes them to take(), then
 * calls feed() once per frame on a fresh ImGuiIO and renders what that frame sees with
 * seenByFrame, which also clears the typed characters as a frame would. The cases pin which
 * changes share a frame and which wait for the next: a press and release of the same key or button
 * are split, and text joins the key that typed it. A further test checks that a frame taking a
 * button change sees the pointer where that change was made.
 */
#include <bkf/DebugUiInput.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a key press or release. A nonzero repeat marks an auto-repeat of a key already held. The
// modifiers are the state reported with the event, and the cases send a modifier's own release
// with KMOD_NONE.
SDL_Event uiKey(SDL_Scancode scancode, bool down, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event sdl{};
    sdl.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    sdl.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    sdl.key.repeat = repeat;
    sdl.key.keysym.scancode = scancode;
    sdl.key.keysym.mod = modifiers;
    return sdl;
}

// SDL_strlcpy copies at most the size of the event's fixed text buffer and always ends it with a
// terminator, so longer input is cut short.
SDL_Event uiText(const char* typed)
{
    SDL_Event sdl{};
    sdl.type = SDL_TEXTINPUT;
    SDL_strlcpy(sdl.text.text, typed, sizeof(sdl.text.text));
    return sdl;
}

// Every click reports clicks = 1, so a double click reaches the input as two separate single
// clicks; x and y are the window position of the change.
SDL_Event uiButton(Uint8 sdlButton, bool down, int x = 0, int y = 0)
{
    SDL_Event sdl{};
    sdl.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    sdl.button.button = sdlButton;
    sdl.button.x = x;
    sdl.button.y = y;
    sdl.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    sdl.button.clicks = 1;
    return sdl;
}

// Only the event type and the window sub-event are set; the last test checks that a focus gain,
// unlike this loss, is refused.
SDL_Event uiFocusLost()
{
    SDL_Event sdl{};
    sdl.type = SDL_WINDOWEVENT;
    sdl.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return sdl;
}

/// The debug UI's input as its SDL back end sets it up: the keys it names (of those, the ones these cases
/// press) mapped to their scan codes.
ImGuiIO& mappedLikeTheBackEnd(ImGuiIO& io)
{
    // Only these four entries are set; the other KeyMap slots keep their defaults.
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    return io;
}

/// What a frame sees: the modifiers, the held keys and buttons of interest, and the characters it takes
/// (which the frame then consumes, as the debug UI does at its end).
std::string seenByFrame(ImGuiIO& io)
{
    // Parts come in a fixed order: modifiers, then keys in table order, then buttons, then the
    // quoted text. So "Shift LShift H 'H'" means Shift is held, LShift and H are down, and H was
    // typed.
    std::vector<std::string> parts;
    const std::pair<bool, const char*> modifiers[] = {
        {io.KeyShift, "Shift"}, {io.KeyCtrl, "Ctrl"}, {io.KeyAlt, "Alt"}, {io.KeySuper, "Super"}};
    for (const auto& [held, name] : modifiers)
        if (held)
            parts.emplace_back(name);
    const std::pair<SDL_Scancode, const char*> keys[] = {
        {SDL_SCANCODE_LCTRL, "LCtrl"},         {SDL_SCANCODE_LSHIFT, "LShift"}, {SDL_SCANCODE_A, "A"},
        {SDL_SCANCODE_E, "E"},                 {SDL_SCANCODE_H, "H"},           {SDL_SCANCODE_1, "1"},
        {SDL_SCANCODE_SPACE, "Space"},         {SDL_SCANCODE_BACKSPACE, "BackSpace"},
        {SDL_SCANCODE_RETURN, "Return"}};
    for (const auto& [scancode, name] : keys)
        if (io.KeysDown[scancode])
            parts.emplace_back(name);
    const char* const buttons[] = {"left", "right", "middle", "x1", "x2"};
    // The five slots follow the debug UI's button order (left, right, middle, x1, x2), while SDL
    // numbers middle before right. The quick click case reads "left right middle x1 x2", which
    // shows that feed puts each SDL button in its slot.
    for (int i = 0; i < 5; ++i)
        if (io.MouseDown[i])
            parts.emplace_back(buttons[i]);
    if (!io.InputQueueCharacters.empty())
    {
        std::string typed;
        for (const ImWchar c : io.InputQueueCharacters)
            typed += static_cast<char>(c);
        parts.push_back("'" + typed + "'");
        // Emptying the queue stands for the end of a frame, so the next call shows only text fed
        // after this one.
        io.InputQueueCharacters.resize(0);
    }
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : " ") + part;
    return joined;
}

TEST(DebugUiInputTest, EveryKeyButtonAndTextBetweenTwoFramesReachesTheFramesInOrder)
{
    // Pairs the events sent between two frames with what each following frame should see, one
    // string per frame in seenByFrame's format.
    struct Case
    {
        const char* label;
        std::vector<SDL_Event> events;
        std::vector<std::string> frames;
    };
    // Two traces. In "keys and buttons wait for each other", A down, left down, A up, left up come
    // out one change per frame: "A", "A left", "left", "". In the repeat case, three A presses
    // (two marked as repeats) with three "a" texts fold into the single frame "A 'aaa'".
    const Case cases[] = {
        {"a Return tap is down for a frame, up in the next",
         {uiKey(SDL_SCANCODE_RETURN, true), uiKey(SDL_SCANCODE_RETURN, false)},
         {"Return", ""}},
        {"two BackSpace taps are two",
         {uiKey(SDL_SCANCODE_BACKSPACE, true), uiKey(SDL_SCANCODE_BACKSPACE, false),
          uiKey(SDL_SCANCODE_BACKSPACE, true), uiKey(SDL_SCANCODE_BACKSPACE, false)},
         {"BackSpace", "", "BackSpace", ""}},
        {"typed text and then a Return tap: the text field takes the text first in the same frame",
         {uiText("help"), uiKey(SDL_SCANCODE_RETURN, true), uiKey(SDL_SCANCODE_RETURN, false)},
         {"Return 'help'", ""}},
        {"text typed after a key press waits for the next frame",
         {uiKey(SDL_SCANCODE_RETURN, true), uiText("x"), uiKey(SDL_SCANCODE_RETURN, false)},
         {"Return", "'x'", ""}},
        {"letters typed as a keyboard types them: each letter's text comes with its key",
         {uiKey(SDL_SCANCODE_H, true), uiText("h"), uiKey(SDL_SCANCODE_H, false), uiKey(SDL_SCANCODE_A, true),
          uiText("a"), uiKey(SDL_SCANCODE_A, false)},
         {"H 'h'", "A 'a'", ""}},
        {"a shifted letter, then the next key: Shift's release does not wait after the text",
         {uiKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), uiKey(SDL_SCANCODE_H, true, KMOD_LSHIFT), uiText("H"),
          uiKey(SDL_SCANCODE_H, false, KMOD_LSHIFT), uiKey(SDL_SCANCODE_LSHIFT, false), uiKey(SDL_SCANCODE_1, true),
          uiText("1"), uiKey(SDL_SCANCODE_1, false)},
         {"Shift LShift H 'H'", "1 '1'", ""}},
        {"two letters typed with Shift held",
         {uiKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), uiKey(SDL_SCANCODE_H, true, KMOD_LSHIFT), uiText("H"),
          uiKey(SDL_SCANCODE_H, false, KMOD_LSHIFT), uiKey(SDL_SCANCODE_E, true, KMOD_LSHIFT), uiText("E"),
          uiKey(SDL_SCANCODE_E, false, KMOD_LSHIFT), uiKey(SDL_SCANCODE_LSHIFT, false)},
         {"Shift LShift H 'H'", "Shift LShift E 'E'", ""}},
        {"Shift let go before the letter",
         {uiKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), uiKey(SDL_SCANCODE_H, true, KMOD_LSHIFT), uiText("H"),
          uiKey(SDL_SCANCODE_LSHIFT, false), uiKey(SDL_SCANCODE_H, false)},
         {"Shift LShift H 'H'", ""}},
        {"a blank comes with its Space key",
         {uiKey(SDL_SCANCODE_SPACE, true), uiText(" "), uiKey(SDL_SCANCODE_SPACE, false)},
         {"Space ' '", ""}},
        {"text typed after an A pressed with Ctrl waits: that A is a shortcut of the text field",
         {uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), uiKey(SDL_SCANCODE_A, true, KMOD_LCTRL), uiText("x"),
          uiKey(SDL_SCANCODE_A, false, KMOD_LCTRL), uiKey(SDL_SCANCODE_LCTRL, false)},
         {"Ctrl LCtrl A", "Ctrl LCtrl 'x'", ""}},
        {"text typed after a BackSpace pressed with Shift waits",
         {uiKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), uiKey(SDL_SCANCODE_BACKSPACE, true, KMOD_LSHIFT),
          uiText("x"), uiKey(SDL_SCANCODE_BACKSPACE, false, KMOD_LSHIFT), uiKey(SDL_SCANCODE_LSHIFT, false)},
         {"Shift LShift BackSpace", "'x'", ""}},
        {"a Ctrl+A tap, Ctrl let go last",
         {uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), uiKey(SDL_SCANCODE_A, true, KMOD_LCTRL),
          uiKey(SDL_SCANCODE_A, false, KMOD_LCTRL), uiKey(SDL_SCANCODE_LCTRL, false)},
         {"Ctrl LCtrl A", ""}},
        {"a Ctrl+A tap, Ctrl let go first",
         {uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), uiKey(SDL_SCANCODE_A, true, KMOD_LCTRL),
          uiKey(SDL_SCANCODE_LCTRL, false), uiKey(SDL_SCANCODE_A, false)},
         {"Ctrl LCtrl A", ""}},
        {"text typed before Ctrl is not taken with Ctrl held",
         {uiText("k"), uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), uiKey(SDL_SCANCODE_A, true, KMOD_LCTRL),
          uiKey(SDL_SCANCODE_A, false, KMOD_LCTRL), uiKey(SDL_SCANCODE_LCTRL, false)},
         {"'k'", "Ctrl LCtrl A", ""}},
        {"a key pressed before Ctrl is not pressed with Ctrl",
         {uiKey(SDL_SCANCODE_A, true), uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL)},
         {"A", "Ctrl LCtrl A"}},
        {"a held key's repeats cost no frame",
         {uiKey(SDL_SCANCODE_A, true), uiText("a"), uiKey(SDL_SCANCODE_A, true, KMOD_NONE, 1), uiText("a"),
          uiKey(SDL_SCANCODE_A, true, KMOD_NONE, 1), uiText("a"), uiKey(SDL_SCANCODE_A, false)},
         {"A 'aaa'", ""}},

        {"a quick click of every button",
         {uiButton(SDL_BUTTON_LEFT, true), uiButton(SDL_BUTTON_MIDDLE, true), uiButton(SDL_BUTTON_RIGHT, true),
          uiButton(SDL_BUTTON_X1, true), uiButton(SDL_BUTTON_X2, true), uiButton(SDL_BUTTON_LEFT, false),
          uiButton(SDL_BUTTON_MIDDLE, false), uiButton(SDL_BUTTON_RIGHT, false), uiButton(SDL_BUTTON_X1, false),
          uiButton(SDL_BUTTON_X2, false)},
         {"left right middle x1 x2", ""}},
        {"a double click between two frames is two clicks",
         {uiButton(SDL_BUTTON_LEFT, true), uiButton(SDL_BUTTON_LEFT, false), uiButton(SDL_BUTTON_LEFT, true),
          uiButton(SDL_BUTTON_LEFT, false)},
         {"left", "", "left", ""}},
        {"keys and buttons wait for each other",
         {uiKey(SDL_SCANCODE_A, true), uiButton(SDL_BUTTON_LEFT, true), uiKey(SDL_SCANCODE_A, false),
          uiButton(SDL_BUTTON_LEFT, false)},
         {"A", "A left", "left", ""}},
        {"text typed after a click waits for the next frame, a click after text too",
         {uiButton(SDL_BUTTON_LEFT, true), uiText("x"), uiButton(SDL_BUTTON_LEFT, false), uiText("y"),
          uiButton(SDL_BUTTON_LEFT, true)},
         {"left", "left 'x'", "", "'y'", "left"}},
        {"a Return tap before the window loses its focus is still seen",
         {uiText("help"), uiKey(SDL_SCANCODE_RETURN, true), uiKey(SDL_SCANCODE_RETURN, false), uiFocusLost()},
         {"Return 'help'", ""}},
        {"the loss of the focus lets go of the keys held, in its turn",
         {uiKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), uiKey(SDL_SCANCODE_A, true, KMOD_LCTRL), uiFocusLost(),
          uiKey(SDL_SCANCODE_H, true)},
         {"Ctrl LCtrl A", "", "H"}},
        {"a button past the fifth and a key past the key array are passed over",
         {uiButton(6, true), uiKey(static_cast<SDL_Scancode>(600), true), uiKey(SDL_SCANCODE_A, true)},
         {"A"}},
    };
    // Each case starts from a new ImGuiIO and a new DebugUiInput, so no held key or queued event
    // carries over from one case to the next.
    for (const Case& c : cases)
    {
        ImGuiIO io;
        mappedLikeTheBackEnd(io);
        bkf::priv::DebugUiInput input;
        for (const SDL_Event& sdl : c.events)
            EXPECT_TRUE(input.take(sdl)) << c.label;
        std::vector<std::string> frames;
        // one frame more than listed: once all is handed over, nothing changes
        for (std::size_t i = 0; i <= c.frames.size(); ++i)
        {
            input.feed(io);
            // seenByFrame runs between feeds and clears the characters the way the debug UI does
            // after a frame.
            frames.push_back(seenByFrame(io));
        }
        std::vector<std::string> expected = c.frames;
        // The extra expected frame repeats the last listed one; every case lists at least one
        // frame, so back() has an element.
        expected.push_back(c.frames.back());
        EXPECT_EQ(frames, expected) << c.label;
    }
}

TEST(DebugUiInputTest, AFrameThatTakesAButtonChangeSeesThePointerWhereItWasMade)
{
    // Clicks at A and B, then the pointer moves on to C, all between two frames. Each frame's start sets
    // the pointer where it is now (C), as the back end does; frames that take a button change see it where
    // the change was made.
    const ImVec2 live(700, 500);
    bkf::priv::DebugUiInput input;
    for (const SDL_Event& sdl :
         {uiButton(SDL_BUTTON_LEFT, true, 10, 20), uiButton(SDL_BUTTON_LEFT, false, 10, 20),
          uiButton(SDL_BUTTON_LEFT, true, 300, 40), uiButton(SDL_BUTTON_RIGHT, true, 310, 60),
          uiButton(SDL_BUTTON_RIGHT, false, 310, 60), uiButton(SDL_BUTTON_LEFT, false, 310, 60)})
        input.take(sdl);
    const std::vector<std::pair<std::string, ImVec2>> expected = {
        {"left", {10, 20}},   {"", {10, 20}},           {"left", {300, 40}},
        {"left right", {310, 60}}, {"", {310, 60}}, {"", live}};
    ImGuiIO io;
    for (std::size_t frame = 0; frame < expected.size(); ++frame)
    {
        // Setting MousePos to the live spot before each feed plays the back end's frame start;
        // feed moves it back only on frames that take a button change. In frame five, the right
        // and left releases, both made at (310, 60), go together. Frame six, with nothing left,
        // keeps the live (700, 500).
        io.MousePos = live;
        input.feed(io);
        EXPECT_EQ(seenByFrame(io), expected[frame].first) << "frame " << frame;
        EXPECT_EQ(io.MousePos.x, expected[frame].second.x) << "frame " << frame;
        EXPECT_EQ(io.MousePos.y, expected[frame].second.y) << "frame " << frame;
    }
}

TEST(DebugUiInputTest, EventsOtherThanKeysButtonsAndTextAreLeftToTheBackEnd)
{
    bkf::priv::DebugUiInput input;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // A wheel event and a focus gain are refused, which leaves them to the back end; of the window
    // events these tests send, only the loss of focus is taken.
    EXPECT_FALSE(input.take(wheel));
    EXPECT_FALSE(input.take(focus));
}

} // namespace
