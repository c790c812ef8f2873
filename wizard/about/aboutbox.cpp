/*
 * Builds the About box: a dialog whose HTML window shows the page from BuildAboutPage, with a
 * Close button below it. The constructor publishes the embedded picture to the memory file system
 * under kAboutImageName before setting the page, so the page's memory: image address can be
 * resolved. The destructor removes that file only when this dialog added it. Clicked links go to
 * OpenInBrowser instead of loading in the window. ShowAboutDialog builds the dialog on the stack
 * and returns once ShowModal ends.
 */
#include "wizard/about/aboutbox.h"

#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "guicontrols/guifunctions.h"
#include "vex/translate.h"
#include "wizard/about/aboutpage.h"
#include "wizard/about/embeddedimages.h"
#include "wizard/web/browserlauncher.h"

namespace {

using vex::TranslateWx;

// The page reaches its picture through the toolkit's memory file system,
// whose handler must be registered once per process.
void EnsureMemoryFileSystem()
{
    // The flag makes every call after the first do nothing, so the file system gets a single
    // memory handler per process.
    static bool added = false;
    if (!added) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        added = true;
    }
}

}  // namespace

MyHtmlWindow::MyHtmlWindow(wxWindow* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN,
                   L"htmlWindow")
{}

void MyHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    // Overriding this stops the HTML window from loading the link itself; the address is handed to
    // OpenInBrowser as given.
    OpenInBrowser(link.GetHref());
}

wxAboutDialog::wxAboutDialog(wxWindow* parent, const wxString& name, const wxString& version, int creditFlags,
                             const std::vector<std::string>* thanks, const WebsiteLinkFacts& links)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, L"dialog")
{
    wxString title = wxString::Format(TranslateWx("About %s"), name);
    // The version is added only when known, so an empty version leaves just the translated "About"
    // text with the name.
    if (!version.empty())
        title += L" " + version;
    SetTitle(title);

    const wxImage image = LoadEmbeddedImage(kAboutImage, wxBITMAP_TYPE_PNG);
    html_ = new MyHtmlWindow(this);
    // This must run before SetPage, because loading the page fetches the picture through a memory:
    // address.
    EnsureMemoryFileSystem();
    if (image.IsOk()) {
        wxMemoryFSHandler::AddFile(kAboutImageName, image, wxBITMAP_TYPE_PNG);
        // This records that the destructor must remove the file; if the picture failed to load,
        // nothing is added and nothing is removed.
        publishedImage_ = true;
    }

    AboutPageContent content;
    content.name = name;
    content.version = version;
    content.creditFlags = creditFlags;
    // A null list leaves `thanks` empty, and the page then has no thanks section.
    if (thanks)
        content.thanks = *thanks;
    content.releaseDate = GetBuildDate();
    content.homeLink = MakeHomePageLink(links);
    content.supportLink = MakeSupportPageLink(links);
    content.linksAsAnchors = LinksShownAsAnchors(vex::GetCurrentLanguage(), vex::Translate("Get Support"));
    content.background = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The page is already a toolkit string: it needs no further encoding.
    html_->SetPage(BuildAboutPage(content));

    // With wxID_CANCEL, the Escape key and the close box end the dialog the same way as the
    // button.
    auto* close = new wxButton(this, wxID_CANCEL, TranslateWx("Close"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, L"button");
    close->SetDefault();

    // The window is made 10% wider and twice as tall as the picture; with no picture, 400x150
    // gives 440x300.
    const wxSize imageSize = image.IsOk() ? image.GetSize() : wxSize(400, 150);
    html_->SetInitialSize(wxSize(static_cast<int>(imageSize.x * 1.1), imageSize.y * 2));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(html_, wxSizerFlags(1).Expand().Border(wxTOP));
    column->Add(close, wxSizerFlags().Centre().Border(wxTOP, 10));
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, wxSizerFlags(1).Expand().Border(wxALL));
    SetSizerAndFit(outer);
    Centre(wxBOTH);
}

wxAboutDialog::~wxAboutDialog()
{
    if (publishedImage_)
        wxMemoryFSHandler::RemoveFile(kAboutImageName);
}

void ShowAboutDialog(wxWindow* parent, const wxString& name, const wxString& version, int creditFlags,
                     const std::vector<std::string>* thanks, const WebsiteLinkFacts& links)
{
    // The dialog lives on the stack, so its destructor (and the removal of the picture) runs as
    // soon as ShowModal returns.
    wxAboutDialog dialog(parent, name, version, creditFlags, thanks, links);
    dialog.ShowModal();
}
