/*
 * Builds the name-to-maker list of every form and frame the program can create: fixed entries for
 * the main window, the editor, the dialogs and the simulation forms, then one entry per property
 * page taken from PageFactories. Each maker returns a new widget held by a unique_ptr.
 */
#include "app/shell/Forms.h"

#include "app/dialogs/About.h"
#include "app/dialogs/FormCalculate.h"
#include "app/dialogs/FormModel.h"
#include "app/dialogs/FormShortcuts.h"
#include "app/dialogs/FormVar.h"
#include "app/pages/FrameBase.h"
#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/PageTable.h"
#include "app/shell/MainWindow.h"
#include "app/editor/SceneEditor.h"
#include "app/editor/ToolPalette.h"
#include "app/sim/FormDownload.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FormSimTools.h"

const std::vector<TZmFormFactory>& FormFactories()
{
  // A function-local static, built on the first call only; every later call returns the same list.
  static const std::vector<TZmFormFactory> list = [] {
    std::vector<TZmFormFactory> l = {
        {"FormMain", [] { return std::unique_ptr<QWidget>(new TFormMain()); }},
        {"FrameEditScene", [] { return std::unique_ptr<QWidget>(new TFrameEditScene()); }},
        {"FrameToolPalette", [] { return std::unique_ptr<QWidget>(new TFrameToolPalette()); }},
        {"FormAbout", [] { return std::unique_ptr<QWidget>(new TFormAbout()); }},
        {"FormModel", [] { return std::unique_ptr<QWidget>(new TFormModel()); }},
        {"FormVar", [] { return std::unique_ptr<QWidget>(new TFormVar()); }},
        {"FormCalculate", [] { return std::unique_ptr<QWidget>(new TFormCalculate()); }},
        {"FrameStatus", [] { return std::unique_ptr<QWidget>(new TFrameStatus(nullptr)); }},
        {"FrameSafe", [] { return std::unique_ptr<QWidget>(new TFrameSafe(nullptr, {})); }},
        {"FormHMI", [] { return std::unique_ptr<QWidget>(new TFormHMI()); }},
        {"FormDownload", [] { return std::unique_ptr<QWidget>(new TFormDownload()); }},
        {"FormShortcuts", [] { return std::unique_ptr<QWidget>(new TFormShortcuts()); }},
        {"FormSimTools", [] { return std::unique_ptr<QWidget>(new TFormSimTools()); }},
    };
    // Every property page, by its path name (the class name without the T).
    static std::vector<std::string> names;
    // All names are stored before any c_str() is taken, because a later push_back could reallocate
    // and move them. Being static, the strings outlive this lambda, so the pointers stay valid.
    for (const auto& [pageClass, make] : PageFactories()) names.push_back(pageClass.mid(1).toStdString());
    size_t i = 0;
    for (const auto& [pageClass, make] : PageFactories()) {
      // The lambda keeps its own copy of the page's maker.
      TZmPageFactory factory = make;
      l.push_back({names[i++].c_str(), [factory] { return std::unique_ptr<QWidget>(factory()); }});
    }
    return l;
  }();
  return list;
}
