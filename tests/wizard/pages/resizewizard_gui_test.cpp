// The resize wizard with its pages, driven from its own modal loop: titles,
// the stored input name, the open dialog's filter in the interface
// language, opening the image once (and again when the file changed), a
// source changed after the confirmation page showed it, a file that cannot
// be opened, the output name with the overwrite question,
// the finished page, and what is stored when.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../../vex/private_home.h"
#include "../wizard_test_support.h"
#include "common/document/filterdoc.h"
#include "common/method/filter.h"
#include "common/method/filtertrellis.h"
#include "common/source_test_support.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/standardcodecs.h"
#include "vex/appidentity.h"
#include "vex/translate.h"
#include "wizard/app/grandixidentity.h"
#include "wizard/framework/sidepicture.h"
#include "wizard/pages/chooseimagepage.h"
#include "wizard/pages/confirmationpage.h"
#include "wizard/pages/finishedpage.h"
#include "wizard/pages/gxwizard.h"
#include "wizard/pages/outputnamepage.h"
#include "wizard/pages/resizesettings.h"
#include "wizard/pages/sizepages.h"
#include "wizard/pages/welcomepage.h"

namespace {

namespace fs = std::filesystem;

// Notes the filter of every file dialog and closes it unseen, as Cancel.
class FileDialogRecorder : public wxModalDialogHook {
public:
    // Registers in the constructor and unregisters in the destructor, so the hook acts only while
    // a recorder is in scope. Each test declares one just before the click that opens the dialog.
    FileDialogRecorder() { Register(); }
    ~FileDialogRecorder() override { Unregister(); }

    // One wildcard string per file dialog that was entered, in the order the dialogs were opened.
    std::vector<wxString> filters;

protected:
    // The hook runs before any modal dialog shows. Returning wxID_NONE lets the dialog show as
    // usual, and any other value ends it at once with that code. Only file dialogs are caught, so
    // message boxes and other dialogs are left to the test's own handling.
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (files == nullptr)
            return wxID_NONE;
        // GetWildcard returns the whole filter string: labels and patterns joined by '|'. This is
        // what the language test matches against.
        filters.push_back(files->GetWildcard());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};
// Asks every filter that GTK's chooser of a file dialog got which of
// `names` it lists, and closes the dialog unseen. The chooser is reached
// through the functions of the GTK the toolkit has loaded (the tests are
// built without GTK's headers).
class ChooserFilterRecorder : public wxModalDialogHook {
public:
    // The names are only names and need not exist as files. Each is tested against each filter's
    // patterns by GTK, not looked up on disk.
    explicit ChooserFilterRecorder(std::vector<std::string> names) : names_(std::move(names)) { Register(); }
    ~ChooserFilterRecorder() override { Unregister(); }

    // `listed` keeps the names the filter accepted, in the order they were given to the
    // constructor. The tests compare whole vectors, so that order matters.
    struct Filter {
        std::string name;
        std::vector<std::string> listed;
    };
    std::vector<Filter> filters;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog) == nullptr)
            return wxID_NONE;
        // Same layout as GLib's singly linked list node: a data pointer, then the next node. Only
        // the layout has to match, since the nodes come from GTK.
        struct List {
            void* data;
            List* next;
        };
        // GtkFileFilterInfo: what is known of a file; a pattern looks at its
        // display name.
        struct FileInfo {
            int contains;
            const char* filename;
            const char* uri;
            const char* displayName;
            const char* mimeType;
        };
        // Flag bits telling GTK which fields of FileInfo are filled in. The uri and mimeType
        // fields are left null and their bits are not set, so filtering relies only on the file
        // name and display name.
        constexpr int kFilename = 1 << 0;
        constexpr int kDisplayName = 1 << 2;
        // Every function is looked up by name at run time and cast to its C signature. A wrong
        // signature here would not be caught by the compiler.
        const auto listFilters = reinterpret_cast<List* (*)(void*)>(Gtk("gtk_file_chooser_list_filters"));
        const auto filterName = reinterpret_cast<const char* (*)(void*)>(Gtk("gtk_file_filter_get_name"));
        const auto filterLists = reinterpret_cast<int (*)(void*, const FileInfo*)>(Gtk("gtk_file_filter_filter"));
        const auto freeList = reinterpret_cast<void (*)(List*)>(Gtk("g_slist_free"));
        // If any symbol is missing, Gtk() has already recorded a test failure. The dialog is still
        // closed as Cancel so that the test does not hang on a shown dialog.
        if (!listFilters || !filterName || !filterLists || !freeList)
            return wxID_CANCEL;
        // On this toolkit the file dialog's handle is its GTK chooser widget. The returned list
        // holds the filters in the order they were added, so filters[0] is the first entry of the
        // wildcard.
        List* list = listFilters(dialog->GetHandle());
        for (List* item = list; item != nullptr; item = item->next) {
            // The name returned by GTK is copied into a std::string at once, so nothing here keeps
            // GTK's pointer.
            Filter filter{filterName(item->data), {}};
            for (const std::string& name : names_) {
                // Both the filename and the display name point at the same test string. Whichever
                // field a pattern looks at, it sees the name exactly as given, in its original
                // case.
                const FileInfo info{kFilename | kDisplayName, name.c_str(), nullptr, name.c_str(), nullptr};
                // A non-zero result means the filter accepts the name. The case test relies on
                // this for names such as "PHOTO.JPG" against a "*.jpg" pattern.
                if (filterLists(item->data, &info))
                    filter.listed.push_back(name);
            }
            filters.push_back(filter);
        }
        // Only the list cells are freed here. The filters themselves stay with the chooser and are
        // not released by this hook.
        freeList(list);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    // RTLD_DEFAULT searches the symbols of every library already loaded into the process. This
    // finds the GTK the toolkit brought in without linking to it directly. A missing symbol fails
    // the test but still returns null to the caller.
    static void* Gtk(const char* function)
    {
        void* found = dlsym(RTLD_DEFAULT, function);
        EXPECT_NE(found, nullptr) << function;
        return found;
    }

    std::vector<std::string> names_;
};

using wizard_test::BoxAnswers;
using wizard_test::Click;
using wizard_test::StepRunner;

// The path's native bytes are read as UTF-8. The Japanese-name test depends on this to turn a path
// into the same wxString the wizard builds.
wxString Wx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

class ResizeWizardTest : public ::testing::Test {
protected:
    // The last test calls this again after deleting the codecs and unregistering the methods. The
    // PNG check keeps the toolkit's image handlers from being added a second time, while the
    // codecs and the filter method are registered anew.
    static void SetUpTestSuite()
    {
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxInitAllImageHandlers();
        RegisterStandardCodecs();
        RegisterMethod(std::make_unique<FilterTrellis>());
    }
    // Clears the registries once after the whole suite. The codecs and methods would otherwise
    // outlive the tests that use them.
    static void TearDownTestSuite()
    {
        UnregisterAllMethods();
        DeleteAllCodecs();
    }

    void SetUp() override
    {
        // The application name and identity are set before each test and restored in TearDown. A
        // later test or suite therefore never sees the wizard's identity or a cleared one.
        savedName_ = wxAppConsole::GetInstance()->GetAppName();
        wxAppConsole::GetInstance()->SetAppName(kGrandixApplicationName);
        vex::SetAppIdentity(&identity_);
    }
    void TearDown() override
    {
        // Tests that destroy their own wizards set wizard_ to null first, so it is not destroyed
        // twice here.
        if (wizard_) {
            // As in the program: the closed wizard is deleted when the toolkit is idle.
            wizard_->Destroy();
            wxTheApp->ProcessIdle();
        }
        vex::SetAppIdentity(nullptr);
        wxAppConsole::GetInstance()->SetAppName(savedName_);
    }

    // The tests of the choose-image and output-name pages go straight from
    // one to the other; the size pages between them have tests of their own.
    void MakeWizard(bool withSizePages = false)
    {
        // The wizard and its pages are rebuilt for each test, or for each round of the looped
        // tests. The page pointers in pages_ belong to this wizard only.
        wizard_ = new gxWizard(nullptr, CreateSidePicture());
        pages_ = CreateWizardPages(*wizard_);
        // Both links are rewired so that Next from the choose-image page and Back from the
        // output-name page skip the purpose and size pages. Rewiring only one direction would let
        // Back lead into a size page that was never filled in.
        if (!withSizePages) {
            pages_.chooseImage->SetNext(pages_.outputName);
            pages_.outputName->SetPrev(pages_.chooseImage);
        }
    }

    using Steps = std::vector<std::function<void()>>;

    // From the welcome page through the choose-image page with `image`,
    // then the given steps.
    Steps ThroughChooseImage(const fs::path& image, Steps then)
    {
        // The first step leaves the welcome page. The second fills in the image and presses Next,
        // which opens the file. The steps in `then` start on whatever page that click reached.
        Steps steps{
            [this] { Click(wizard_, wxID_FORWARD); },
            [this, image] {
                TypeImage(image);
                Click(wizard_, wxID_FORWARD);
            },
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    }

    // Builds the default wizard only when the test has not made its own. This is why tests needing
    // the size pages call MakeWizard(true) first.
    bool Run(Steps steps)
    {
        if (!wizard_)
            MakeWizard();
        // The runner is started before the modal loop begins, so its steps run inside RunWizard.
        // Each step has to end with a click, ShowPage or EndModal, or the loop never ends.
        StepRunner runner(std::move(steps));
        runner.Start();
        // RunWizard returns true when the wizard was finished and false when it was cancelled. A
        // few tests keep this value.
        return wizard_->RunWizard(pages_.welcome);
    }

    // Writes a PNG of one flat colour into the private home. Calling it again with the same name
    // overwrites the file, which the changed-source tests use to give a name new pixels.
    fs::path Picture(const std::string& name, int width, int height, const wxColour& colour = {200, 120, 40})
    {
        const fs::path path = home_.path() / name;
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        // The save result is checked with EXPECT rather than ASSERT, so a failed save is reported
        // but the path is still returned.
        EXPECT_TRUE(image.SaveFile(Wx(path), wxBITMAP_TYPE_PNG));
        return path;
    }

    // The ASSERT returns only from this helper, not from the calling test.
    void Store(int key, const wxString& value)
    {
        ASSERT_TRUE(CreateResizeSettingsKeys()->WriteString(key, value));
    }

    // The confirmation page's result name: shortened in its middle, it ends
    // as the name does, fits the room its row gives it, and starts after
    // the whole of its label.
    void ExpectNameBesideItsLabel(const wxString& name) const
    {
        const wxStaticText* value = pages_.confirmation->GetResultNameValue();
        const wxStaticText* label = pages_.confirmation->GetResultNameLabel();
        const wxString shown = value->GetLabelText();
        // "/.../" stands for the shortened folder, followed by the first eight characters of the
        // name. Mid(5) then skips that prefix, so the "..." it finds is the cut made inside the
        // name itself.
        EXPECT_TRUE(shown.StartsWith(L"/.../" + name.Left(8))) << shown;
        EXPECT_NE(shown.Mid(5).Find(L"..."), wxNOT_FOUND) << shown << ": the name is not cut";
        EXPECT_TRUE(shown.EndsWith(name.Right(12))) << shown;
        // The shown text must fit the width of its own control. The next check makes sure the
        // label is not clipped in turn.
        EXPECT_LE(value->GetTextExtent(shown).x, value->GetSize().x) << shown;
        EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabelText()).x);
        // The value starts right of the label's right edge and ends inside the page. With a long
        // Japanese label this means the value gets less room, not that the two overlap.
        EXPECT_GE(value->GetPosition().x, label->GetPosition().x + label->GetSize().x);
        EXPECT_LE(value->GetPosition().x + value->GetSize().x, pages_.confirmation->GetClientSize().x);
    }

    wxString Title() const { return wizard_->GetTitle(); }
    wxWizardPage* Current() const { return wizard_->GetCurrentPage(); }
    wxButton* Button(int id) const { return wizard_->FindButton(id); }
    ResampleJobMain& Job() const { return *wizard_->GetJob(); }
    // Setting the field's value is enough for the page to react. The stored-name test sees the
    // Next button change after each call.
    void TypeImage(const fs::path& path) { pages_.chooseImage->GetNameField()->SetValue(Wx(path)); }
    // The path the settings are saved to inside the private home. The finishing and cancelling
    // tests check only whether this file exists.
    fs::path SettingsFile() const { return home_.configFolder() / "Dunmere" / "Grandix 3 Preferences"; }

    // Each test gets its own home folder, so stored settings and written pictures do not carry
    // over between tests.
    vex_test::PrivateHome home_;
    GrandixIdentity identity_;
    wxString savedName_;
    // Null until MakeWizard runs. Tests that build and destroy wizards themselves reset it to
    // null.
    gxWizard* wizard_ = nullptr;
    WizardPages pages_;
};

TEST_F(ResizeWizardTest, EveryPageNamesItsTitleAndStep)
{
    const fs::path image = Picture("photo.png", 32, 24);
    // The size pages are wanted here so that all seven steps of the counted chain are shown.
    MakeWizard(true);
    Run({
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Welcome [Step 1 of 7]");
            EXPECT_EQ(pages_.welcome->GetHeader()->GetLabelText(), L"Welcome to Grandix 3.");
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Choose Image [Step 2 of 7]");
            TypeImage(image);
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Image Purpose [Step 3 of 7]");
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Select new size [Step 4 of 7]");
            EXPECT_EQ(Current(), pages_.printSize) << "no stored choice: print is preferred";
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Choose name [Step 5 of 7]");
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Confirmation [Step 6 of 7]");
            EXPECT_EQ(Button(wxID_FORWARD)->GetLabelText(), L"Start >");
            // ShowPage jumps straight to the finished page without pressing Start, so no resize is
            // run.
            wizard_->ShowPage(pages_.finished);
        },
        [&] {
            EXPECT_EQ(Title(), L"Grandix 3 - Finished Resizing [Step 7 of 7]");
            // Cancel from the last page ends the loop without the finish path.
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

TEST_F(ResizeWizardTest, TheWelcomePageOffersEveryLanguage)
{
    MakeWizard();
    wxChoice* languages = pages_.welcome->GetLanguageChoice();
    // The count of entries is a fixed expectation of this test. The selection must match the
    // language currently in effect.
    EXPECT_EQ(languages->GetCount(), 23u);
    EXPECT_EQ(languages->GetSelection(), vex::GetCurrentLanguage());
    EXPECT_TRUE(pages_.welcome->GetUpdateButton()->IsEnabled());
    EXPECT_TRUE(Button(wxID_ABOUT)->IsEnabled());
}

TEST_F(ResizeWizardTest, TheOpenDialogsFilterSpeaksTheInterfaceLanguage)
{
    // The language is switched before the wizard is built, so its pages and the open dialog's
    // filter are made in German.
    vex::SetLanguage(vex::FindLanguage("de_DE", false));
    MakeWizard();
    FileDialogRecorder recorder;
    // The click runs the dialog at once and the recorder closes it, so no modal loop of the wizard
    // is needed.
    Click(pages_.chooseImage, ChooseImagePage::kBrowseButtonId);
    // The language is reset before the ASSERT below. A failed ASSERT returns early and would
    // otherwise leave German set for the tests that follow.
    vex::SetLanguage(0);

    ASSERT_EQ(recorder.filters.size(), 1u);
    const wxString& filter = recorder.filters[0];
    EXPECT_TRUE(filter.StartsWith(L"Alle Formate (*.tif;*.tiff;")) << filter;
    EXPECT_TRUE(filter.EndsWith(L"|Alle Dateien (*.*)|*.*")) << filter;
}

TEST_F(ResizeWizardTest, TheOpenDialogListsAnImageWhateverTheCaseOfItsExtension)
{
    // Cameras write ".JPG"; typed, such a name opens, so the dialog lists it.
    MakeWizard();
    // "notes.TXT" is the one name no image filter should list. The other five differ only in the
    // case of their extensions.
    ChooserFilterRecorder recorder({"PHOTO.JPG", "Mixed.Jpg", "photo.jpg", "IMAGE.TIF", "x.GIF", "notes.TXT"});
    Click(pages_.chooseImage, ChooseImagePage::kBrowseButtonId);

    using Names = std::vector<std::string>;
    const Names images{"PHOTO.JPG", "Mixed.Jpg", "photo.jpg", "IMAGE.TIF", "x.GIF"};
    // Eight filters in all. Only the first and three of the per-format filters are checked by name
    // below.
    ASSERT_EQ(recorder.filters.size(), 8u);
    EXPECT_EQ(recorder.filters[0].name.rfind("All Formats (*.tif;*.tiff;*.png;", 0), 0u) << "labels read as before";
    EXPECT_EQ(recorder.filters[0].listed, images);
    const std::pair<const char*, Names> formats[] = {
        {"TIFF - Tagged Image File Format (*.tif;*.tiff)", {"IMAGE.TIF"}},
        {"JPEG - JFIF Compliant (*.jpg;*.jpeg;*.jpe;*.jfif;*.jif)", {"PHOTO.JPG", "Mixed.Jpg", "photo.jpg"}},
        {"GIF - Graphics Interchange Format (*.gif)", {"x.GIF"}},
    };
    for (const auto& [label, listed] : formats) {
        // The label is copied into a lambda capture of its own because a structured binding cannot
        // be captured directly here.
        const auto filter = std::find_if(recorder.filters.begin(), recorder.filters.end(),
                                         [label = label](const auto& f) { return f.name == label; });
        ASSERT_NE(filter, recorder.filters.end()) << label;
        EXPECT_EQ(filter->listed, listed) << label;
    }
}

TEST_F(ResizeWizardTest, AStoredInputNameThatExistsEnablesNext)
{
    const fs::path image = Picture("stored.png", 16, 16);
    // Stored before the wizard is built, so the choose-image page starts with this name in its
    // field.
    Store(kKeyInputName, Wx(image));
    Run({
        [&] { Click(wizard_, wxID_FORWARD); },
        [&] {
            EXPECT_EQ(pages_.chooseImage->GetNameField()->GetValue(), Wx(image));
            EXPECT_TRUE(Button(wxID_FORWARD)->IsEnabled());
            // Next is enabled only while the field names an existing file. Typing a missing name
            // and then the image again checks both directions.
            TypeImage(home_.path() / "missing.png");
            EXPECT_FALSE(Button(wxID_FORWARD)->IsEnabled());
            TypeImage(image);
            EXPECT_TRUE(Button(wxID_FORWARD)->IsEnabled());
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

TEST_F(ResizeWizardTest, AStoredInputNameThatIsGoneKeepsNextDisabled)
{
    // The stored name points at a file that was never written, so the page must start with Next
    // disabled.
    Store(kKeyInputName, Wx(home_.path() / "gone.png"));
    Run({
        [&] { Click(wizard_, wxID_FORWARD); },
        [&] {
            EXPECT_FALSE(Button(wxID_FORWARD)->IsEnabled());
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

TEST_F(ResizeWizardTest, TheSameImageIsOpenedOnceUnlessTheFileChanged)
{
    const fs::path image = Picture("photo.png", 40, 30);
    Run(ThroughChooseImage(
        image, {
                   [&] {
                       ASSERT_EQ(Current(), pages_.outputName);
                       EXPECT_EQ(Job().GetSourceImage().GetInfo().GetWidth(), 40);
                       // Setting a width marks kSizePixelWidth. Whether that mark survives is how
                       // the test tells a reopened image from a kept one.
                       Job().SetWidth(400, vex::kUnitPixels);  // as a size page would
                       Click(wizard_, wxID_BACKWARD);
                   },
                   [&] { Click(wizard_, wxID_FORWARD); },
                   [&] {
                       // Back and then Next with the same unchanged file keeps the job's sizes, so
                       // the image was not opened a second time.
                       EXPECT_TRUE(Job().GetSizeFields().IsSet(kSizePixelWidth)) << "not opened again";
                       Click(wizard_, wxID_BACKWARD);
                   },
                   [&] {
                       // New pixels under the same name: read anew, like a new image.
                       Picture("photo.png", 64, 48);
                       // The new content is written under the same name, and the modification time
                       // is pushed five seconds ahead. The change is then seen even when both
                       // writes land within the same second.
                       fs::last_write_time(image, fs::last_write_time(image) + std::chrono::seconds(5));
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       EXPECT_EQ(Current(), pages_.outputName);
                       // The reopened image is handled like a new one: the width set earlier is
                       // cleared and the job reports the new 64-pixel width.
                       EXPECT_FALSE(Job().GetSizeFields().IsSet(kSizePixelWidth));
                       EXPECT_EQ(Job().GetSourceImage().GetInfo().GetWidth(), 64);
                       wizard_->EndModal(wxID_CANCEL);
                   },
               }));
}

// Gives a file another modification time, as a program that only touches it.
void SetModificationTime(const fs::path& path, time_t seconds)
{
    // UTIME_OMIT leaves the access time as it is. The second entry sets the modification time to
    // whole seconds with no nanoseconds. Paths are taken relative to the current folder, and
    // symbolic links are followed since the flags are 0.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(ResizeWizardTest, ASourceChangedAfterTheConfirmationPageIsReadAgainBeforeItIsResized)
{
    // The user has chosen a 40 x 30 picture and a width of 80 pixels; on the
    // confirmation page the file is written again (64 x 48, another colour)
    // or only touched. Start, or coming back to the page, reads it again,
    // shows its size and asks to check the settings; the next Start resizes
    // the file as it is now.
    const wchar_t* english =
        L"The image has changed since it was chosen. Please check the settings before you start.";
    const wchar_t* german =
        L"Das Bild wurde ge\u00e4ndert, seit es ausgew\u00e4hlt wurde. Bitte pr\u00fcfen Sie "
        L"die Einstellungen, bevor Sie starten.";
    const struct {
        const char* name;
        const char* language;
        bool rewritten;
        bool revisit;  // Back and Next instead of Start
        const wchar_t* told;
    } cases[] = {
        {"rewritten, Start", "en_GB", true, false, english},
        {"rewritten, back and forth", "de_DE", true, true, german},
        {"touched, Start", "de_DE", false, false, german},
    };
    const wxColour before(200, 120, 40);
    const wxColour after(30, 90, 220);
    // Counts the rounds so that each case writes to a file of its own, from photo1.png onward. No
    // round meets a file left by another.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vex::SetLanguage(vex::FindLanguage(c.language, false));
        const std::string stem = "photo" + std::to_string(++round);
        // Both the 40 x 30 picture and the later 64 x 48 one are 4:3. With the height following a
        // width of 80, the result is 80 x 60 whichever file is read: 30 × 80 / 40 = 60 and 48 × 80
        // / 64 = 60.
        const fs::path image = Picture(stem + ".png", 40, 30, before);
        const fs::path output = home_.path() / (stem + "-out.png");
        const wxColour& expected = c.rewritten ? after : before;
        // The capture and the box answers are declared inside the loop, so every round starts with
        // no logged errors and no boxes.
        sourcetest::LogCapture log;
        BoxAnswers boxes;
        MakeWizard();
        // The lambdas capture the round's locals by reference. This is sound because Run returns
        // before the round ends and they go out of scope.
        Steps steps{
            [&] {
                // Only a file name is typed. The test expects the output to land in the home
                // folder beside the source.
                pages_.outputName->GetNameField()->SetValue(Wx(output.filename()));
                Job().SetAspectMode(kAspectHeightFollowsWidth);
                Job().SetWidth(80, vex::kUnitPixels);  // as the size page would
                Click(wizard_, wxID_FORWARD);
            },
            [&] {
                ASSERT_EQ(Current(), pages_.confirmation);
                EXPECT_TRUE(
                    pages_.confirmation->GetSourceSizeValue()->GetLabelText().StartsWith(L"40 x 30 "));
                // The current modification time is taken in whole seconds. chosen + 7 then always
                // differs from it, even in the touched case where the content stays the same.
                const time_t chosen =
                    fs::file_time_type::clock::to_sys(fs::last_write_time(image)).time_since_epoch() /
                    std::chrono::seconds(1);
                if (c.rewritten)
                    Picture(image.filename().string(), 64, 48, after);
                SetModificationTime(image, chosen + 7);
                // Either Start, or Back to the output-name page and Next again. The step added for
                // the revisit case makes the two paths meet on the confirmation page.
                Click(wizard_, c.revisit ? wxID_BACKWARD : wxID_FORWARD);
            },
        };
        if (c.revisit)
            steps.push_back([&] { Click(wizard_, wxID_FORWARD); });
        steps.push_back([&] {
            EXPECT_EQ(Current(), pages_.confirmation);
            EXPECT_FALSE(fs::exists(output)) << "no job on that click";
            // Exactly one box on the click that found the change. The later check that the count
            // is still one shows that the second Start does not ask again.
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], c.told);
            const wxString shown = pages_.confirmation->GetSourceSizeValue()->GetLabelText();
            EXPECT_TRUE(shown.StartsWith(c.rewritten ? L"64 x 48 " : L"40 x 30 ")) << shown;
            EXPECT_TRUE(pages_.confirmation->GetResultSizeValue()->GetLabelText().StartsWith(L"80 x 60 "));
            EXPECT_EQ(Job().GetOutputFullPath(), Wx(output)) << "the output name stays";
            Click(wizard_, wxID_FORWARD);
        });
        steps.push_back([&] {
            EXPECT_EQ(Current(), pages_.finished);
            EXPECT_EQ(boxes.texts.size(), 1u);
            wizard_->EndModal(wxID_OK);
        });
        Run(ThroughChooseImage(image, steps));
        // The message after << is evaluated only when the check fails. In that case the list is
        // not empty, so reading its front is valid.
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        wxImage written;
        ASSERT_TRUE(written.LoadFile(Wx(output), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(written.GetSize(), wxSize(80, 60));
        // Corners and the middle of the 80 x 60 result are compared with the expected colour. The
        // tolerance of 2 leaves room for resampling. The colour tells the rewritten source from
        // the merely touched one.
        for (const wxPoint at : {wxPoint(0, 0), wxPoint(40, 30), wxPoint(79, 59)}) {
            EXPECT_NEAR(written.GetRed(at.x, at.y), expected.Red(), 2);
            EXPECT_NEAR(written.GetGreen(at.x, at.y), expected.Green(), 2);
            EXPECT_NEAR(written.GetBlue(at.x, at.y), expected.Blue(), 2);
        }
        // Each round destroys its wizard and clears the pointer. The next MakeWizard then builds a
        // fresh one, and TearDown does not destroy the last one again.
        wizard_->Destroy();
        wxTheApp->ProcessIdle();
        wizard_ = nullptr;
    }
    vex::SetLanguage(0);
}

TEST_F(ResizeWizardTest, ASourceGoneAfterTheConfirmationPageSaysSoAtEveryStart)
{
    const fs::path image = Picture("photo.png", 40, 30);
    const fs::path output = home_.path() / "out.png";
    sourcetest::LogCapture log;
    BoxAnswers boxes;
    // Called after each Start. `count` is the number of errors expected so far, one per Start
    // after the file was removed. No box is expected, since nothing changed that could be checked.
    const auto expectCouldNotOpen = [&](size_t count) {
        EXPECT_EQ(Current(), pages_.confirmation);
        ASSERT_EQ(log.errors.size(), count);
        EXPECT_NE(log.errors.back().Find(L"Could not open file '" + Wx(image) + L"'."), wxNOT_FOUND)
            << log.errors.back();
        EXPECT_TRUE(boxes.texts.empty()) << "nothing changed that could be checked";
        EXPECT_FALSE(fs::exists(output));
    };
    Run(ThroughChooseImage(image, {
                                      [&] {
                                          pages_.outputName->GetNameField()->SetValue(L"out.png");
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          ASSERT_EQ(Current(), pages_.confirmation);
                                          // The source is removed while the confirmation page is
                                          // shown, so it is only missed when Start tries to open
                                          // it again.
                                          fs::remove(image);
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          expectCouldNotOpen(1);
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          expectCouldNotOpen(2);
                                          wizard_->EndModal(wxID_CANCEL);
                                      },
                                  }));
}

TEST_F(ResizeWizardTest, ANewImageClearsTheSizesButKeepsTheOutputName)
{
    const fs::path first = Picture("first.png", 20, 20);
    const fs::path second = Picture("second.png", 30, 10);
    Run(ThroughChooseImage(
        first, {
                   [&] {
                       EXPECT_EQ(pages_.outputName->GetNameField()->GetValue(), L"first-Resized.png");
                       pages_.outputName->GetNameField()->SetValue(L"custom.tif");
                       Job().SetHeight(99, vex::kUnitPixels);
                       // Going back stores the typed name without any question about it.
                       Click(wizard_, wxID_BACKWARD);  // stores the name, asks nothing
                   },
                   [&] {
                       TypeImage(second);
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       EXPECT_EQ(Job().GetSourceImage().GetInfo().GetWidth(), 30);
                       EXPECT_FALSE(Job().GetSizeFields().IsSet(kSizePixelHeight));
                       EXPECT_EQ(pages_.outputName->GetNameField()->GetValue(), L"custom.tif");
                       // The folder keeps its trailing slash and is still the home folder. The
                       // output format follows the kept name's extension, "tif".
                       EXPECT_EQ(pages_.outputName->GetFolder(), Wx(home_.path()) + L"/");
                       EXPECT_EQ(Job().GetOutputFormat(), L"tif");
                       wizard_->EndModal(wxID_CANCEL);
                   },
               }));
}

TEST_F(ResizeWizardTest, ANameThePageProposedIsProposedAfreshForANewImage)
{
    const fs::path first = Picture("first.png", 20, 20);
    const fs::path second = Picture("second.png", 30, 10);
    Run(ThroughChooseImage(
        first, {
                   [&] {
                       EXPECT_EQ(pages_.outputName->GetNameField()->GetValue(), L"first-Resized.png");
                       // The proposed name was not typed by the user, so a new image gets a new
                       // proposal built from its own stem.
                       Click(wizard_, wxID_BACKWARD);  // stores the proposed name
                   },
                   [&] {
                       TypeImage(second);
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       EXPECT_EQ(pages_.outputName->GetNameField()->GetValue(), L"second-Resized.png");
                       wizard_->EndModal(wxID_CANCEL);
                   },
               }));
}

TEST_F(ResizeWizardTest, AFolderThatIsNotThereIsSaidBeforeTheNamePageIsLeft)
{
    const fs::path image = Picture("photo.png", 20, 20);
    BoxAnswers boxes;
    Run(ThroughChooseImage(image, {
                                      [&] {
                                          // The name holds a folder part. It is resolved against
                                          // the home folder, which is where "missing" is looked
                                          // for.
                                          pages_.outputName->GetNameField()->SetValue(L"missing/out.png");
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          EXPECT_EQ(Current(), pages_.outputName);
                                          ASSERT_EQ(boxes.texts.size(), 1u);
                                          EXPECT_EQ(boxes.texts[0], L"The folder '" + Wx(home_.path()) +
                                                                        L"/missing' does not exist.");
                                          EXPECT_EQ(boxes.looks[0].caption, L"Grandix 3 - Error");
                                          // Once the folder exists, the same name passes on the
                                          // next Next without any further box.
                                          fs::create_directories(home_.path() / "missing");
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          EXPECT_EQ(Current(), pages_.confirmation);
                                          EXPECT_EQ(Job().GetOutputFullPath(),
                                                    Wx(home_.path() / "missing" / "out.png"));
                                          wizard_->EndModal(wxID_CANCEL);
                                      },
                                  }));
}

TEST_F(ResizeWizardTest, ANameTheFileCannotHaveIsRefusedBeforeTheNamePageIsLeft)
{
    const fs::path image = Picture("photo.png", 20, 20);
    fs::create_directories(home_.path() / "album.png");
    // The file system counts a name's bytes: 85 Japanese characters (255
    // bytes) and ".png" are too many, as are 300 letters.
    const wxString japanese = wxString(size_t(85), wxUniChar(0x753B)) + L".png";
    const wxString letters = wxString(size_t(300), L'n') + L".png";
    const struct {
        wxString typed;
        wxString message;
    } refused[] = {
        {L"album.png", L"'" + Wx(home_.path() / "album.png") + L"' is a folder."},
        {letters, L"The name '" + Wx(home_.path()) + L"/" + letters + L"' is too long."},
        {japanese, L"The name '" + Wx(home_.path()) + L"/" + japanese + L"' is too long."},
    };
    // The longest name the file system takes goes on.
    const wxString longest = wxString(size_t(251), L'n') + L".png";
    BoxAnswers boxes;
    Steps steps;
    for (const auto& name : refused) {
        // Each lambda keeps a reference to its element of `refused`, which lives until Run
        // returns.
        steps.push_back([&] {
            pages_.outputName->GetNameField()->SetValue(name.typed);
            Click(wizard_, wxID_FORWARD);
        });
        steps.push_back([&] {
            EXPECT_EQ(Current(), pages_.outputName) << name.typed;
            ASSERT_EQ(boxes.texts.size(), 1u) << name.typed;
            EXPECT_EQ(boxes.texts[0], name.message);
            EXPECT_EQ(boxes.looks[0].caption, L"Grandix 3 - Error");
            // The texts are cleared after each case, so every refused name is checked for exactly
            // one box of its own.
            boxes.texts.clear();
        });
    }
    steps.push_back([&] {
        pages_.outputName->GetNameField()->SetValue(longest);
        Click(wizard_, wxID_FORWARD);
    });
    steps.push_back([&] {
        EXPECT_EQ(Current(), pages_.confirmation);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(Job().GetOutputFullPath(), Wx(home_.path()) + L"/" + longest);
        wizard_->EndModal(wxID_CANCEL);
    });
    Run(ThroughChooseImage(image, steps));
    // The refused name must leave the existing folder as a folder.
    EXPECT_TRUE(fs::is_directory(home_.path() / "album.png"));
}

TEST_F(ResizeWizardTest, TheConfirmationPageShowsTheEndOfALongNameBesideItsLabel)
{
    const fs::path image = Picture("photo.png", 20, 20);
    wxString name = L"holiday-";
    // Nine characters are added at a time, starting from 8, until the length reaches 226 or more.
    // That is 233 here. The tail then gives the name a distinct end, which the last-12-characters
    // check looks for.
    while (name.length() < 226)
        name += L"and-more-";
    name += L"the-end.png";  // 239 characters
    // Two interface languages give labels of different widths. The name is checked against both
    // layouts, each time with a freshly built wizard.
    for (const char* language : {"en_GB", "ja_JP"}) {
        SCOPED_TRACE(language);
        vex::SetLanguage(vex::FindLanguage(language, false));
        MakeWizard();
        Run(ThroughChooseImage(image, {
                                          [&] {
                                              pages_.outputName->GetNameField()->SetValue(name);
                                              Click(wizard_, wxID_FORWARD);
                                          },
                                          [&] {
                                              ASSERT_EQ(Current(), pages_.confirmation);
                                              ExpectNameBesideItsLabel(name);
                                              wizard_->EndModal(wxID_CANCEL);
                                          },
                                      }));
        wizard_->Destroy();
        wxTheApp->ProcessIdle();
        wizard_ = nullptr;
    }
    vex::SetLanguage(0);
}

TEST_F(ResizeWizardTest, AFileThatCannotBeOpenedKeepsThePageWithOneMessage)
{
    const fs::path image = Picture("good.png", 20, 20);
    const fs::path bad = home_.path() / "noise.png";
    {
        // The bytes come from a fixed formula, so the file is the same on every run. The test
        // expects no codec to open it.
        std::ofstream out(bad, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(char((i * 7919 + 13) % 251));
    }
    sourcetest::LogCapture log;
    Run(ThroughChooseImage(
        image, {
                   [&] { Click(wizard_, wxID_BACKWARD); },
                   [&] {
                       TypeImage(bad);
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       // The page stays where it was, and exactly one error is logged for the
                       // failed open.
                       EXPECT_EQ(Current(), pages_.chooseImage);
                       ASSERT_EQ(log.errors.size(), 1u);
                       EXPECT_NE(log.errors[0].Find(L"Could not open file '" + Wx(bad) + L"'."), wxNOT_FOUND)
                           << log.errors[0];
                       // Pressing Next again with the same bad file tries it anew and logs a
                       // second error, rather than staying silent.
                       Click(wizard_, wxID_FORWARD);  // tried again
                   },
                   [&] {
                       EXPECT_EQ(log.errors.size(), 2u);
                       // The image opened before is no longer the document's: it is opened again.
                       TypeImage(image);
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       EXPECT_EQ(Current(), pages_.outputName);
                       EXPECT_EQ(Job().GetFilename(), Wx(image));
                       EXPECT_EQ(Job().GetSourceImage().GetInfo().GetWidth(), 20);
                       wizard_->EndModal(wxID_CANCEL);
                   },
               }));
}

TEST_F(ResizeWizardTest, AnImageWhoseRowsCannotBeReadKeepsThePurposePageWithOneMessage)
{
    // The header is whole; the file ends in the middle of the pixels.
    const fs::path image = Picture("cut.png", 300, 200);
    // Cutting the file to two thirds of its size keeps the header readable. The choose-image page
    // therefore passes it on, and the failure comes only when the pixels are read.
    fs::resize_file(image, fs::file_size(image) * 2 / 3);
    sourcetest::LogCapture log;
    // The purpose page is part of the chain only when the size pages are kept, and this test needs
    // to land on it.
    MakeWizard(true);
    Run(ThroughChooseImage(image, {
                                      [&] {
                                          ASSERT_EQ(Current(), pages_.imagePurpose);
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          EXPECT_EQ(Current(), pages_.imagePurpose);
                                          ASSERT_EQ(log.errors.size(), 1u);
                                          EXPECT_NE(log.errors[0].Find(L"Could not open file"), wxNOT_FOUND)
                                              << log.errors[0];
                                          wizard_->EndModal(wxID_CANCEL);
                                      },
                                  }));
}

TEST_F(ResizeWizardTest, AnExistingOutputIsReplacedOnlyAfterYes)
{
    const fs::path image = Picture("photo.png", 20, 20);
    const fs::path existing = home_.path() / "taken.png";
    fs::copy_file(image, existing);
    // The answers are given in order. The first question is answered No, which keeps the page. The
    // second Next gets Yes and goes on.
    BoxAnswers boxes({wxNO, wxYES});
    const bool finished = Run(ThroughChooseImage(
        image, {
                   [&] {
                       pages_.outputName->GetNameField()->SetValue(L"taken.png");
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       ASSERT_EQ(boxes.texts.size(), 1u);
                       EXPECT_EQ(boxes.texts[0],
                                 L"'" + Wx(existing) + L"' already exists.\nDo you want to overwrite it?");
                       // The question is asked with no parent window.
                       EXPECT_EQ(boxes.parents[0], nullptr);
                       EXPECT_EQ(Current(), pages_.outputName);
                       Click(wizard_, wxID_FORWARD);  // Yes: on to the next page
                   },
                   [&] {
                       EXPECT_EQ(Current(), pages_.confirmation);
                       wizard_->EndModal(wxID_OK);
                   },
               }));
    EXPECT_TRUE(finished);
    // Job() is read after Run has returned. The wizard still exists then, since it is destroyed
    // only in TearDown.
    EXPECT_EQ(Job().GetOutputFullPath(), Wx(existing));
    EXPECT_EQ(Job().GetOutputFormat(), L"png");
    EXPECT_EQ(Job().GetExistsPolicy(), kExistsOverwrite);
}

TEST_F(ResizeWizardTest, ANewOutputNameIsNeitherAskedNorReplaced)
{
    const fs::path image = Picture("photo.png", 20, 20);
    BoxAnswers boxes;
    Run(ThroughChooseImage(image, {
                                      [&] {
                                          pages_.outputName->GetNameField()->SetValue(L"out.veximage");
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          EXPECT_EQ(Current(), pages_.confirmation);
                                          wizard_->EndModal(wxID_OK);
                                      },
                                  }));
    EXPECT_TRUE(boxes.texts.empty());
    // ".veximage" is not taken as an output format, so the job falls back to "bmp". The name did
    // not exist, so no question was asked and the policy stays kExistsFail.
    EXPECT_EQ(Job().GetOutputFormat(), L"bmp") << "the internal format is no output format";
    EXPECT_EQ(Job().GetExistsPolicy(), kExistsFail);
}

TEST_F(ResizeWizardTest, TheFinishedPageStoresTheChoicesAndContinuesWithAnotherImage)
{
    // The double extension checks that the proposed name drops only the last one, which gives
    // "photo.jpg-Resized.png".
    const fs::path image = Picture("photo.jpg.png", 20, 20);
    Run(ThroughChooseImage(image, {
                                      [&] {
                                          pages_.outputName->GetNameField()->SetValue(L"first.png");
                                          Job().SetWidth(50, vex::kUnitPixels);
                                          wizard_->ShowPage(pages_.finished);
                                      },
                                      [&] {
                                          EXPECT_FALSE(Button(wxID_CANCEL)->IsShown());
                                          EXPECT_EQ(Button(wxID_BACKWARD)->GetLabelText(), L"Continue");
                                          EXPECT_EQ(Button(wxID_FORWARD)->GetLabelText(), L"Finish");
                                          // The choices are saved as soon as the finished page
                                          // shows, before Finish is pressed.
                                          EXPECT_TRUE(fs::exists(SettingsFile()));
                                          // On the finished page the Back button reads "Continue"
                                          // and leads back to the choose-image page, with Cancel
                                          // shown again.
                                          Click(wizard_, wxID_BACKWARD);  // Continue
                                      },
                                      [&] {
                                          EXPECT_EQ(Current(), pages_.chooseImage);
                                          EXPECT_TRUE(Button(wxID_CANCEL)->IsShown());
                                          EXPECT_EQ(Button(wxID_FORWARD)->GetLabelText(), L"Next >");
                                          Click(wizard_, wxID_FORWARD);
                                      },
                                      [&] {
                                          // The same unchanged image is not opened again, so the
                                          // width set in the first round is still marked.
                                          EXPECT_TRUE(Job().GetSizeFields().IsSet(kSizePixelWidth))
                                              << "the same image keeps its size";
                                          EXPECT_EQ(pages_.outputName->GetNameField()->GetValue(),
                                                    L"photo.jpg-Resized.png");
                                          EXPECT_EQ(pages_.outputName->GetFolder(), Wx(home_.path()) + L"/");
                                          wizard_->ShowPage(pages_.finished);
                                      },
                                      [&] { Click(wizard_, wxID_FORWARD); },  // Finish
                                  }));

    auto keys = CreateResizeSettingsKeys();
    wxString stored;
    EXPECT_TRUE(keys->ReadString(kKeyInputName, stored, wxString()));
    EXPECT_EQ(stored, Wx(image));
    EXPECT_TRUE(keys->ReadString(kKeyOutputDir, stored, wxString()));
    // The output folder is stored without the trailing slash that GetFolder shows.
    EXPECT_EQ(stored, Wx(home_.path()));
    // Starts as true, so the check below passes only if the read really stored false.
    bool preferPrint = true;
    EXPECT_TRUE(keys->ReadBool(kKeyPreferPrint, preferPrint));
    EXPECT_FALSE(preferPrint);
}

TEST_F(ResizeWizardTest, CancelStoresNothing)
{
    const fs::path image = Picture("photo.png", 20, 20);
    // The one Yes answers the box that Cancel brings up, and the wizard then closes unfinished.
    BoxAnswers boxes({wxYES});
    const bool finished = Run(ThroughChooseImage(image, {
                                                            [&] { Click(wizard_, wxID_CANCEL); },
                                                        }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(ResizeWizardTest, TheClosedWizardMayOutliveTheRegistries)
{
    // The program unregisters the methods and deletes the codecs when the
    // wizard returns; the wizard itself is deleted later, when idle.
    const fs::path image = Picture("photo.png", 20, 20);
    Run(ThroughChooseImage(image, {
                                      [&] { wizard_->EndModal(wxID_OK); },
                                  }));
    // The order follows the program: Destroy only schedules the deletion, the registries are
    // cleared, and ProcessIdle then deletes the wizard after them.
    wizard_->Destroy();
    UnregisterAllMethods();
    DeleteAllCodecs();
    wxTheApp->ProcessIdle();
    // Cleared so that TearDown does not destroy the wizard a second time.
    wizard_ = nullptr;
    // Registers the codecs and methods again, so the suite ends in the same state as the other
    // tests leave it.
    SetUpTestSuite();
}

}  // namespace
