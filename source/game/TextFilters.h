#pragma once
// The reserved-name and dirty-word filters for names and chat, and the random loading-screen tip,
// all taken from the current language of gTextDatabase:
//   "Gui.Common.Reserved Names"  comma-separated names, stored lower-case
//   "Gui.Common.Dirty Words"     comma-separated words, stored as written (so a word written
//                                with capitals never matches the lower-cased texts it is
//                                compared with)
//   "Gui.Common.Tips"            one tip a line
// A piece between commas keeps its blanks; empty pieces are dropped.
//
// The application loads the filters after the languages and frees them at shut-down; they are
// not reloaded when the language changes. Main thread only.

#include <string>
#include <string_view>

// Empties both lists and reads them and the tip count afresh. Missing or empty items leave the
// list empty (tip count 0).
void LoadTextFilters();
// Empties both lists; tip count 0.
void FreeTextFilters();

// The name, lower-cased, equals a reserved name exactly (blanks count).
bool IsReservedName(std::u16string_view name);
// A dirty word occurs anywhere in the lower-cased text.
bool ContainsDirtyWord(std::u16string_view text);
// Every occurrence of every dirty word in the lower-cased text (overlaps included) is
// overwritten in `text` by U+2022 bullets, one for each character of the word.
void MaskDirtyWords(std::u16string& text);

// 1 + the newlines after the first character of the tips text; 0 without tips.
int GetTipCount();
// One tip line drawn with the program's random generator: empty without tips; the whole
// localised text for a count of 1; else line k of the text for k = RandomInt() % (count - 1),
// without its newline and one trailing carriage return. A text that ends with a newline counts
// one line more than it holds, so every line of it can be drawn.
void GetRandomTip(std::u16string& outTip);
