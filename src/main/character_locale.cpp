/*
 * Sets one locale category only, so number formatting keeps its decimal point.
 */
#include "main/character_locale.hpp"

#include <clocale>

namespace tesk::main {

void adopt_character_locale() { std::setlocale(LC_CTYPE, ""); }

}  // namespace tesk::main
