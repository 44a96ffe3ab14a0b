#include "input/key_accessible.h"

#include <oleacc.h>

#include <new>

#include "input/key_press.h"
#include "input/keystroke.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "keys/texts.h"
#include "res/resource_ids.h"

namespace {

// Spelled out: MinGW-w64's import libraries give IID_IAccessible wrong data,
// and every call on the object then fails with E_NOINTERFACE.
constexpr IID ACCESSIBLE_IID = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr IID DISPATCH_IID = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID UNKNOWN_IID = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Wrappers alive now, those made for buttons included: the constructor adds one, the destructor
// takes it away.
LONG liveObjects = 0;

// CHILDID_SELF is 0 and must come as a VT_I4. An empty variant or a child number such as 1 is not
// the object itself, and the methods below leave it to the standard object.
bool isSelf(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A window of this process whose procedure is still the key window's, as it
// was when the object was made: the handle may since have been given to
// another window.
bool isKeyWindow(HWND window, WNDPROC procedure)
{
    // Stays 0, which matches no running process of ours, if the window goes between the two calls.
    // The process is compared before the procedure, because a procedure's address means something
    // only inside its own process.
    DWORD process = 0;
    return IsWindow(window) && GetWindowThreadProcessId(window, &process) &&
           process == GetCurrentProcessId() &&
           reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == procedure;
}

// T() is a null pointer, a zero or a VT_EMPTY variant. The old content is overwritten, not freed:
// an output may arrive uninitialised.
template <typename T> void clearOut(T *out)
{
    if (out)
        *out = T();
}

// Looks the key up by its window, so the window must be a living key. get_accState calls it from
// inside forward, after that check.
bool keyHighlighted(HWND window) { return keyMarks[keyIndexFromWindow(window)].highlighted; }

bool neverHot(HWND) { return false; }

// What the object stands for, and so what it answers in place of the standard one.
enum ObjectKind {
    OBJECT_KEY,    // a push button whose default action presses the key
    OBJECT_BUTTON, // a box's button: the system's own answers, and the highlight
    OBJECT_ALERT,  // the notice: an alert, read by its text
};

// The system's standard object for the window answers everything but, for a
// key, the role and the default action, and the highlight of the scan.
// Callers hold this object as long as they like; once the window is gone it
// lets the standard one go and fails every call.
class KeyAccessible final : public IAccessible {
  public:
    // Made only by the window's procedure, for its own window.
    KeyAccessible(HWND keyWindow, IAccessible *standardObject, ObjectKind objectKind,
                  bool (*isHot)(HWND))
        : window(keyWindow),
          procedure(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(keyWindow, GWLP_WNDPROC))),
          standard(standardObject), kind(objectKind), key(objectKind == OBJECT_KEY), hot(isHot)
    {
        InterlockedIncrement(&liveObjects);
    }
    ~KeyAccessible()
    {
        disconnect();
        InterlockedDecrement(&liveObjects);
    }
    KeyAccessible(const KeyAccessible &) = delete;
    KeyAccessible &operator=(const KeyAccessible &) = delete;

    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three,
    // and a caller comparing IUnknown pointers sees one identity. Any other interface is refused,
    // not passed on to the standard object, whose own answers would bypass this wrapper.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, ACCESSIBLE_IID) || IsEqualIID(iid, DISPATCH_IID) ||
            IsEqualIID(iid, UNKNOWN_IID)) {
            *object = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&references));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone after delete this.
        const LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        return forward([&](IAccessible *s) { return s->GetTypeInfoCount(count); }, count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return forward([&](IAccessible *s) { return s->GetTypeInfo(index, locale, info); }, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                                            DISPID *ids) override
    {
        // No output is named here, so ids stays as the caller left it when the window is gone.
        return forward(
            [&](IAccessible *s) { return s->GetIDsOfNames(iid, names, count, locale, ids); });
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS *params,
                                     VARIANT *result, EXCEPINFO *exception,
                                     UINT *argumentError) override
    {
        // Through the standard object's type description onto this object's own
        // methods, so late-bound callers get the same role and action.
        return forward([&](IAccessible *s) {
            ITypeInfo *info = nullptr;
            HRESULT hr = s->GetTypeInfo(0, locale, &info);
            if (FAILED(hr))
                return hr;
            // DispInvoke calls through the vtable the type description lays out, hence the cast to
            // IAccessible. A late-bound request for the role thus lands in get_accRole below and
            // enters forward a second time, nested in this one.
            hr = DispInvoke(static_cast<IAccessible *>(this), info, id, flags, params, result,
                            exception, argumentError);
            info->Release();
            return hr;
        });
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        return forward([&](IAccessible *s) { return s->get_accParent(parent); }, parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override
    {
        return forward([&](IAccessible *s) { return s->get_accChildCount(count); }, count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        return forward([&](IAccessible *s) { return s->get_accChild(child, object); }, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override
    {
        return forward([&](IAccessible *s) { return s->get_accName(child, name); }, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override
    {
        return forward([&](IAccessible *s) { return s->get_accValue(child, value); }, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *text) override
    {
        return forward(
            [&](IAccessible *s) {
                // The name stays the face's; what a choice makes the key send is told here.
                const wchar_t *description =
                    key && isSelf(child)
                        ? keyDescription(keyIndexFromWindow(window), digitsChoice, decimalChoice)
                        : nullptr;
                if (!description)
                    return s->get_accDescription(child, text);
                if (!text)
                    return E_POINTER;
                *text = SysAllocString(description);
                return *text ? S_OK : E_OUTOFMEMORY;
            },
            text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        return forward(
            [&](IAccessible *s) {
                if (kind == OBJECT_BUTTON || !isSelf(child))
                    return s->get_accRole(child, role);
                if (!role)
                    return E_POINTER;
                VariantInit(role);
                role->vt = VT_I4;
                role->lVal = key ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_ALERT;
                return S_OK;
            },
            role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        return forward(
            [&](IAccessible *s) {
                const HRESULT hr = s->get_accState(child, state);
                // The scan's highlight, for screen readers that speak it and for
                // switch programs that follow it.
                if (SUCCEEDED(hr) && isSelf(child) && state->vt == VT_I4 && hot(window))
                    state->lVal |= STATE_SYSTEM_HOTTRACKED;
                return hr;
            },
            state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return forward([&](IAccessible *s) { return s->get_accHelp(child, help); }, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override
    {
        return forward([&](IAccessible *s) { return s->get_accHelpTopic(file, child, topic); },
                       file, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return forward([&](IAccessible *s) { return s->get_accKeyboardShortcut(child, shortcut); },
                       shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override
    {
        return forward([&](IAccessible *s) { return s->get_accFocus(focus); }, focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override
    {
        return forward([&](IAccessible *s) { return s->get_accSelection(selection); }, selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        return forward(
            [&](IAccessible *s) {
                if (!key || !isSelf(child))
                    return s->get_accDefaultAction(child, action);
                if (!action)
                    return E_POINTER;
                *action = SysAllocString(loadedText(IDS_KEY_PRESS));
                return *action ? S_OK : E_OUTOFMEMORY;
            },
            action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return forward([&](IAccessible *s) { return s->accSelect(flags, child); });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                          VARIANT child) override
    {
        return forward(
            [&](IAccessible *s) { return s->accLocation(left, top, width, height, child); }, left,
            top, width, height);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override
    {
        return forward([&](IAccessible *s) { return s->accNavigate(direction, start, end); }, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *child) override
    {
        return forward([&](IAccessible *s) { return s->accHitTest(x, y, child); }, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return forward([&](IAccessible *s) {
            if (!key || !isSelf(child))
                return s->accDoDefaultAction(child);
            // Posted: the key is pressed after this call has returned to the
            // caller, never inside another program's call into this one.
            return PostMessageW(window, KEYMSG_PRESS, 0, 0) ? S_OK : E_FAIL;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return forward([&](IAccessible *s) { return s->put_accName(child, name); });
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return forward([&](IAccessible *s) { return s->put_accValue(child, value); });
    }

  private:
    // Runs call with the standard object, held for the call so that a key window
    // destroyed meanwhile cannot free it under the call.
    template <typename Call, typename... Out> HRESULT forward(Call call, Out *...outs)
    {
        // The loss of the window is noticed here, at the next call, rather than when it happens.
        // Until then, or until the last Release, the standard object stays held.
        if (standard && !isKeyWindow(window, procedure))
            disconnect();
        IAccessible *held = standard;
        if (!held) {
            (clearOut(outs), ...);
            return CO_E_OBJNOTCONNECTED;
        }
        // A call nested in this one may find the window gone and disconnect; that gives up the
        // member's reference, while this one keeps the object alive until call returns.
        held->AddRef();
        const HRESULT result = call(held);
        held->Release();
        return result;
    }

    void disconnect()
    {
        // The member is emptied before the Release, so anything that comes back in during it finds
        // null and cannot release twice. A second disconnect, such as the destructor's, does
        // nothing.
        IAccessible *old = standard;
        standard = nullptr;
        if (old)
            old->Release();
    }

    LONG references = 1;
    HWND window;
    WNDPROC procedure;
    IAccessible *standard;
    ObjectKind kind;
    bool key; // a key: a push button whose default action presses it
    // Called without a null check, so a function must be given for keys and buttons alike.
    bool (*hot)(HWND);
};

LRESULT answerAccessible(HWND window, WPARAM wParam, ObjectKind kind, bool (*hot)(HWND))
{
    IAccessible *standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, ACCESSIBLE_IID,
                                         reinterpret_cast<void **>(&standard))))
        return 0;
    KeyAccessible *object = new (std::nothrow) KeyAccessible(window, standard, kind, hot);
    if (!object) {
        standard->Release();
        return 0;
    }
    // The answer holds its own reference until the caller takes the object.
    const LRESULT answer = LresultFromObject(ACCESSIBLE_IID, wParam, object);
    object->Release();
    return answer;
}

} // namespace

LRESULT answerKeyAccessible(HWND window, WPARAM wParam)
{
    return answerAccessible(window, wParam, OBJECT_KEY, keyHighlighted);
}

LRESULT answerButtonAccessible(HWND window, WPARAM wParam, bool (*hot)(HWND))
{
    return answerAccessible(window, wParam, OBJECT_BUTTON, hot);
}

LRESULT answerAlertAccessible(HWND window, WPARAM wParam)
{
    return answerAccessible(window, wParam, OBJECT_ALERT, neverHot);
}

LONG liveKeyAccessibleObjects() { return liveObjects; }

void announceKeyDescriptions()
{
    for (const KeyEntry &key : keyTable) {
        if (key.window)
            NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, key.window, OBJID_CLIENT, CHILDID_SELF);
    }
}

// True also when the thread had already entered an apartment of this kind (S_FALSE). Each true
// needs one leaveAccessibilityApartment on the same thread; after false there must be none, as
// nothing was entered.
bool enterAccessibilityApartment()
{
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void leaveAccessibilityApartment() { CoUninitialize(); }
