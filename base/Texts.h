#pragma once
// Numbered user-interface texts as the Qt-free core sees them. The language
// store installs the lookup at start-up; without one, texts are empty.
#include <functional>
#include <string>

using TZmTextLookup = std::function<std::string(int number)>;
void SetTextLookup(TZmTextLookup lookup);
std::string GetText(int number);
// The text of a message (an error, a warning): the numbered text, or "#N"
// when no language holds it, so that a failure is never said as nothing.
std::string MessageText(int number);
