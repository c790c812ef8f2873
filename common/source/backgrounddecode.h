#pragma once
// The rows of a whole-image decode, read on a thread of their own while the
// caller goes on with work that needs no pixels; readers wait for the rows
// they need through Rows(). The decode that opened the file (BeginImageLoad)
// ran on the caller's thread, so a file that cannot be read at all is still
// refused there and then.
#include <memory>
#include <thread>

#include <wx/string.h>

#include "common/source/arrivingrows.h"
#include "common/source/sourceloader.h"
#include "vex/vexfile.h"
#include "vex/veximage.h"

class BackgroundDecode {
public:
    // Takes a loader that BeginImageLoad made ready for a contiguous image,
    // the file it reads and the stamp of the version the rows must come
    // from, and starts on the rows. Without a thread to spare the rows are
    // decoded before this returns.
    BackgroundDecode(std::unique_ptr<ImageLoader> loader, vex::VexFilePtr file, const FileStamp& version);
    // Stops the decode at its next row and waits for it.
    ~BackgroundDecode();
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    // The image the rows go into; row y may be read once Rows() has it.
    const vex::VexImage& Image() const { return *m_image; }
    const ArrivingRows& Rows() const { return m_rows; }

    // Waits for the decode to end (asking it to stop first when `stop`);
    // true when every row was decoded. The file and the decoder are closed.
    bool Finish(bool stop);
    // After a successful Finish: the decoded image.
    std::unique_ptr<vex::VexImage> TakeImage();
    // After a failed Finish: why ("" when stopped).
    const wxString& Failure() const { return m_loader->failure; }

private:
    void DecodeRows();

    std::unique_ptr<ImageLoader> m_loader;
    vex::VexFilePtr m_file;
    const FileStamp m_version;
    const vex::VexImage* m_image;
    ArrivingRows m_rows;
    bool m_complete = false;  // written by the decoding thread before it ends
    std::thread m_thread;
};
