#include "common/source/backgrounddecode.h"

#include <system_error>

BackgroundDecode::BackgroundDecode(std::unique_ptr<ImageLoader> loader, vex::VexFilePtr file,
                                   const FileStamp& version)
    : m_loader(std::move(loader)), m_file(std::move(file)), m_version(version), m_image(m_loader->image.get())
{
    try {
        m_thread = std::thread([this] { DecodeRows(); });
    } catch (const std::system_error&) {
        DecodeRows();
    }
}

BackgroundDecode::~BackgroundDecode()
{
    Finish(true);
}

void BackgroundDecode::DecodeRows()
{
    // Each row is announced once the one before it is in the image; a stop
    // request ends the decode between two rows.
    m_complete = DecodeImageRows(*m_loader, [this](int32_t y) {
        m_rows.Publish(y);
        return !m_rows.StopRequested();
    });
    // Bytes written into the file while its rows were read leave no error
    // in the codec, only a picture partly of each version; the last row is
    // not handed over then.
    if (m_complete && m_file->GetStamp() != m_version) {
        m_complete = false;
        m_loader->failure = ReasonFileChanged();
    }
    if (m_complete)
        m_rows.Publish(m_image->GetHeight());
    m_loader->scanLine.reset();
    CloseAndDeleteDecoder(m_loader->decoder);
    m_file.reset();
    m_rows.End();
}

bool BackgroundDecode::Finish(bool stop)
{
    if (stop)
        m_rows.RequestStop();
    if (m_thread.joinable())
        m_thread.join();
    return m_complete;
}

std::unique_ptr<vex::VexImage> BackgroundDecode::TakeImage()
{
    return m_complete ? std::move(m_loader->image) : nullptr;
}
