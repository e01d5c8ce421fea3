#pragma once

#include <bkf/Color.h>
#include <bkf/Rect.h>

#include <glm/vec2.hpp>
#include <imgui.h>

namespace bkf::ImGui {

// Dear ImGui widgets over the framework's types; each returns what the widget returns.

bool ColorEdit3(const char* label, Color* color, int flags = 0);
bool ColorEdit4(const char* label, Color* color, int flags = 0);
bool ColorPicker4(const char* label, Color* color, int flags = 0, const Color* reference = nullptr);
bool ColorButton(const char* description, const Color& color, int flags = 0, ::ImVec2 size = ::ImVec2(0, 0));
bool InputInt2(const char* label, glm::ivec2* value, int flags = 0);
/// Edits min.x, min.y, max.x, max.y.
bool InputInt4(const char* label, Rect<int>* rect, int flags = 0);
bool InputFloat2(const char* label, glm::vec2* value, const char* format = "%.3f", int flags = 0);
::ImVec4 ImVec4(const Color& color);

} // namespace bkf::ImGui
