/*
 * Puts a window's own texts over the system's standard accessible object, so that a screen reader
 * can read content that is only drawn. AnswerAccessibleObject builds one ClientObject for a
 * request and hands it to the system, after which COM reference counts decide how long it lives.
 * Questions about a child id are sorted first by Part (a drawn part), then, where the window has a
 * text for it, by IsSelf (the area itself), and go to the standard object otherwise. The texts are
 * shared, not copied, so an answer shows what the window holds at the moment of the call.
 */
#include "platform/win32/win32_accessible.h"

#include <oleacc.h>

#include <atomic>

namespace norvalume::platform::win32 {
namespace {

// The type is tested first because lVal means something only when the VARIANT holds a VT_I4.
bool IsSelf(const VARIANT& id) {
  return id.vt == VT_I4 && id.lVal == CHILDID_SELF;
}

// The caller owns the BSTR and frees it. Empty text gives an empty string with S_OK, not a null
// pointer; the length is passed on, so a null character inside the text does not end it.
HRESULT Answer(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// VariantInit only marks the VARIANT empty and frees nothing, so out may be uninitialised memory.
HRESULT Answer(long number, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = number;
  return S_OK;
}

// What a drawn part does not have.
template <typename T>
HRESULT Nothing(T* out) {
  if (out == nullptr) return E_POINTER;
  *out = T{};
  // S_FALSE still passes SUCCEEDED, so out has to hold a proper empty value: a null pointer, or a
  // VARIANT of type VT_EMPTY.
  return S_FALSE;
}

// The standard object of a client area, answering for the area itself (CHILDID_SELF) with the
// window's texts where it has them, and for its drawn parts, as simple children numbered after the
// standard object's own; everything else is the standard object's.
class ClientObject final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's reference to standard: there is no AddRef here, and the destructor
  // releases it.
  ClientObject(HWND window, IAccessible* standard, std::shared_ptr<const AccessibleTexts> texts)
      : window_(window), standard_(standard), texts_(std::move(texts)) {}
  ClientObject(const ClientObject&) = delete;
  ClientObject& operator=(const ClientObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IUnknown is reached by way of IAccessible, since both bases derive from it and a direct cast
    // would be ambiguous. It must be the same pointer each time, because COM clients compare it to
    // tell objects apart.
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, __uuidof(IOleWindow))) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because no member may be read after delete this.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: late-bound callers (scripts) get the standard object's answers.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
  }

  // IAccessible: the window's own texts.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* out) override {
    // A drawn part with an empty name answers with an empty string; only the area itself falls
    // back to the standard object when its text is empty.
    if (const AccessiblePart* part = Part(id)) return Answer(part->name, out);
    if (IsSelf(id) && !texts_->name.empty()) return Answer(texts_->name, out);
    return standard_->get_accName(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* out) override {
    if (Part(id) != nullptr) return Nothing(out);
    if (IsSelf(id) && !texts_->description.empty()) return Answer(texts_->description, out);
    return standard_->get_accDescription(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* out) override {
    if (Part(id) != nullptr) return Nothing(out);
    if (IsSelf(id) && !texts_->value.empty()) return Answer(texts_->value, out);
    return standard_->get_accValue(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* out) override {
    if (const AccessiblePart* part = Part(id)) return Answer(part->role, out);
    if (IsSelf(id) && texts_->role != 0) return Answer(texts_->role, out);
    return standard_->get_accRole(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* out) override {
    if (Part(id) != nullptr) return Answer(STATE_SYSTEM_READONLY, out);
    return standard_->get_accState(id, out);
  }
  // Parts are counted after the standard children: with 2 of those and 3 parts the answer is 5,
  // and the parts have ids 3 to 5. Part and accHitTest must keep to the same numbering.
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* out) override {
    if (out == nullptr) return E_POINTER;
    *out = StandardChildren() + static_cast<LONG>(texts_->parts.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** out) override {
    if (Part(id) != nullptr) return Nothing(out);  // a simple element: no object of its own
    return standard_->get_accChild(id, out);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT id) override {
    const AccessiblePart* part = Part(id);
    if (part == nullptr) return standard_->accLocation(left, top, width, height, id);
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    // Parts are kept in client pixels, while accessibility clients expect a screen position
    // followed by a width and height.
    POINT corner{part->rect.left, part->rect.top};
    ClientToScreen(window_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = part->rect.right - part->rect.left;
    *height = part->rect.bottom - part->rect.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    POINT at{x, y};
    ScreenToClient(window_, &at);
    // Where parts overlap, the first in the list wins. With 2 standard children, a hit on part 0
    // answers id 3, which Part turns back into index 0.
    for (std::size_t i = 0; i < texts_->parts.size(); ++i) {
      if (PtInRect(&texts_->parts[i].rect, at))
        return Answer(StandardChildren() + 1 + static_cast<long>(i), out);
    }
    return standard_->accHitTest(x, y, out);
  }

  // IAccessible: the rest as the standard object has it; a drawn part has none of it.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    return standard_->get_accParent(out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* out) override {
    if (Part(id) != nullptr) return Nothing(out);
    return standard_->get_accHelp(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, LONG* topic) override {
    if (Part(id) != nullptr) return Nothing(file);
    return standard_->get_accHelpTopic(file, id, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* out) override {
    if (Part(id) != nullptr) return Nothing(out);
    return standard_->get_accKeyboardShortcut(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return standard_->get_accFocus(out);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return standard_->get_accSelection(out);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* out) override {
    if (Part(id) != nullptr) return Nothing(out);
    return standard_->get_accDefaultAction(id, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT id) override {
    // An action has no empty answer to give, so a drawn part refuses it with an error instead of
    // S_FALSE.
    if (Part(id) != nullptr) return DISP_E_MEMBERNOTFOUND;
    return standard_->accSelect(flags, id);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (Part(start) != nullptr) return Nothing(end);
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
    if (Part(id) != nullptr) return DISP_E_MEMBERNOTFOUND;
    return standard_->accDoDefaultAction(id);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // IOleWindow: the window it stands for, as clients (the UI Automation bridge) ask.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can end only through Release.
  ~ClientObject() { standard_->Release(); }

  LONG StandardChildren() const {
    LONG count = 0;
    // A failed count is taken as 0, and the parts are then numbered from 1.
    return SUCCEEDED(standard_->get_accChildCount(&count)) ? count : 0;
  }
  // The drawn part a child id names, or nullptr.
  const AccessiblePart* Part(const VARIANT& id) const {
    // Id 0 is CHILDID_SELF, which the callers handle apart from the parts.
    if (id.vt != VT_I4 || id.lVal <= 0) return nullptr;
    // The standard count is asked for on each call, so part ids shift if it changes. With 2
    // standard children, id 4 gives 4 - 1 - 2 = 1, the second part; ids 1 and 2 come out negative
    // and stay with the standard object.
    const long index = id.lVal - 1 - StandardChildren();
    if (index < 0 || index >= static_cast<long>(texts_->parts.size())) return nullptr;
    // Points into the shared vector, so it holds only until the parts are changed; callers use it
    // at once and do not store it.
    return &texts_->parts[static_cast<std::size_t>(index)];
  }

  HWND window_;
  IAccessible* standard_;  // one reference, ours
  std::shared_ptr<const AccessibleTexts> texts_;
  // Starts at the creator's own reference, which AnswerAccessibleObject gives back.
  std::atomic<ULONG> references_{1};
};

}  // namespace

LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                               const std::shared_ptr<const AccessibleTexts>& texts) {
  // The object id comes as a 32-bit value, whatever the width of lParam.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !texts) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard))) ||
      standard == nullptr)
    return 0;
  auto* object = new ClientObject(window, standard, texts);
  // wParam goes on just as it came with the message, since LresultFromObject needs it to prepare
  // the answer for the asking process.
  const LRESULT answer =
      LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
  // If no answer could be made, this is the last reference, and it frees the object together with
  // the standard one.
  object->Release();               // the answer holds its own reference
  return answer < 0 ? 0 : answer;  // a failure comes back as a negative HRESULT
}

}  // namespace norvalume::platform::win32
