#include "app/shell/Application.h"

#include <QTextStream>
#include <exception>
#include <new>

#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"

namespace {

enum : int { kNoMemoryText = 9850, kFailedWithText = 9851, kFailedText = 9852 };

// The message's language text. Memory may still be short while it is
// looked up: then (or without the text) its number stands in.
QString FailureText(int number, const char* reason = nullptr)
{
  QString text;
  try {
    text = reason ? FormatText(number, {reason}) : Text(number);
  } catch (...) {
    text.clear();
  }
  return text.isEmpty() ? QStringLiteral("#") + QString::number(number) : text;
}

}  // namespace

bool TZmApplication::notify(QObject* receiver, QEvent* event)
{
  QString what;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    what = FailureText(kNoMemoryText);
  } catch (const std::exception& e) {
    what = FailureText(kFailedWithText, e.what());
  } catch (...) {
    what = FailureText(kFailedText);
  }
  LastFailure = what;
  QTextStream(stderr) << "kestrava: " << what << "\n";
  Prompts().MessageBox(nullptr, QStringLiteral("Kestrava"), what, ZmMb::Ok | ZmMb::IconError);
  return false;
}
