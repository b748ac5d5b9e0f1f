#pragma once
// What a screen reader reads of a window through oleacc, asking for its client object: the
// object's own texts and role, its drawn parts (children without objects of their own), and the
// window it says it stands for.
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <utility>
#include <vector>

namespace norvalume::testing {

struct ReadAloud {
  bool found = false;  // the window gave an object
  std::wstring name, description, value;
  long role = 0;
  std::vector<std::pair<long, std::wstring>> parts;  // role, name
  bool partsFoundAtTheirCentres = true;              // by hit testing
  HWND standsFor = nullptr;                          // as the UI Automation bridge asks
};

inline VARIANT ChildId(LONG id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

inline std::wstring TextOf(IAccessible& object,
                           HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), LONG id) {
  BSTR got = nullptr;
  std::wstring text;
  if ((object.*get)(ChildId(id), &got) == S_OK && got != nullptr) text = got;
  SysFreeString(got);
  return text;
}

inline long RoleOf(IAccessible& object, LONG id) {
  VARIANT role;
  VariantInit(&role);
  return object.get_accRole(ChildId(id), &role) == S_OK && role.vt == VT_I4 ? role.lVal : 0;
}

inline ReadAloud Read(HWND window) {
  ReadAloud read;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return read;
  read.found = true;
  read.name = TextOf(*object, &IAccessible::get_accName, CHILDID_SELF);
  read.description = TextOf(*object, &IAccessible::get_accDescription, CHILDID_SELF);
  read.value = TextOf(*object, &IAccessible::get_accValue, CHILDID_SELF);
  read.role = RoleOf(*object, CHILDID_SELF);
  LONG children = 0;
  object->get_accChildCount(&children);
  for (LONG id = 1; id <= children; ++id) {
    IDispatch* own = nullptr;
    if (object->get_accChild(ChildId(id), &own) != S_FALSE || own != nullptr) {
      if (own != nullptr) own->Release();
      continue;  // a child window, read through its own object
    }
    read.parts.emplace_back(RoleOf(*object, id), TextOf(*object, &IAccessible::get_accName, id));
    LONG left = 0, top = 0, width = 0, height = 0;
    VARIANT hit;
    VariantInit(&hit);
    if (object->accLocation(&left, &top, &width, &height, ChildId(id)) != S_OK || width <= 0 ||
        height <= 0 || object->accHitTest(left + width / 2, top + height / 2, &hit) != S_OK ||
        hit.vt != VT_I4 || hit.lVal != id)
      read.partsFoundAtTheirCentres = false;
  }
  IOleWindow* ole = nullptr;
  if (object->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&ole)) == S_OK) {
    ole->GetWindow(&read.standsFor);
    ole->Release();
  }
  object->Release();
  return read;
}

}  // namespace norvalume::testing
