/*
 * Supplies the fixed texts and element ids of the What's New window. The notes are one string that
 * the window splits at line breaks into bulleted rows, while the heading and the error text are
 * patterns that each take one argument.
 */
#pragma once
// The release notes of this version, shown by the What's New window, and its other texts.

#include <string_view>

namespace tesk::presentation::whats_new {

// Four line breaks make five bullets. The last line has none, since a trailing one would add an
// empty bullet.
inline constexpr std::string_view kReleaseNotes =
    "При перемещении окно притягивается к краям рабочей области монитора. Удерживайте Shift, чтобы временно "
    "отключить прилипание.\n"
    "Нажмите на название проекта в заголовке окна, чтобы переключиться между недавними репозиториями или открыть "
    "новую папку.\n"
    "История автоматически подгружает более старые коммиты при прокрутке. Кнопка Load more больше не нужна.\n"
    "Теги по умолчанию свёрнуты. Название проекта и путь к нему перенесены из боковой панели в меню проектов.\n"
    "При изменении размера окна через Alt и правую кнопку мыши курсор показывает направление растягивания.";

inline constexpr std::string_view kWindowTitle = "What's New in Tesk";
inline constexpr std::string_view kHeading = "What's New in Tesk {}";
inline constexpr std::string_view kChangelogLink = "Full changelog ↗";
inline constexpr std::string_view kClose = "Close";
// Carries its own line break because it is written straight to standard error.
inline constexpr std::string_view kOpenFailed = "Could not open What's New: {}\n";

inline constexpr std::string_view kNotesId = "release-notes";
inline constexpr std::string_view kChangelogId = "changelog";
inline constexpr std::string_view kCloseId = "close-notes";

}  // namespace tesk::presentation::whats_new
