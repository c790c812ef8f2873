#pragma once
// wizard/about: the About box, its page and the pictures compiled into the program.
//
// The About box: a modal dialog showing the About page (aboutpage.h) in an
// HTML window, with a "Close" button. Links open in the user's browser.
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

#include "wizard/web/websitelinks.h"

// An HTML window whose links open in the default browser instead of in the
// window itself; only http and https addresses are opened.
class MyHtmlWindow : public wxHtmlWindow {
public:
    explicit MyHtmlWindow(wxWindow* parent);

protected:
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

class wxAboutDialog : public wxDialog {
public:
    // `thanks` may be null; `links` says what the website links tell the site.
    wxAboutDialog(wxWindow* parent, const wxString& name, const wxString& version, int creditFlags,
                  const std::vector<std::string>* thanks, const WebsiteLinkFacts& links);
    ~wxAboutDialog() override;

    MyHtmlWindow* GetHtmlWindow() const { return html_; }

private:
    MyHtmlWindow* html_ = nullptr;
    bool publishedImage_ = false;
};

// Shows the About box modally and returns when the user closes it.
void ShowAboutDialog(wxWindow* parent, const wxString& name, const wxString& version, int creditFlags,
                     const std::vector<std::string>* thanks, const WebsiteLinkFacts& links);
