#pragma once
// The desktop services of the SDL backend: the clipboard, opening web addresses in the default
// browser (xdg-open), and folder and save prompts through zenity or kdialog, whichever the
// desktop has. Prompts run on a thread of their own and answer on the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/web_address.hpp"
#include "platform/process/process.hpp"
#include "ui/backend.hpp"

namespace tesk::platform::sdl {

class SdlClipboard final : public ui::Clipboard {
public:
    std::optional<std::string> read_text() override;
    void write_text(const std::string& text) override;
};

using platform::is_web_address;

class XdgUrlOpener final : public ui::UrlOpener {
public:
    Result<void> open_url(std::string_view url) override;
};

// The command line of a prompt program, or nullopt when neither is installed. Pure, for tests.
enum class PromptProgram : std::uint8_t { Zenity = 0, Kdialog = 1 };
ProcessRequest folder_prompt_command(PromptProgram program, const ui::FolderPromptOptions& options);
ProcessRequest save_prompt_command(PromptProgram program, const ui::SavePromptOptions& options);
// What the prompt program's exit tells: 0 chosen (its output is the path), 1 cancelled, else failed.
ui::PromptResult prompt_result_from(const Result<ProcessOutput>& output);

class DialogPathPrompts final : public ui::PathPrompts {
public:
    // `post` runs a callback on the UI thread.
    explicit DialogPathPrompts(std::function<void(std::function<void()>)> post);
    ~DialogPathPrompts() override;

    void prompt_for_folder(const ui::FolderPromptOptions& options, std::function<void(ui::PromptResult)> done) override;
    void prompt_for_save(const ui::SavePromptOptions& options, std::function<void(ui::PromptResult)> done) override;

private:
    struct Shared;
    void start(std::optional<ProcessRequest> request, std::function<void(ui::PromptResult)> done);
    std::optional<PromptProgram> available_program() const;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace tesk::platform::sdl
