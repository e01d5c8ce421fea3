/*
 * Runs a private Dear ImGui context without a back end and reads back what its frames drew. The
 * constructor saves the current context, then creates and configures its own, and the destructor
 * restores the saved one. begin and end bracket NewFrame and Render, and end rebuilds the captured
 * text from the draw lists through appendDrawnText, which recognises glyph quads by their atlas
 * coordinates. id rebuilds ImGui's item ids by chaining hashes from the window name, so open,
 * activate and childWindowName can reach items by path.
 */
#include "ImGuiFrame.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

namespace brelk::testing {

namespace {

// Each part is hashed with the previous id as seed: labels as strings, ints by their bytes,
// pointers by the pointer value's own bytes.
ImGuiID hashPart(const ImGuiFrame::IdPart& part, ImGuiID seed)
{
    if (const auto* label = std::get_if<std::string>(&part.value))
        return ImHashStr(label->c_str(), 0, seed);
    if (const auto* number = std::get_if<int>(&part.value))
        return ImHashData(number, sizeof(int), seed);
    const void* pointer = std::get<const void*>(part.value);
    return ImHashData(&pointer, sizeof(pointer), seed);
}

/// Appends the glyphs a draw list holds as text (see `ImGuiFrame::text`).
void appendDrawnText(const ImDrawList& list, std::string& text)
{
    // Each visible glyph is a quad of four vertices whose first and third texture coordinates are the
    // glyph's corners in the font atlas; the debug UI cuts the bottom off one that reaches below its clip
    // rectangle (a descender in a small button), and the glyph still reads.
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // Keyed by each visible glyph's top-left atlas coordinate, matched exactly against a quad's
    // first vertex.
    std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
    for (const ImFontGlyph& glyph : font->Glyphs)
        if (glyph.Visible)
            glyphs.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);
    // A pen jump beyond a quarter of the font size reads as a blank; at size 13 the threshold is
    // 3.25 pixels.
    const float gap = font->FontSize * 0.25f;
    const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
    bool first = true;
    float lineY = 0.0f;
    float lastX = 0.0f;
    // Room must remain for a whole quad of four vertices starting at i.
    for (int i = 0; i + 3 < vertices.Size; ++i)
    {
        const ImDrawVert& a = vertices[i];
        const auto found = glyphs.find(std::make_pair(a.uv.x, a.uv.y));
        if (found == glyphs.end())
            continue;
        const ImFontGlyph& glyph = *found->second;
        const ImDrawVert& c = vertices[i + 2];
        // The third vertex must carry the glyph's right U and a V in (V0, V1], which admits a
        // clipped bottom, and the second must share the first's height; anything else is not taken
        // for a glyph.
        if (c.uv.x != glyph.U1 || c.uv.y <= glyph.V0 || c.uv.y > glyph.V1 || vertices[i + 1].pos.y != a.pos.y)
            continue;
        // where the pen stood for this glyph, and where the last glyph left it
        const float pen = a.pos.x - glyph.X0;
        // A baseline that differs by more than half a pixel, or a pen that moves back to the left,
        // starts a new line.
        if (!first && (std::fabs(a.pos.y - glyph.Y0 - lineY) > 0.5f || pen < lastX - 0.5f))
            text += '\n';
        else if (!first && pen - lastX > gap)
            text += ' ';
        first = false;
        lineY = a.pos.y - glyph.Y0;
        lastX = pen + glyph.AdvanceX;
        // the glyph's code point, written as UTF-8
        const unsigned int code = glyph.Codepoint;
        char utf8[5] = {};
        ImTextCharToUtf8(utf8, code);
        text += utf8;
        // Skips the rest of the matched quad; the loop's own increment steps past its fourth
        // vertex.
        i += 3;
    }
    // Each draw list ends its own line, so text from separate windows never runs together.
    text += '\n';
}

} // namespace

ImGuiFrame::ImGuiFrame()
{
    m_previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Leaves both null so the context writes no settings or log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Builds the font atlas, so glyphs exist for drawing and for appendDrawnText's lookup; the
    // pixel data is not uploaded anywhere.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
}

ImGuiFrame::~ImGuiFrame()
{
    ImGui::DestroyContext(m_context);
    // The own context is destroyed before the saved one is made current again.
    ImGui::SetCurrentContext(m_previous);
}

void ImGuiFrame::begin()
{
    // Makes this context current again, since another context may have been made current after
    // construction.
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    if (m_fill)
    {
        // Child, popup and tooltip windows keep their own placement; only top-level windows are
        // stretched.
        const ImGuiWindowFlags nested = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip;
        for (ImGuiWindow* pWindow : m_context->Windows)
        {
            if (pWindow->Flags & nested)
                continue;
            // Only windows that already exist are moved, so a window is made to fill the display
            // starting from its second frame.
            ImGui::SetWindowPos(pWindow, ImVec2(0.0f, 0.0f));
            ImGui::SetWindowSize(pWindow, io.DisplaySize);
        }
    }
    ImGui::NewFrame();
}

void ImGuiFrame::end()
{
    ImGui::Render();
    // Cleared every frame, so text() holds only the last frame's text and stays empty while
    // capture is off.
    m_text.clear();
    if (m_capture)
        readText();
}

void ImGuiFrame::readText()
{
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr)
        return;
    for (int l = 0; l < data->CmdListsCount; ++l)
        appendDrawnText(*data->CmdLists[l], m_text);
}

std::string ImGuiFrame::windowText(const std::string& name) const
{
    std::string text;
    if (const ImGuiWindow* pWindow = window(name); pWindow != nullptr && pWindow->Active)
        appendDrawnText(*pWindow->DrawList, text);
    return text;
}

void ImGuiFrame::frame(const std::function<void()>& body)
{
    begin();
    body();
    end();
}

ImGuiWindow* ImGuiFrame::window(const std::string& name) const
{
    return ImGui::FindWindowByName(name.c_str());
}

ImGuiID ImGuiFrame::id(const std::string& windowName, const std::vector<IdPart>& path) const
{
    // a window's id stack starts with the window's own id, the hash of its name
    ImGuiID id = ImHashStr(windowName.c_str(), 0, 0);
    // Example: open("Debug", {"Camera"}) stores its flag under hashPart("Camera", hash of
    // "Debug").
    for (const IdPart& part : path)
        id = hashPart(part, id);
    return id;
}

std::string ImGuiFrame::childWindowName(const std::string& windowName, const std::vector<IdPart>& path) const
{
    char name[16];
    // The child's name is the parent's name, "/", and the id as eight uppercase hex digits; 16
    // bytes hold those digits and the terminator.
    std::snprintf(name, sizeof(name), "%08X", id(windowName, path));
    return windowName + "/" + name;
}

bool ImGuiFrame::open(const std::string& windowName, const std::vector<IdPart>& path, bool isOpen)
{
    ImGuiWindow* pWindow = window(windowName);
    if (pWindow == nullptr)
        return false;
    // Sets the flag in the window's state storage under the item's id, where ImGui's tree nodes
    // and headers read their open state.
    pWindow->StateStorage.SetInt(id(windowName, path), isOpen ? 1 : 0);
    return true;
}

void ImGuiFrame::activate(const std::string& windowName, const std::vector<IdPart>& path)
{
    ImGui::SetCurrentContext(m_context);
    // as from the keyboard: text fields take the activation as a request to edit
    m_context->NavInputSource = ImGuiInputSource_Keyboard;
    ImGui::ActivateItem(id(windowName, path));
}

void ImGuiFrame::setWindowSize(const std::string& name, ImVec2 size)
{
    // Throws before calling ImGui, so a misspelt name fails the test.
    if (window(name) == nullptr)
        throw std::logic_error("no window " + name);
    ImGui::SetWindowSize(name.c_str(), size);
}

bool ImGuiFrame::wasDrawn(const std::string& name) const
{
    const ImGuiWindow* pWindow = window(name);
    return pWindow != nullptr && pWindow->Active;
}

std::vector<std::string> ImGuiFrame::drawnWindows() const
{
    std::vector<std::string> names;
    const ImGuiContext& g = *m_context;
    for (const ImGuiWindow* pWindow : g.Windows)
        if (pWindow->Active && !(pWindow->Flags & ImGuiWindowFlags_ChildWindow) &&
            std::string(pWindow->Name) != "Debug##Default")
            names.emplace_back(pWindow->Name);
    return names;
}

} // namespace brelk::testing
