// Feeds arbitrary bytes to the reader of a language folder's text files,
// from memory (StrRes.ini is read by the same reader, so it stays empty and
// each input is parsed once), and then uses every numbered text the way the
// program does: as a text, as a format of the safe formatter, as a choice
// list, and values as references to texts.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::span<const uint8_t> bytes(data, size);
  TZmLanguageResources language("");
  if (!language.AddLanguageFromBytes(1033, bytes, {}) || language.SelectLanguage(1033) != 0) return 0;
  const TZmTextTable* table = language.GetTextTable();
  size_t used = 0;
  for (const std::string& key : table->Keys()) {
    if (++used > 64) break;
    int32_t number = 0;
    if (key.size() == 8 && (key.rfind("STR", 0) == 0 || key.rfind("str", 0) == 0))
      number = std::atoi(key.c_str() + 3);
    language.GetText(number);
    language.FormatText(number, {12, "text", 2.5, -7});
    language.ChoiceList(number);
    language.ChoiceText(number, 1);
    language.ResolveFormValue(table->Value(key));
  }
  return 0;
}
