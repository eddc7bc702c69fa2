#pragma once
// The compile page: showing it compiles the project. It lists the summary
// (errors, warnings, notes), the usage of the panel's memories when there
// were no errors, and every message with its icon; a double click on a
// message goes to the object or alarm it is about.
#include <functional>
#include <vector>

#include "app/pages/FrameBase.h"
#include "image/Messages.h"

class QListWidget;
class QListWidgetItem;
class TZmCompilerMan;

class TFrameCompiler : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameCompiler(QWidget* parent = nullptr);
  bool Bind() override;
  TZmCompilerMan* Manager() const;

  // Compiles (wait cursor meanwhile) and lists the result.
  void CompileAndList();
  // The rows for the manager's last compile, filled in one step.
  void FillRows();
  // A double click on row i: its message's source, when it has one.
  void GoToSource(int row);
  // The message of a row; none for the summary rows.
  const TZmMessage* RowMessage(int row) const;

  // Goes to a message's object (the main window: the scene editor or the
  // alarm's node).
  std::function<void(const TZmMessage&)> OnGoTo;

  QListWidget* lbxCompiler;

private:
  std::vector<TZmMessage> Rows;  // copies: the compiler's list changes with the next compile
  int SummaryRows = 0;
};

// The picture of a message kind in the compile page's list: 0 errors (kinds
// 0 and 3), 1 warnings (2), 2 notes (1); -1 for anything else.
int MessageImageIndex(int32_t kind);
