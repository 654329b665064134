#include "platform/windows_ui/desktop_services.hpp"

#include <shellapi.h>
#include <shobjidl.h>

#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "platform/desktop/web_address.hpp"
#include "platform/windows_ui/com_ptr.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform::windows_ui {

using windows::narrow;
using windows::widen;

namespace {

std::string hresult_text(HRESULT result) {
    return fmt::format("The file dialog failed (error 0x{:08x}).", static_cast<unsigned long>(result));
}

ComPtr<IShellItem> shell_item(const std::string& path) {
    ComPtr<IShellItem> item;
    if (path.empty()) return item;
    const auto wide = std::filesystem::path(std::u8string(path.begin(), path.end())).lexically_normal().wstring();
    if (FAILED(SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem, item.put_void()))) item.reset();
    return item;
}

// Shows the dialog and reads the chosen item's file-system path.
ui::PromptResult show(IFileDialog* dialog, HWND owner) {
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {ui::PromptOutcome::Cancelled, {}, {}};
    if (FAILED(shown)) return {ui::PromptOutcome::Failed, {}, hresult_text(shown)};
    ComPtr<IShellItem> item;
    if (const HRESULT got = dialog->GetResult(item.put()); FAILED(got)) return {ui::PromptOutcome::Failed, {}, hresult_text(got)};
    PWSTR path = nullptr;
    if (const HRESULT named = item->GetDisplayName(SIGDN_FILESYSPATH, &path); FAILED(named) || path == nullptr) {
        return {ui::PromptOutcome::Failed, {}, "The chosen item is not a folder or file on disk."};
    }
    std::string result = narrow(path);
    CoTaskMemFree(path);
    return {ui::PromptOutcome::Chosen, std::move(result), {}};
}

ui::PromptResult folder_prompt(const ui::FolderPromptOptions& options, HWND owner) {
    ComPtr<IFileOpenDialog> dialog;
    if (const HRESULT made = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                              dialog.put_void());
        FAILED(made)) {
        return {ui::PromptOutcome::Failed, {}, hresult_text(made)};
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    dialog->SetOptions(flags | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    if (!options.prompt.empty()) dialog->SetTitle(widen(options.prompt).c_str());
    if (options.start_folder) {
        if (auto folder = shell_item(*options.start_folder)) dialog->SetFolder(folder.get());
    }
    return show(dialog.get(), owner);
}

ui::PromptResult save_prompt(const ui::SavePromptOptions& options, HWND owner) {
    ComPtr<IFileSaveDialog> dialog;
    if (const HRESULT made = CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                              dialog.put_void());
        FAILED(made)) {
        return {ui::PromptOutcome::Failed, {}, hresult_text(made)};
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    dialog->SetOptions(flags | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST);
    if (!options.prompt.empty()) dialog->SetTitle(widen(options.prompt).c_str());
    if (auto folder = shell_item(options.start_folder)) dialog->SetFolder(folder.get());
    if (!options.suggested_name.empty()) dialog->SetFileName(widen(options.suggested_name).c_str());
    return show(dialog.get(), owner);
}

}  // namespace

std::optional<std::string> Win32Clipboard::read_text() {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_owner)) return std::nullopt;
    std::optional<std::string> result;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < limit && text[length] != L'\0') ++length;
            result = narrow(std::wstring_view(text, length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

void Win32Clipboard::write_text(const std::string& text) {
    const std::wstring wide = widen(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (memory == nullptr) return;
    if (auto* target = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(m_owner)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it took it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
}

Result<void> ShellUrlOpener::open_url(std::string_view url) {
    if (!is_web_address(url)) return fail(fmt::format("Only web addresses can be opened: {}", url));
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32.
    if (result <= 32) return fail(fmt::format("The link could not be opened (error {}).", static_cast<long long>(result)));
    return {};
}

FileDialogPrompts::FileDialogPrompts(std::function<void(std::function<void()>)> post, std::function<HWND()> owner)
    : m_post(std::move(post)), m_owner(std::move(owner)) {}

void FileDialogPrompts::prompt_for_folder(const ui::FolderPromptOptions& options,
                                          std::function<void(ui::PromptResult)> done) {
    m_post([this, options, done = std::move(done)] {
        if (m_open) return done({ui::PromptOutcome::Dropped, {}, {}});
        m_open = true;
        auto result = folder_prompt(options, m_owner());
        m_open = false;
        done(std::move(result));
    });
}

void FileDialogPrompts::prompt_for_save(const ui::SavePromptOptions& options, std::function<void(ui::PromptResult)> done) {
    m_post([this, options, done = std::move(done)] {
        if (m_open) return done({ui::PromptOutcome::Dropped, {}, {}});
        m_open = true;
        auto result = save_prompt(options, m_owner());
        m_open = false;
        done(std::move(result));
    });
}

}  // namespace tesk::platform::windows_ui
