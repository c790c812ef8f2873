#include "guicontrols/guifunctions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/control.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace {

// The format with the path in place of "%s" and "%%" read as "%". Our own
// small substitution keeps a format without "%s" from tripping the
// toolkit's argument checks.
wxString ApplyPathFormat(const wxString& format, const wxString& path)
{
    if (format.empty())
        return path;
    wxString result;
    bool pathPlaced = false;
    for (auto it = format.begin(); it != format.end(); ++it) {
        const auto next = it + 1;
        if (*it == L'%' && next != format.end()) {
            if (*next == L'%') {
                result += L'%';
                ++it;
                continue;
            }
            if (*next == L's' && !pathPlaced) {
                result += path;
                pathPlaced = true;
                ++it;
                continue;
            }
        }
        result += *it;
    }
    return result;
}

// A path cut into what comes before its folders ("/" or nothing), the
// folders, and the file's own name.
struct SplitPath {
    wxString root;
    std::vector<wxString> folders;
    wxString name;

    // Everything before the name: the root and the folders, each with its "/".
    wxString Folders() const
    {
        wxString path = root;
        for (const wxString& folder : folders)
            path << folder << L'/';
        return path;
    }
    wxString Join() const { return Folders() + name; }
};

SplitPath Split(const wxString& fileName)
{
    SplitPath split;
    const size_t lastSlash = fileName.rfind(L'/');
    if (lastSlash == wxString::npos) {
        split.name = fileName;
        return split;
    }
    split.name = fileName.substr(lastSlash + 1);
    wxString folders = fileName.substr(0, lastSlash);
    if (fileName.StartsWith(L"/")) {
        split.root = L"/";
        folders.erase(0, 1);
    }
    if (!folders.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t slash = folders.find(L'/', start);
            split.folders.push_back(
                folders.substr(start, slash == wxString::npos ? wxString::npos : slash - start));
            if (slash == wxString::npos)
                break;
            start = slash + 1;
        }
    }
    return split;
}

// The path with as much of its name as fits `room`: the name's start, "..."
// and its end, which keeps the extension whole, so that the reader still
// sees what kind of file it is and how its name ends.
wxString CutNameInTheMiddle(const SplitPath& path, int room, const TextWidthMeasure& measure)
{
    const wxString& name = path.name;
    // The least of the end that is kept: the extension and the character
    // before its dot ("...e.tif" rather than "....tif").
    const size_t dot = name.rfind(L'.');
    const size_t endKept = dot == wxString::npos || dot == 0 ? 0 : name.length() - dot + 1;
    const wxString folders = path.Folders();
    const auto withKept = [&](size_t kept) {
        const size_t back = std::min(kept, std::max(kept / 2, endKept));
        return folders + name.substr(0, kept - back) + L"..." + name.substr(name.length() - back);
    };
    // The most characters of the name that fit, but never fewer than the
    // end's. The width grows with every character kept.
    size_t fits = std::min(endKept, name.length());
    size_t tooMany = name.length();
    while (tooMany - fits > 1) {
        const size_t kept = fits + (tooMany - fits) / 2;
        if (measure(withKept(kept)) <= room)
            fits = kept;
        else
            tooMany = kept;
    }
    return withKept(fits);
}

}  // namespace

wxString WrapTextForWindow(const wxString& text, const wxWindow* window, int width)
{
    return WrapText(text, width, [window](const wxString& line) { return window->GetTextExtent(line).x; });
}

void SetWrappedText(wxStaticText* label, const wxString& text, int width)
{
    // The lines are broken here rather than by the toolkit, whose wrapping
    // knows only spaces and leaves Chinese or Japanese paragraphs and long
    // paths on one line. Access keys are measured as they are drawn.
    const wxString wrapped = WrapText(text, width, [label](const wxString& line) {
        return label->GetTextExtent(wxControl::RemoveMnemonics(line)).x;
    });
    label->SetLabel(wrapped);
    label->InvalidateBestSize();

    // Room for the wrapped lines: the text's width over the field's width,
    // plus one line per line break and one to spare. The toolkit measures a
    // text with breaks as its widest line, so the breaks are taken out first;
    // "ABCD" stands for the slack a wrapped line loses at its end. The lines
    // actually made, in the tallest font of the text, are the least it gets.
    wxString oneLine = text;
    const size_t breaks = oneLine.Replace(L"\n", wxString());
    const wxSize extent = label->GetTextExtent(oneLine + L"ABCD");
    const int lineHeight = extent.y;
    const int lines = static_cast<int>(static_cast<double>(extent.x) / width + static_cast<double>(breaks));
    const int lineCount = static_cast<int>(wrapped.Freq(L'\n')) + 1;
    const int height =
        std::max({label->GetBestSize().y, lineHeight + lines * lineHeight, lineCount * lineHeight});

    label->SetMinSize(wxSize(width, height));
    label->SetSize(width, height);
}

int ScreenTextWidth(const wxWindow* parent)
{
    // The icon, the margins and the frame of a dialog around its text.
    constexpr int kDialogAllowance = 160;
    const int found = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxDisplay display(found == wxNOT_FOUND ? 0U : static_cast<unsigned>(found));
    return std::max(1, display.GetClientArea().width - kDialogAllowance);
}

int MessageBoxTextWidth(const wxWindow* parent)
{
    // About the sixty characters a toolkit message box wraps at by itself.
    constexpr int kReadingWidth = 480;
    return std::min(kReadingWidth, ScreenTextWidth(parent));
}

wxString WrapDialogText(const wxString& text, int width)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return WrapText(text, width, [&dc](const wxString& line) { return dc.GetTextExtent(line).x; });
}

wxStaticText* CreateWrappedText(wxWindow* parent, const wxString& text, int width, int id)
{
    auto* label =
        new wxStaticText(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, L"staticText");
    SetWrappedText(label, text, width);
    return label;
}

wxString ShortenPathToWidth(const wxString& fileName, const wxString& format, int width,
                            const TextWidthMeasure& measure)
{
    SplitPath path = Split(fileName);
    if (path.folders.empty())
        return ApplyPathFormat(format, fileName);

    const int room = format.empty() ? width : width - measure(format);
    wxString shortened = fileName;
    bool ellipsisPlaced = false;
    while (measure(shortened) > room) {
        if (!ellipsisPlaced) {
            path.folders.insert(path.folders.begin(), L"...");
            ellipsisPlaced = true;
        }
        if (path.folders.size() < 2) {
            // Only "/.../" is left of the folders: the name itself is too wide.
            shortened = path.Join();
            if (measure(shortened) > room)
                shortened = CutNameInTheMiddle(path, room, measure);
            break;
        }
        path.folders.erase(path.folders.begin() + 1);
        shortened = path.Join();
    }
    return ApplyPathFormat(format, shortened);
}

wxString ShortenPathToWidth(const wxString& fileName, const wxWindow* control, const wxString& format,
                            int width)
{
    if (!control)
        return ApplyPathFormat(format, fileName);
    const int room = width != 0 ? width : control->GetSize().x;
    return ShortenPathToWidth(fileName, format, room,
                              [control](const wxString& text) { return control->GetTextExtent(text).x; });
}

wxImage LoadEmbeddedImage(const unsigned char* block, wxBitmapType type)
{
    if (!block)
        return wxImage();
    const uint32_t byteCount = static_cast<uint32_t>(block[0]) | static_cast<uint32_t>(block[1]) << 8 |
                               static_cast<uint32_t>(block[2]) << 16 | static_cast<uint32_t>(block[3]) << 24;
    if (type == wxBITMAP_TYPE_PNG && !wxImage::FindHandler(type))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(block + 4, byteCount);
    wxImage image;
    image.LoadFile(stream, type, 0);
    return image;
}
