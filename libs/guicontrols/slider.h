#pragma once
// A labelled slider: a title, the slider with its end labels, and the
// current value shown above it. The save-format option panels use the two
// factories for their compression and quality settings.
#include <wx/panel.h>

class dmSlider : public wxPanel {
public:
    virtual int GetValue() const = 0;

protected:
    explicit dmSlider(wxWindow* parent);
};

// "Compression (without data loss) :" in a box, from "None" to "Best", 0..9.
dmSlider* CreateCompressionSlider(wxWindow* parent, int value);

// "Quality:", from "Worse" to "Better", 0..100; in a box or with the title
// at its left.
dmSlider* CreateQualitySlider(wxWindow* parent, int value, bool boxed);
