#pragma once
// What screen readers (MSAA, and UI Automation through its MSAA bridge) read of a window that
// draws its own content: the system's standard object for the window's client area, with the
// window's own name, description, role and value put over what that object would say.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace norvalume::platform::win32 {

// Something drawn that has no window of its own (a label), read as a child of the window.
struct AccessiblePart {
  std::wstring name;
  long role = 0;
  RECT rect{};  // the window's client pixels
};

// Kept current by the window; read by its accessible objects, which may outlive it. Empty texts
// and a role of 0 leave the standard object's answer.
struct AccessibleTexts {
  std::wstring name, description, value;
  long role = 0;
  std::vector<AccessiblePart> parts;  // children after the window's own child windows
};

// The answer to WM_GETOBJECT: for OBJID_CLIENT, window's standard object with texts over it;
// 0 for any other object, or when none can be made (DefWindowProc then answers as before).
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                               const std::shared_ptr<const AccessibleTexts>& texts);

}  // namespace norvalume::platform::win32
