#pragma once
// Whether the About box and the update check exist, for the buttons that
// open them. Both are part of the program, so the buttons are enabled.

bool HasAboutBox();
bool HasUpdateCheck();

struct WebsiteLinkFacts;
class dmApp;

// What the website links of the About box tell the site about the running
// application: its code, the platform, its version, the interface language
// and the distribution.
WebsiteLinkFacts RunningApplicationLinkFacts(const dmApp& app);
