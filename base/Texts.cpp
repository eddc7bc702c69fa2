/*
 * Holds one process-wide lookup, replaced by SetTextLookup, through which GetText and MessageText
 * answer numbered texts.
 */
#include "base/Texts.h"

static TZmTextLookup& Lookup()
{
  static TZmTextLookup l;
  return l;
}

void SetTextLookup(TZmTextLookup lookup) { Lookup() = std::move(lookup); }

std::string GetText(int number) { return Lookup() ? Lookup()(number) : std::string(); }

std::string MessageText(int number)
{
  std::string t = GetText(number);
  // An empty lookup result also falls back; number 12 then gives "#12".
  return t.empty() ? "#" + std::to_string(number) : t;
}
