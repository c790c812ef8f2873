#pragma once
// Steps 3 and 4 of the resize wizard: the image's purpose (print or screen)
// chooses which size page comes next; the two size pages take the new size
// in pixels or as a print size with a resolution, and show a live preview of
// the resized output.
//
// Every edit goes into the document's size fields, which resolve into
// pixels; the page then shows the resolved values in the other fields and
// hands the pixel size to the preview.
#include <array>
#include <memory>

#include "guicontrols/editrange.h"
#include "vex/measureunit.h"
#include "wizard/pages/grandixpagebase.h"

class FilterDoc;
class gxFilterDocSelection;
class gxImageNavigator;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTimer;
class wxTimerEvent;
class PixelPrintCommonPage;

// A width or height field whose range and number format follow its unit.
class SizeCtrl : public dmEditRange {
public:
    SizeCtrl(wxWindow* parent, vex::MeasureUnit unit);

    // Length units: 0.01 to 30000 with two to four decimals; pixels and
    // percent: whole numbers from 1 to 30000.
    void SetUnit(vex::MeasureUnit unit);
    vex::MeasureUnit GetUnit() const { return unit; }

private:
    vex::MeasureUnit unit = vex::kUnitPixels;
};

class ImagePurposePage : public GrandixPageBase {
public:
    // The purposes, in the order shown.
    static constexpr int kPrint = 0;
    static constexpr int kScreen = 1;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 3; }
    wxString GetDescription() const override;
    void OnEnter() override;
    // Going forward decodes the image for the size page's preview; a load
    // that fails or is cancelled keeps this page.
    bool OnLeave(int direction) override;

    // The pages this page chooses between, the page after them and whether a
    // first size is asked for print. Not owned.
    void SetPages(PixelPrintCommonPage* printSize, PixelPrintCommonPage* pixelSize,
                  wxWizardPageSimple* after);
    void SetDocument(FilterDoc* doc) { doc_ = doc; }
    void SetPreferPrint(bool preferPrint) { preferPrint_ = preferPrint; }

    // Makes page the next page, and the one the page after it goes back to.
    void SetSizePage(PixelPrintCommonPage* page);
    // kPrint or kScreen, as chosen now.
    int GetPurpose() const;

protected:
    void CreateControls() override;

private:
    void OnPurposeChanged(wxCommandEvent& event);

    wxRadioButton* printButton = nullptr;
    wxRadioButton* screenButton = nullptr;
    FilterDoc* doc_ = nullptr;
    PixelPrintCommonPage* printSizePage_ = nullptr;
    PixelPrintCommonPage* pixelSizePage_ = nullptr;
    wxWizardPageSimple* afterSizePage_ = nullptr;
    bool preferPrint_ = true;

    wxDECLARE_EVENT_TABLE();
};

class PixelPrintCommonPage : public GrandixPageBase {
public:
    // printMode: 1 for the print-size page, 0 for the pixel-size page.
    explicit PixelPrintCommonPage(int printMode);
    // Timer, render, preview and selection go in this order.
    ~PixelPrintCommonPage() override;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 4; }
    void OnEnter() override;
    bool OnLeave(int direction) override;

    // Stops the timer and any render of the preview. The wizard calls it
    // when it ends by Cancel, which does not leave the page.
    void StopPreview();

    void SetDocument(FilterDoc* doc) { doc_ = doc; }
    FilterDoc* GetDocument() const { return doc_; }
    bool IsPrintMode() const { return printMode != 0; }

    void LoadPreview(FilterDoc* doc);
    void RefreshControls(SizeCtrl* edited);

    // For tests and the wizard's layout.
    SizeCtrl* GetWidthField() const { return widthField; }
    SizeCtrl* GetHeightField() const { return heightField; }
    wxChoice* GetUnitChoice() const { return unitChoice; }
    wxChoice* GetResolutionChoice() const { return resolutionChoice; }
    wxCheckBox* GetProportionsCheck() const { return proportionsCheck; }
    wxStaticText* GetSourceSizeText() const { return sourceSizeText; }
    // Shown while the size asked for is cut to the largest side an image
    // can have.
    wxStaticText* GetLimitNotice() const { return limitNotice; }
    gxImageNavigator* GetPreview() const { return preview.get(); }
    bool IsTimerRunning() const;

    // The handlers, reachable for tests that play the user.
    void OnSizeEdited(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnProportionsCheck(wxCommandEvent& event);

protected:
    void CreateControls() override;
    // Fills the unset sizes of this page's kind and clears the other kind.
    virtual void InitSizes() = 0;
    // The unit the fields are typed in.
    vex::MeasureUnit GetFieldUnit() const;

    wxStaticText* sourceSizeText = nullptr;
    wxStaticText* descriptionText = nullptr;
    SizeCtrl* widthField = nullptr;
    SizeCtrl* heightField = nullptr;
    wxChoice* unitChoice = nullptr;
    wxStaticText* pixelsLabel = nullptr;
    wxCheckBox* proportionsCheck = nullptr;
    wxStaticText* resolutionLabel = nullptr;
    wxChoice* resolutionChoice = nullptr;
    wxStaticText* limitNotice = nullptr;
    SizeCtrl* lastEdited = nullptr;
    FilterDoc* doc_ = nullptr;

private:
    wxSizer* CreateSizeRow();
    // Whether the size asked for, typed into `edited` (or null) or resolved
    // by the document, is more than the largest side an image can have.
    bool IsSizeCut(const SizeCtrl* edited) const;
    void ShowLimitNotice(bool show);
    void OnTimer(wxTimerEvent& event);

    const int printMode;
    std::unique_ptr<wxTimer> timer;
    std::unique_ptr<gxImageNavigator> preview;
    std::unique_ptr<gxFilterDocSelection> selection;

    wxDECLARE_EVENT_TABLE();
};

class PixelSizePage : public PixelPrintCommonPage {
public:
    PixelSizePage() : PixelPrintCommonPage(0) {}
    wxString GetDescription() const override;

protected:
    void InitSizes() override;
};

class PrintSizePage : public PixelPrintCommonPage {
public:
    PrintSizePage() : PixelPrintCommonPage(1) {}
    wxString GetDescription() const override;

    // One row of the resolution choice.
    struct ResolutionRow {
        double dpi;
        int quality;  // 0: the source's own, 1 low, 2 medium, 3 high
    };

protected:
    void InitSizes() override;

private:
    // Row 0 is the source's resolution, written when the page is entered.
    std::array<ResolutionRow, 5> resolutionRows{{{72, 0}, {72, 1}, {96, 1}, {150, 2}, {300, 3}}};
};
