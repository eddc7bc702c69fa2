#pragma once
// Keys typed into the running editor as a user types them, for the
// screenshot runs of the real program (documentation pictures, the tests
// that check the program through its own main). Each key goes to the widget
// with the keyboard focus the way the window system delivers it: first as
// a possible shortcut (Ctrl+Alt+S, F9), then as a key press and release.
#include <QKeySequence>
#include <QString>
#include <vector>

struct TZmScriptKey {
  enum Action { Click, Press, Release };
  int Ms = 0;  // when, counted by the run that types it
  QKeyCombination Key;
  Action What = Click;
};

// Items "MS:KEY" separated by commas: KEY in the portable form of key
// sequences ("Ctrl+Alt+S", "Return", "F2", "5", "-"); "KEY+" only presses
// it and "KEY-" only lets it go (a key held in between). False on a bad
// item; the items come back in time order.
bool ParseScriptKeys(const QString& text, std::vector<TZmScriptKey>& keys);
// Types one key into the focused widget (of the active window); false when
// no window has the focus.
bool SendScriptKey(const TZmScriptKey& key);
// "name" of the widget with the keyboard focus and of its window.
QString FocusDescription();
