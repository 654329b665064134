/*
 * Checks the desktop helpers: which addresses may be opened, and how a folder or save prompt is
 * turned into a chooser command and its result back into an outcome. Most checks call the helper
 * functions directly with fixed data, so no window appears. The last test goes through the prompt
 * class itself, with a PATH that holds no chooser and a vector in place of the UI thread's queue.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/desktop_services.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform::sdl {
namespace {

TEST(UrlOpening, OnlyWebAddressesAreHandedToTheDesktop) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme is matched without regard to case and something must follow it. A space or line
    // break rejects the whole address, and so does a leading dash or a plain path, since neither
    // starts with a web scheme.
    const Case cases[] = {
        {"https://tesk.example/changelog#v0.2.13", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"https://exa mple.org", false},
        {"https://example.org\n--version", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_web_address(c.url), c.accepted) << c.url;
    // The opener applies the same rule and repeats the refused address in its error text.
    XdgUrlOpener opener;
    auto refused = opener.open_url("file:///etc/passwd");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Only web addresses can be opened: file:///etc/passwd");
}

TEST(PathPrompts, CommandLinesCarryThePromptAndTheStartingPlace) {
    const ui::FolderPromptOptions folder{"Open Git repository", "/home/user/src"};
    // For zenity the starting folder gets a trailing slash, which makes it open inside that folder
    // instead of selecting it in its parent. kdialog takes the path unchanged as a separate
    // argument. Titles with spaces stay one argument and need no quoting.
    const auto zenity = folder_prompt_command(PromptProgram::Zenity, folder);
    EXPECT_EQ(zenity.program, "zenity");
    EXPECT_EQ(zenity.arguments, (std::vector<std::string>{"--file-selection", "--directory",
                                                          "--title=Open Git repository", "--filename=/home/user/src/"}));
    const auto kdialog = folder_prompt_command(PromptProgram::Kdialog, folder);
    EXPECT_EQ(kdialog.arguments, (std::vector<std::string>{"--title", "Open Git repository", "--getexistingdirectory",
                                                           "/home/user/src"}));
    // The folder and the suggested file name are joined into one path for both programs.
    const ui::SavePromptOptions save{"/tmp/updates", "TeskSetup-0.2.14-x64.exe", "Save installer"};
    EXPECT_EQ(save_prompt_command(PromptProgram::Zenity, save).arguments,
              (std::vector<std::string>{"--file-selection", "--save", "--title=Save installer",
                                        "--filename=/tmp/updates/TeskSetup-0.2.14-x64.exe"}));
    EXPECT_EQ(save_prompt_command(PromptProgram::Kdialog, save).arguments,
              (std::vector<std::string>{"--title", "Save installer", "--getsavefilename",
                                        "/tmp/updates/TeskSetup-0.2.14-x64.exe"}));
}

TEST(PathPrompts, ExitStatusDecidesTheOutcome) {
    struct Case {
        Result<ProcessOutput> output;
        ui::PromptOutcome outcome;
        std::string path;
        std::string error;
    };
    // Status 0 with a path is a choice; status 1, or status 0 with no output, is a cancel. Other
    // statuses fail with the standard error text, or with a message naming the code when that is
    // empty. Only the final newline is cut from a path, so "with space \n" keeps its trailing
    // space. A chooser that could not be started passes its error on.
    const std::vector<Case> cases{
        {ProcessOutput{0, "/home/user/repo\n", ""}, ui::PromptOutcome::Chosen, "/home/user/repo", ""},
        {ProcessOutput{0, "/home/user/with space \n", ""}, ui::PromptOutcome::Chosen, "/home/user/with space ", ""},
        {ProcessOutput{1, "", ""}, ui::PromptOutcome::Cancelled, "", ""},
        {ProcessOutput{0, "", ""}, ui::PromptOutcome::Cancelled, "", ""},
        {ProcessOutput{255, "", "cannot open display\n"}, ui::PromptOutcome::Failed, "", "cannot open display"},
        {ProcessOutput{5, "", ""}, ui::PromptOutcome::Failed, "", "The file chooser ended with exit code 5."},
        {fail("No such file or directory"), ui::PromptOutcome::Failed, "", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto result = prompt_result_from(c.output);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.path, c.path);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(PathPrompts, WithoutAChooserTheOutcomeIsAFailureWithAClearMessage) {
    // A PATH with neither zenity nor kdialog (the machine itself has zenity); answers arrive
    // through `post`.
    testing::TempDir empty("nochooser");
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv.
    const char* old_path = std::getenv("PATH");
    const std::string saved_path = old_path != nullptr ? old_path : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    std::vector<std::function<void()>> posted;
    DialogPathPrompts prompts([&](std::function<void()> task) { posted.push_back(std::move(task)); });
    std::optional<ui::PromptResult> answer;
    // PATH is restored right after this call and before the first ASSERT, so a failing check
    // cannot return early and leave later tests with the empty folder as their PATH.
    prompts.prompt_for_folder({"Open Git repository", std::nullopt}, [&](ui::PromptResult r) { answer = r; });
    ::setenv("PATH", saved_path.c_str(), 1);
    // Exactly one task must be queued, and stopping here otherwise keeps front() from being called
    // on an empty vector.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(answer) << "answers run on the UI thread, not inside the call";
    // Running the queued task by hand plays the part of the UI thread, and only then is the answer
    // filled in.
    posted.front()();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, ui::PromptOutcome::Failed);
    EXPECT_NE(answer->error.find("zenity or kdialog"), std::string::npos);
}

}  // namespace
}  // namespace tesk::platform::sdl
