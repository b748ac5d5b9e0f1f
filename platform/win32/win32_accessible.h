#pragma once
// What screen readers (MSAA, UI Automation) read of a window that draws its own content: names
// and descriptions set through the system's annotation service (oleacc's AccPropServices), which
// the standard proxies of every window and control consult.
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "platform/win32/win32_com.h"

namespace norvalume::platform::win32 {

class Annotations {
 public:
  Annotations();   // without the service (logged): nothing is set
  ~Annotations();  // takes back what it set, before the windows go
  Annotations(const Annotations&) = delete;
  Annotations& operator=(const Annotations&) = delete;

  // The client area of window reads property (PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION) as text.
  void Set(HWND window, const MSAAPROPID& property, const std::wstring& text);
  // The client area of window reads as role (ROLE_SYSTEM_PROGRESSBAR and the like).
  void SetRole(HWND window, long role);

 private:
  void Remember(HWND window, const MSAAPROPID& property);
  Com<IAccPropServices> services_;
  std::vector<std::pair<HWND, MSAAPROPID>> set_;
};

}  // namespace norvalume::platform::win32
