#pragma once
// Step 6 of the resize wizard: the source and the planned result, names and
// sizes, and the Start button that runs the resize. The wizard moves on to
// the finished page only when the output file was written.
#include "wizard/pages/grandixpagebase.h"

class FilterDoc;
class wxSizer;

class ConfirmationPage : public GrandixPageBase {
public:
    // The menu command the access key of the Next button sends.
    static constexpr int kStartCommand = 5106;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 6; }
    wxString GetDescription() const override;
    wxString GetFooterText() const override;
    // Reads a source that changed since it was chosen again first: the page
    // shows, and Start resizes, the file as it is.
    void OnEnter() override;
    void SetNextLabel() override;

    // The document the page shows and resizes. Not owned.
    void SetDocument(FilterDoc* doc) { doc_ = doc; }
    FilterDoc* GetDocument() const { return doc_; }

    void FillInformation();

    wxStaticText* GetSourceNameValue() const { return sourceNameValue; }
    wxStaticText* GetSourceSizeValue() const { return sourceSizeValue; }
    wxStaticText* GetResultNameLabel() const { return resultNameLabel; }
    wxStaticText* GetResultNameValue() const { return resultNameValue; }
    wxStaticText* GetResultSizeValue() const { return resultSizeValue; }

protected:
    void CreateControls() override;

private:
    // How far the rows of names and sizes are indented below their headings.
    static constexpr int kInfoIndent = 32;

    wxSizer* CreateInfoPanel(wxStaticText*& label, wxStaticText*& value);
    void StartResize(wxWizardEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    // Shows a path in the value of a row, shortened to the room the row's
    // label leaves it.
    void SetPathLabel(const wxStaticText* rowLabel, wxStaticText* value, const wxString& path);
    void BindNextAccessKey();

    FilterDoc* doc_ = nullptr;
    wxStaticText* sourceNameLabel = nullptr;
    wxStaticText* sourceNameValue = nullptr;
    wxStaticText* sourceSizeLabel = nullptr;
    wxStaticText* sourceSizeValue = nullptr;
    wxStaticText* resultNameLabel = nullptr;
    wxStaticText* resultNameValue = nullptr;
    wxStaticText* resultSizeLabel = nullptr;
    wxStaticText* resultSizeValue = nullptr;

    wxDECLARE_EVENT_TABLE();
};
