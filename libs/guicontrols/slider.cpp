/*
 * Builds a panel with a title, a slider and a row of labels above it (the minimum, the current
 * value, the maximum), and keeps the middle label equal to the slider's position as it moves. The
 * two factories at the end fix the texts and ranges. The panel is either framed by a titled box or
 * has its title at its left. GetValue asks the slider itself, so the panel keeps no copy of the
 * value.
 */
#include "guicontrols/slider.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "vex/translate.h"

namespace {

wxString ValueText(int value)
{
    return wxString::Format(L"%d", value);
}

class dmSliderImpl : public dmSlider {
public:
    dmSliderImpl(wxWindow* parent, const wxString& title, const wxString& minimumText,
                 const wxString& maximumText, int value, int minimum, int maximum, bool boxed);

    int GetValue() const override { return slider_->GetValue(); }

private:
    void OnSliderUpdated(wxCommandEvent& event);

    wxSlider* slider_ = nullptr;
    wxStaticText* valueLabel_ = nullptr;
    wxBoxSizer* labelsRow_ = nullptr;
};

dmSliderImpl::dmSliderImpl(wxWindow* parent, const wxString& title, const wxString& minimumText,
                           const wxString& maximumText, int value, int minimum, int maximum, bool boxed)
    : dmSlider(parent)
{
    wxSizer* outer = nullptr;
    wxWindow* columnParent = this;
    if (boxed) {
        wxString boxTitle = title;
        // Every colon is removed from the box title, e.g. "Quality:" is framed as "Quality".
        boxTitle.Replace(L":", wxString());
        auto* box = new wxStaticBoxSizer(
            new wxStaticBox(this, wxID_ANY, boxTitle, wxDefaultPosition, wxDefaultSize, 0, L"groupBox"),
            wxVERTICAL);
        // When boxed, the labels and slider are children of the static box rather than the panel,
        // as the toolkit asks of controls inside a wxStaticBoxSizer.
        columnParent = box->GetStaticBox();
        outer = box;
    } else {
        outer = new wxBoxSizer(wxHORIZONTAL);
        auto* titleLabel =
            new wxStaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, L"staticText");
        // The 16-pixel right border keeps the title apart from the slider column.
        outer->Add(titleLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto makeLabel = [columnParent](const wxString& text) {
        return new wxStaticText(columnParent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                L"staticText");
    };
    labelsRow_ = new wxBoxSizer(wxHORIZONTAL);
    labelsRow_->Add(makeLabel(minimumText));
    // The stretch spacers on both sides keep the value label centred between the end labels,
    // whatever their widths.
    labelsRow_->AddStretchSpacer();
    valueLabel_ = makeLabel(ValueText(value));
    labelsRow_->Add(valueLabel_);
    labelsRow_->AddStretchSpacer();
    labelsRow_->Add(makeLabel(maximumText));
    column->Add(labelsRow_, 0, wxEXPAND | wxBOTTOM, 8);

    slider_ = new wxSlider(columnParent, wxID_ANY, value, minimum, maximum, wxDefaultPosition,
                           wxSize(160, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS, wxDefaultValidator, L"slider");
    // Every step gets a tick on a short scale; a long one would be a comb.
    slider_->SetTickFreq(maximum - minimum < 11 ? 1 : 5);
    slider_->Bind(wxEVT_SLIDER, &dmSliderImpl::OnSliderUpdated, this);
    column->Add(slider_);

    outer->Add(column);
    SetSizerAndFit(outer);
}

void dmSliderImpl::OnSliderUpdated(wxCommandEvent& event)
{
    valueLabel_->SetLabel(ValueText(event.GetInt()));
    // The row is laid out again because the value text can change width, e.g. from "9" to "10";
    // otherwise the centred label would keep its old size.
    labelsRow_->Layout();
    // Skipping lets the slider event go on to the panel's parents.
    event.Skip();
}

}  // namespace

dmSlider::dmSlider(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, L"panel")
{}

dmSlider* CreateCompressionSlider(wxWindow* parent, int value)
{
    return new dmSliderImpl(parent, vex::TranslateWx("Compression (without data loss) :"),
                            vex::TranslateWx("None"), vex::TranslateWx("Best"), value, 0, 9, true);
}

dmSlider* CreateQualitySlider(wxWindow* parent, int value, bool boxed)
{
    return new dmSliderImpl(parent, vex::TranslateWx("Quality:"), vex::TranslateWx("Worse"),
                            vex::TranslateWx("Better"), value, 0, 100, boxed);
}
