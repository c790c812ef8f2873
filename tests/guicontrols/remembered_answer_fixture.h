#pragma once
// What the message-box tests share: a private settings folder, an owner
// window for the dialogs, and a look at what was remembered.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <optional>

#include "../vex/private_home.h"
#include "vex/settings.h"

class RememberedAnswerFixture : public ::testing::Test {
protected:
    void SetUp() override { frame_ = new wxFrame(nullptr, wxID_ANY, L"owner"); }
    void TearDown() override { frame_->Destroy(); }

    // The answer stored under a full key of the Common settings, if any.
    static std::optional<long> StoredAt(const wxString& path)
    {
        long value = 0;
        if (!vex::ReadConfigInt(vex::kConfigCommon, path, value))
            return std::nullopt;
        return value;
    }

    vex_test::PrivateHome home_;
    wxFrame* frame_ = nullptr;
};
