// Reads the running gadget as a screen reader does, from another process through oleacc: the
// status window's name, description and role, and its progress bar's name, role and value. Prints
// one "what=text" line each, in UTF-8.
// Usage: read_aloud
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

bool Print(const char* what, HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr) {
    std::fprintf(stderr, "read_aloud: no accessible object for the %s\n", what);
    return false;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const auto text = [&](const char* property,
                        HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR got = nullptr;
    std::wstring value;
    if ((object->*get)(self, &got) == S_OK && got != nullptr) value = got;
    SysFreeString(got);
    std::printf("%s %s=%s\n", what, property, Utf8(value).c_str());
  };
  text("name", &IAccessible::get_accName);
  text("description", &IAccessible::get_accDescription);
  text("value", &IAccessible::get_accValue);
  VARIANT role;
  VariantInit(&role);
  const long number = object->get_accRole(self, &role) == S_OK && role.vt == VT_I4 ? role.lVal : 0;
  std::printf("%s role=%ld\n", what, number);
  object->Release();
  return true;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF, as the test reads them
  // Objects from another process come through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HWND window = FindWindowW(L"NorvalumeForm", nullptr);
  if (window == nullptr) {
    std::fputs("read_aloud: no gadget window\n", stderr);
    return 1;
  }
  const HWND bar = FindWindowExW(window, nullptr, L"msctls_progress32", nullptr);
  const bool read = Print("window", window) && bar != nullptr && Print("bar", bar);
  std::fflush(stdout);
  CoUninitialize();
  return read ? 0 : 1;
}
