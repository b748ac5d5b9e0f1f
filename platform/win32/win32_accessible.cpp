#include "platform/win32/win32_accessible.h"

#include <oleacc.h>

#include "platform/debug_log.h"

namespace norvalume::platform::win32 {

Annotations::Annotations() {
  const HRESULT made = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IAccPropServices, services_.OutVoid());
  if (FAILED(made)) LogDebug("no accessibility annotations: screen readers read names alone");
}

Annotations::~Annotations() {
  if (services_.Get() == nullptr) return;
  for (auto& [window, property] : set_)
    services_->ClearHwndProps(window, OBJID_CLIENT, CHILDID_SELF, &property, 1);
}

void Annotations::Set(HWND window, const MSAAPROPID& property, const std::wstring& text) {
  if (services_.Get() == nullptr || window == nullptr) return;
  if (SUCCEEDED(
          services_->SetHwndPropStr(window, OBJID_CLIENT, CHILDID_SELF, property, text.c_str())))
    Remember(window, property);
}

void Annotations::SetRole(HWND window, long role) {
  if (services_.Get() == nullptr || window == nullptr) return;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = role;
  if (SUCCEEDED(services_->SetHwndProp(window, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_ROLE, value)))
    Remember(window, PROPID_ACC_ROLE);
}

void Annotations::Remember(HWND window, const MSAAPROPID& property) {
  for (const auto& [w, p] : set_)
    if (w == window && IsEqualGUID(p, property)) return;
  set_.emplace_back(window, property);
}

}  // namespace norvalume::platform::win32
