#pragma once
// common/document: the resize document, its sizes and selection, views and hints, undoable edit commands and
// the preview stopping guard.
//
// FilterDoc: the resize document. Everything one resize needs besides the
// pixels: the source file and its source record (with the crop, mirror and
// turns), the resampling method with its settings, the output file name and
// format, what to do when the output file exists, and the wanted output size
// as six typed fields plus a proportion mode (common/document/filterdocsizes.h).
//
// The document is a toolkit document kept outside any document manager: the
// source path is its file name, and the undoable edits of the source
// (common/document/filtercommands.h) go through its own command processor. It lives
// as long as its owner keeps it; views coming and going never delete it.
//
// It has no lock and is changed on the GUI thread only; the resize and
// preview jobs read it while the GUI thread waits or has stopped them.
#include <cstdint>
#include <memory>

#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "common/document/filterdocsizes.h"
#include "common/source/sourceimage.h"
#include "vex/geometry.h"
#include "vex/measureunit.h"
#include "vex/pixelformat.h"
#include "vex/selectionrect.h"

class Filter;
class dmCommandProcessor;

// What the resize job does when the output file already exists.
enum OutputExistsPolicy : int {
    kExistsFail = 0,
    kExistsAppendNumber = 1,  // the first free "name<n>.ext", n from 1
    kExistsOverwrite = 2,     // any other value overwrites too
};

// The output size in whole pixels.
struct OutputPixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const OutputPixelSize& other) const = default;
};

class FilterDoc : public wxDocument {
public:
    FilterDoc();
    ~FilterDoc() override;

    // Back to a fresh document: no source, no method, no output, sizes
    // cleared, both sides free. The source record and the crop stay.
    void Reset();

    // ---- Toolkit slots

    // Closing never asks to save: the document is never saved.
    bool OnSaveModified() override { return true; }
    bool OnCreate(const wxString& path, long flags) override;
    // A dmCommandProcessor that keeps every command.
    wxCommandProcessor* OnCreateCommandProcessor() override;
    // A modified document marks its linked document modified too.
    void Modify(bool modified) override;
    // Lets every view go without deleting it; the views forget the document.
    bool DeleteAllViews() override;
    // The toolkit would delete a document whose last view left; this one
    // belongs to its owner.
    void OnChangedViewList() override {}

    dmCommandProcessor* GetFilterCommandProcessor() const;

    // A document whose views also hear about this one's edits. Not owned.
    void SetLinkedDocument(wxDocument* doc) { m_linkedDoc = doc; }
    wxDocument* GetLinkedDocument() const { return m_linkedDoc; }

    // ---- Size fields: stored as typed, resolved when read

    virtual void SetAspectMode(int mode);
    // Each stores the value in its field and the unit unless it is kUnitNone.
    // A value that is no finite number is refused: nothing changes and the
    // answer is false.
    virtual bool SetWidth(double value, vex::MeasureUnit unit);
    virtual bool SetHeight(double value, vex::MeasureUnit unit);
    virtual bool SetPrintWidth(double value, vex::MeasureUnit unit);
    virtual bool SetPrintHeight(double value, vex::MeasureUnit unit);
    // What a size page typed, stored by its unit: a print length (or percent
    // of the print size) goes to the print field, anything else to the pixel
    // field. Through the setters above, so the wizard's document also gives
    // the partner field the unit.
    bool SetWidthInUnit(double value, vex::MeasureUnit unit);
    bool SetHeightInUnit(double value, vex::MeasureUnit unit);
    virtual vex::MeasureUnit GetWidthUnit() const;
    virtual void SetWidthUnit(vex::MeasureUnit unit);
    virtual bool HasWidthUnit() const;
    virtual vex::MeasureUnit GetPrintWidthUnit() const;
    virtual void SetPrintWidthUnit(vex::MeasureUnit unit);
    virtual bool HasPrintWidthUnit() const;
    virtual vex::MeasureUnit GetPrintHeightUnit() const;
    virtual void SetPrintHeightUnit(vex::MeasureUnit unit);
    virtual bool HasPrintHeightUnit() const;
    // Units of both pixel fields, of both print fields.
    virtual void SetPixelUnit(vex::MeasureUnit unit);
    virtual void SetPrintUnit(vex::MeasureUnit unit);
    virtual vex::MeasureUnit GetHeightUnit() const;
    virtual void SetHeightUnit(vex::MeasureUnit unit);
    virtual bool HasHeightUnit() const;

    int GetAspectMode() const { return m_aspectMode; }
    // All six fields. The resolution pair has no setter of its own: its
    // owner writes value and unit directly.
    const SizeFields& GetSizeFields() const { return m_sizes; }
    SizeFields& GetSizeFields() { return m_sizes; }
    // False, changing nothing, for a value that is no finite number.
    bool SetSizeField(int field, double value, vex::MeasureUnit unit);

    // Every field unset, every unit none.
    void ClearSizes();
    // Resolves the fields against the oriented source and reports each wanted
    // value (null: not wanted) in its unit; see ReportSize.
    void ComputeSizes(double* width, vex::MeasureUnit widthUnit, double* height, vex::MeasureUnit heightUnit,
                      double* printWidth, vex::MeasureUnit printWidthUnit, double* printHeight,
                      vex::MeasureUnit printHeightUnit, double* resolution,
                      vex::MeasureUnit resolutionUnit) const;
    // The fields resolved against the oriented source: the output size, and
    // what the fields asked for before the limits (see ResolvedSizes).
    ResolvedSizes GetResolvedSizes() const;
    // The output size in whole pixels, each side within 1..GetMaxPixelSize.
    OutputPixelSize GetPixelSize() const;
    // The print size of those pixels; a side the limits changed reads as it
    // will be written, not as typed.
    void GetPrintSize(double* width, vex::MeasureUnit widthUnit, double* height,
                      vex::MeasureUnit heightUnit) const;
    // The resolution the output file is given: positive and finite.
    void GetResolution(double* resolution, vex::MeasureUnit unit) const;
    // After a quarter turn: the pairs trade values, and "height follows
    // width" becomes "width follows height" and back.
    void SwapSizeAxes();

    static double GetMaxPixelSize() { return kMaxPixelSize; }
    static wxString GetUnitName(vex::MeasureUnit unit, bool longForm)
    {
        return vex::GetUnitLabel(unit, !longForm);
    }
    static double ConvertLength(double value, vex::MeasureUnit from, vex::MeasureUnit to)
    {
        return vex::ConvertLength(value, from, to);
    }
    static double PixelsToLength(double pixels, double pixelsPerInch, vex::MeasureUnit to)
    {
        return vex::PixelsToLength(pixels, pixelsPerInch, to);
    }
    // Command-line switch of a size field: "-w", "-h", "-printw", "-printh",
    // "-res" (both resolution fields).
    static wxString GetSizeSwitch(int field);

    // ---- Source

    // Makes path (read with the codec of formatName, or found from the file
    // when empty) the source and reads its header. The output path starts as
    // the source path. False when the file cannot be opened; the failure is
    // remembered until the file changes.
    bool OpenImage(const wxString& path, const wxString& formatName);
    // Reads the source's header again. On failure the toolkit's error log
    // says why, and the file's time is kept so that no new attempt is made
    // until the file changes.
    bool Reopen();
    // The source record, built from the file name when it holds none and the
    // file changed since the last attempt.
    SourceImage& GetSourceImage();
    // The record as it is, without building it.
    const SourceImage& PeekSourceImage() const { return m_source; }
    // Whether the file is the one the record (or the failed attempt) saw.
    bool IsSourceUnchanged() const;
    // The source file's modification time; invalid for a source that is no
    // file (a format name is set) or a file that cannot be examined.
    wxDateTime GetFileTime() const;
    bool HasFileSource() const { return m_formatName.empty(); }
    const wxString& GetFormatName() const { return m_formatName; }
    vex::PixelFormat GetSourceFormat();
    bool IsLoaded() const { return m_loaded; }
    const wxDateTime& GetSourceTime() const { return m_sourceTime; }

    // ---- Method and output

    // Keeps a copy of method with its setting values.
    void SetMethod(const Filter& method);
    Filter* GetMethod() const { return m_method.get(); }

    void SetOutputPath(const wxFileName& path) { m_outputPath = path; }
    const wxFileName& GetOutputPath() const { return m_outputPath; }
    wxString GetOutputFullPath() const { return m_outputPath.GetFullPath(); }
    // The extension that chooses the encoder, without a leading dot.
    void SetOutputFormat(const wxString& format);
    const wxString& GetOutputFormat() const { return m_outputFormat; }
    bool IsFileOutput() const;
    bool OutputExists() const;
    void SetExistsPolicy(int policy) { m_existsPolicy = policy; }
    int GetExistsPolicy() const { return m_existsPolicy; }

    // The region marked for cropping, relative to the oriented image.
    const vex::SelectionRect& GetCropRect() const { return m_cropRect; }
    void SetCropRect(const vex::SelectionRect& rect) { m_cropRect = rect; }

    // The key under which the preview cache keeps the region target of the
    // output rendered from region source: it changes with the method and
    // its set values, both regions, the orientation, the crop and the source
    // file (name and modification time).
    uint32_t GetPreviewKey(const vex::FloatRect& source, const vex::IntRect& target) const;

    // ---- Edits of the source (undoable except the reset; filtercommands.cpp)

    bool Crop(const vex::SelectionRect& relativeToOrientedImage);
    bool FlipHorizontal(wxView* view);
    bool FlipVertical(wxView* view);
    bool RotateLeft(wxView* view);
    bool RotateRight(wxView* view);
    // Drops the undo history, then crop, mirror, turns and sizes.
    bool ResetImage();

    // Crops the source to a rectangle relative to the whole file image and
    // rescales the set pixel and print sizes so that the output keeps its
    // scale. The marked region is cleared.
    void ApplyCrop(const vex::FloatRect& relative);
    // Moves the marked region along with the picture: k clockwise quarter
    // turns, then an optional mirror.
    void TransformCropSelection(int quarterTurns, bool mirror);

private:
    SizeSource GetSizeSource() const;

    wxDocument* m_linkedDoc = nullptr;  // not owned
    wxDateTime m_sourceTime;            // invalid: none known
    bool m_loaded = false;
    std::unique_ptr<Filter> m_method;
    vex::SelectionRect m_cropRect = vex::SelectionRect::EmptyInPixels();
    SourceImage m_source;
    wxFileName m_outputPath;
    wxString m_outputFormat;
    int m_aspectMode = kAspectFree;
    int m_existsPolicy = kExistsFail;
    SizeFields m_sizes;
    wxString m_formatName;

    wxDECLARE_DYNAMIC_CLASS(FilterDoc);
};

// The wizard's document: setting one side of a pair also gives the other
// side that unit, so both sides are always read in the same unit.
class ResampleJobMain : public FilterDoc {
public:
    ResampleJobMain() = default;

    bool SetWidth(double value, vex::MeasureUnit unit) override;
    bool SetHeight(double value, vex::MeasureUnit unit) override;
    bool SetPrintWidth(double value, vex::MeasureUnit unit) override;
    bool SetPrintHeight(double value, vex::MeasureUnit unit) override;

private:
    wxDECLARE_DYNAMIC_CLASS(ResampleJobMain);
};

// Called right before a resize of the document starts. Nothing needs to
// happen then today; it is where such work would go.
inline void BeginResizeHook(FilterDoc* /*document*/) {}
