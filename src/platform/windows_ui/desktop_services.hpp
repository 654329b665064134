#pragma once
// The desktop services of the Windows backend: the clipboard (Unicode text), opening web
// addresses in the default browser through the shell, and the folder and save prompts of the
// system's common item dialog (IFileDialog), shown on the UI thread on a later turn of its loop.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/backend.hpp"

namespace tesk::platform::windows_ui {

class Win32Clipboard final : public ui::Clipboard {
public:
    // `owner` is the window that owns what is written (the platform's message window).
    explicit Win32Clipboard(HWND owner) : m_owner(owner) {}
    std::optional<std::string> read_text() override;
    void write_text(const std::string& text) override;

private:
    HWND m_owner;
};

class ShellUrlOpener final : public ui::UrlOpener {
public:
    Result<void> open_url(std::string_view url) override;
};

class FileDialogPrompts final : public ui::PathPrompts {
public:
    // `post` runs a callback on the UI thread; `owner` names the window the dialog belongs to.
    FileDialogPrompts(std::function<void(std::function<void()>)> post, std::function<HWND()> owner);

    void prompt_for_folder(const ui::FolderPromptOptions& options, std::function<void(ui::PromptResult)> done) override;
    void prompt_for_save(const ui::SavePromptOptions& options, std::function<void(ui::PromptResult)> done) override;

private:
    std::function<void(std::function<void()>)> m_post;
    std::function<HWND()> m_owner;
    bool m_open = false;  // one dialog at a time
};

}  // namespace tesk::platform::windows_ui
