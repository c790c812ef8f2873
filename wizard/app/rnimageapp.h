#pragma once
// The image application: registers the image formats and is where files
// handed over by the system would arrive.
#include "wizard/app/dmapp.h"

class rnImageApp : public dmApp {
public:
    // A file the system hands to the running application (dropped on its
    // icon, opened from the file manager).
    virtual void OpenFile(const wxString& path, int flags) = 0;
    virtual void SetToolbarStyle(long /*style*/) {}

    // The toolkit's own image handlers (for pictures of the interface),
    // then the file formats in their probing order, the internal one last.
    void RegisterCodecs();
};
