#pragma once
// What a resize document tells its views after a change: a set of flags
// saying what changed, and for a reload the document itself.
#include <wx/object.h>

enum UpdateViewHintFlags : int {
    kHintSourceChanged = 0x2,       // orientation or crop: take the source anew
    kHintOutputSizeChanged = 0x4,   // read the pixel size again
    kHintEverything = 0xFFFF,       // sent when a view is first attached
    kHintCommandApplied = 0x20000,  // an edit command ran
    kHintStopRender = 0x40000,      // a change is coming: stop rendering, do nothing else
    kHintSourceReloaded = 0x80000,  // the source was read again from its file
};

class gxUpdateViewHint : public wxObject {
public:
    explicit gxUpdateViewHint(int flags, wxObject* object = nullptr) : m_flags(flags), m_object(object) {}
    ~gxUpdateViewHint() override = default;

    int GetFlags() const { return m_flags; }
    bool HasFlag(int flag) const { return (m_flags & flag) != 0; }
    void AddFlags(int flags) { m_flags |= flags; }
    wxObject* GetObject() const { return m_object; }
    void SetObject(wxObject* object) { m_object = object; }

    // The flags of a hint a view received; 0 when it is no update hint.
    static int FlagsOf(const wxObject* hint);

private:
    int m_flags;
    wxObject* m_object;  // not owned

    wxDECLARE_CLASS(gxUpdateViewHint);
};
