// Listing panel models and creating a new project for one.
#include <memory>

#include "base/Format.h"
#include "base/Texts.h"
#include "base/Utf.h"
#include "cli/Commands.h"
#include "devices/Model.h"
#include "model/Project.h"

// Writes one block per model in registry order, incomplete models included; they are flagged
// rather than skipped, while NewProject refuses them.
void ListModels(std::ostream& out)
{
  const TZmModels& models = TZmModels::Global();
  for (size_t i = 0; i < models.Count(); ++i) {
    const TZmModel& m = *models.Item(i);
    out << m.Name << " (ID " << m.ID << ")" << (m.Valid ? "" : "  [incomplete: not offered for new projects]") << "\n";
    // The description is a list, one item per line of the editor's chooser.
    if (!m.Description.empty()) {
      std::string line;
      // Joins the description's items into one comma-separated line, e.g. items "A" and "B" give
      // "A, B"; the first item gets no separator because line is still empty then.
      for (const std::string& item : DescriptionLines(m.Description)) line += (line.empty() ? "" : ", ") + item;
      out << "  " << line << "\n";
    }
    out << "  screen " << m.Width() << " x " << m.Height() << ", " << m.ColorBit << " bit per pixel, colour format "
        << m.ColorFormat << (m.SceneOption ? ", scene colour option" : "") << "\n";
    out << "  image memory " << m.ROMSize << " KiB, " << m.REGCnt << " internal registers, " << m.COMCnt << " serial ports";
    for (const auto& p : m.PortNames) out << " " << p;
    out << "\n  keys:";
    for (const auto& k : m.Keys) {
      // A key without a caption is shown by its numeric code instead, so every key still prints
      // something.
      out << " " << (k.second.Caption.empty() ? std::to_string(k.second.Code) : k.second.Caption);
      // Only these two function values get a note; any other function prints the key alone.
      if (k.second.Function == 1280) out << "(previous scene)";
      if (k.second.Function == 1536) out << "(next scene)";
    }
    out << "\n";
  }
}

bool NewProject(const std::string& modelName, const std::string& languageFolder, const std::string& path,
                std::ostream& out, std::string& error)
{
  // An exact name match is tried first; only when it fails does the loop fall back to a
  // case-insensitive match, and the loop stops at the first model that matches.
  const TZmModel* m = TZmModels::Global().FindByName(modelName);
  if (!m) {
    for (size_t i = 0; i < TZmModels::Global().Count() && !m; ++i)
      if (EqualsNoCase(TZmModels::Global().Item(i)->Name, modelName)) m = TZmModels::Global().Item(i);
  }
  if (!m) {
    error = "no panel model \"" + modelName + "\" (kestrava-cli models lists them)";
    return false;
  }
  if (!m->Valid) {
    error = "panel model \"" + m->Name + "\" is incomplete (a picture or location is missing)";
    return false;
  }
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  // The language folder's template project for this model comes first.
  std::string templateError;
  // A template is tried only when there is a language folder. Its load error goes to templateError
  // and is dropped, so any failure, a missing file included, falls back to building the project
  // from the model.
  bool fromTemplate = !languageFolder.empty() && LoadProject(*root, languageFolder + "/" + m->Name + ".ksv", templateError);
  if (!fromTemplate) NewFromModel(*root, m);
  std::string saved;
  // SaveProject reports the path it actually wrote through saved, and the message prints that path
  // rather than the one requested.
  if (!SaveProject(*root, path, error, &saved)) return false;
  out << "Created " << saved << " for " << m->Name << (fromTemplate ? " from its template" : "") << "\n";
  return true;
}
