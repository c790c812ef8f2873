#pragma once
// Running a modal wizard inside a test: the test's steps run from the
// wizard's own modal loop, one after the other, each once the previous one's
// events were handled. Message boxes are answered by the test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/wizard.h>

#include <deque>
#include <functional>
#include <vector>

#include "wizard/app/messageboxes.h"

namespace wizard_test {

// Queues the steps and runs them from the event loop one by one. A step may
// end the modal loop; steps left over then run no more and fail the test.
class StepRunner {
public:
    explicit StepRunner(std::vector<std::function<void()>> steps) : steps_(steps.begin(), steps.end()) {}
    ~StepRunner() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps did not run"; }

    void Start()
    {
        wxTheApp->CallAfter([this] { RunNext(); });
    }

private:
    void RunNext()
    {
        if (steps_.empty())
            return;
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        if (!steps_.empty())
            wxTheApp->CallAfter([this] { RunNext(); });
    }

    std::deque<std::function<void()>> steps_;
};

// Clicks a button as the user would: the click event comes from the button.
inline void Click(wxWindow* window, int id)
{
    auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    ASSERT_TRUE(button->IsEnabled()) << "button " << id << " is disabled";
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Records the message boxes and answers them from a list (then with `rest`).
class BoxAnswers {
public:
    explicit BoxAnswers(std::vector<int> answers = {}, int rest = wxNO)
        : answers_(answers.begin(), answers.end()), rest_(rest)
    {
        SetMessageBoxHandler([this](const wxString& text, const MessageBoxLook& look, wxWindow* parent) {
            texts.push_back(text);
            looks.push_back(look);
            parents.push_back(parent);
            if (answers_.empty())
                return rest_;
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~BoxAnswers() { SetMessageBoxHandler({}); }

    void Answer(int answer) { answers_.push_back(answer); }

    std::vector<wxString> texts;
    std::vector<MessageBoxLook> looks;
    std::vector<wxWindow*> parents;

private:
    std::deque<int> answers_;
    int rest_;
};

}  // namespace wizard_test
