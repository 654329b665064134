#pragma once
// The locale the program runs in: the character type from the user's environment, so that text
// reaches the window system in the user's character set, and the C locale for everything else, so
// that no number (in the session file or anywhere) follows a locale's decimal comma.

namespace tesk::main {

// Sets LC_CTYPE from the environment (LC_ALL, LC_CTYPE, LANG) and touches no other category.
void adopt_character_locale();

}  // namespace tesk::main
