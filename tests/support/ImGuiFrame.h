#pragma once

// A headless Dear ImGui context for drawing code under test: a 1280 x 720 display, a built font atlas, no
// back end, no ini file. Frames run NewFrame ... Render; the library keeps its assertions, so unbalanced
// Begin/End or Push/Pop pairs abort the test.
//
//     ImGuiFrame ui;
//     ui.frame([&] { tools.render(); });                       // one frame
//     ui.open("Debug", {"Camera"});                            // the "Camera" header of window "Debug"
//     ui.open("Globals table", {"Globals", "Globals", "inner", "inner"});  // a nested node (ids pushed in turn)
//     ui.frame([&] { tools.render(); });                       // drawn open
//     EXPECT_NE(ui.text().find("Is moving: no"), std::string::npos);
//     ui.activate("Debug", {"Input", "Input active"});       // clicked in the next frame
//
// Identifiers are given as the path of ImGui ids from the window: each part is a label (hashed as ImGui
// hashes labels), an int or a pointer (hashed as ImGui hashes those ids), in the order the code pushes
// them. A combo's items live in its popup window "##Combo_00", each under its index:
// `ui.activate("##Combo_00", {2, "Ghost"})` once the combo was activated and its popup drawn.

#include <imgui.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

struct ImGuiWindow;

namespace brelk::testing {

class ImGuiFrame
{
public:
    /// One part of an identifier path: a label, an int or a pointer id.
    struct IdPart
    {
        IdPart(const char* label) : value(std::string(label)) {}
        IdPart(std::string label) : value(std::move(label)) {}
        IdPart(int number) : value(number) {}
        IdPart(const void* pointer) : value(pointer) {}
        std::variant<std::string, int, const void*> value;
    };

    ImGuiFrame();
    ~ImGuiFrame();
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;

    /// Starts a frame (advancing the time by 1/60 s). Every window that exists already is first moved to the
    /// display's corner and made as large as the display (see `fillDisplay`), so that all it holds can be
    /// seen and clicked.

    void begin();
    /// Ends the frame and builds its draw data.
    void end();
    /// begin(), the body, end().
    void frame(const std::function<void()>& body);

    /// The window of that name, or null before it was first begun.
    [[nodiscard]] ImGuiWindow* window(const std::string& name) const;
    /// The id of a path inside the window (the window must exist).
    [[nodiscard]] ImGuiID id(const std::string& windowName, const std::vector<IdPart>& path) const;
    /// Marks a header or tree node open (or closed) for the next frames; false when the window does not
    /// exist yet.
    bool open(const std::string& windowName, const std::vector<IdPart>& path, bool isOpen = true);

    /// The name of the child window (a list box, a child region) that the item at the path opens.
    [[nodiscard]] std::string childWindowName(const std::string& windowName, const std::vector<IdPart>& path) const;
    /// Clicks the item (button, checkbox, selectable, header, combo...) in the next frame, as keyboard
    /// navigation does.
    void activate(const std::string& windowName, const std::vector<IdPart>& path);
    /// Sets a window's size (it must exist).
    void setWindowSize(const std::string& name, ImVec2 size);

    /// Whether a window of that name was drawn in the last frame.
    [[nodiscard]] bool wasDrawn(const std::string& name) const;
    /// Every window drawn in the last frame, by name.
    [[nodiscard]] std::vector<std::string> drawnWindows() const;
    /// The texts the last frame drew where they can be seen (labels, texts, previews; "##" parts left out),
    /// read back from its draw lists: one line per row of glyphs, one blank wherever glyphs stand apart
    /// (so runs of blanks read as one, and blanks at the start of a row are not seen). Windows are
    /// clipped by the display: make it larger to read long windows. Empty while capturing is off.
    [[nodiscard]] const std::string& text() const { return m_text; }
    /// The texts one window drew in the last frame (not those of its child windows), read as `text` reads
    /// them. A text that runs past the window's edge, or its table column's, is cut there: the debug UI
    /// leaves out the glyphs that start beyond it.
    [[nodiscard]] std::string windowText(const std::string& name) const;
    /// Reads the texts of each frame back (on by default).
    void captureText(bool capture) { m_capture = capture; }
    /// Whether `begin` makes the windows fill the display (on by default).
    void fillDisplay(bool fill) { m_fill = fill; }
    [[nodiscard]] ImGuiIO& io() { return ImGui::GetIO(); }

private:
    ImGuiContext* m_context{nullptr};
    ImGuiContext* m_previous{nullptr};
    void readText();

    std::string m_text;
    bool m_capture{true};
    bool m_fill{true};
};

} // namespace brelk::testing
