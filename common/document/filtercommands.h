#pragma once
// Edits of the resize document's source that leave the file alone: crop to a
// marked region, mirror, quarter turns, and back to the image as stored.
// Each is a toolkit command submitted to the document's command processor,
// so it can be undone and redone and the Edit menu can name it. After an
// edit the document's views hear what changed through a gxUpdateViewHint.
#include <wx/cmdproc.h>

#include "common/document/filtercommandprocessor.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocsizes.h"
#include "common/document/filterviewhint.h"
#include "vex/selectionrect.h"

class FilterDoc;
class wxView;

enum FilterCommandCode : int {
    kCommandCrop = 1,
    kCommandFlipHorizontal = 2,
    kCommandFlipVertical = 3,
    kCommandRotateLeft = 4,
    kCommandRotateRight = 5,
    kCommandResetImage = 6,
    kCommandReloadImage = 7,  // reads the source file again; not undoable
};

class gxFilterCommand : public wxCommand {
public:
    // A command for the document's current picture. The name is stored in
    // English and translated when shown.
    gxFilterCommand(const wxString& name, int code, FilterDoc* doc, wxView* view, bool canUndo);
    // A crop to the selection, relative to the oriented image (a selection
    // in pixels is taken relative to the oriented size).
    gxFilterCommand(const wxString& name, int code, FilterDoc* doc, const vex::SelectionRect& selection);

    bool Do() override { return ApplyCommand(false); }
    bool Undo() override { return ApplyCommand(true); }

    // Performs the command (backward: undoes it). False when nothing was
    // done: while the preview stops its render, for a crop to nothing, and
    // when undoing a reset or a reload. A reload whose file can no longer be
    // read also gives false; the picture last read is then kept, unedited.
    bool ApplyCommand(bool backward);

    int GetCode() const { return m_code; }

private:
    // The crop the command's selection asks for, relative to the whole file
    // image: the part of the selection that lies on the picture. False when
    // nothing of the picture is selected.
    bool CropInFileFrame(vex::FloatRect& crop) const;
    // Forward: crops to `crop` (from CropInFileFrame); backward: back to the
    // crop before.
    void ApplyCrop(bool backward, const vex::FloatRect& crop);

    int m_code;
    FilterDoc* m_doc;                // not owned
    vex::SelectionRect m_selection;  // the crop, relative to the oriented image
    vex::SelectionRect m_previousCrop;
    // The sizes just before and just after the crop: undo puts the earlier
    // ones back exactly when nobody changed the sizes in between.
    SizeFields m_sizesBeforeCrop;
    SizeFields m_sizesAfterCrop;
    wxView* m_view;  // not owned; null for reset and crop
};
