#pragma once
// Pieces the property pages share: labelled controls in a grid, buttons
// that show a page command, choice boxes that keep a value their list
// lacks, scene boxes, numbers typed into editable boxes (checked when the
// user commits them) and address fields that say when a text will not
// compile.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QToolButton;
class QWidget;
class TZmHMI;

// Controls named for the form texts; their captions come from the language.
QLabel* PageLabel(QWidget* parent, const char* name);
QComboBox* PageCombo(QWidget* parent, const char* name, bool editable = false);
QLineEdit* PageLine(QWidget* parent, const char* name);
QAction* PageAction(QObject* page, const char* name);
QToolButton* ActionButton(QWidget* parent, const char* name, QAction* action);
// A grid with the pages' spacing inside a group box.
QGridLayout* PageGrid(QWidget* box);

// A choice box from a numbered list with `value` selected. A value the list
// does not have (written by another program) gets an entry of its own, so
// it shows and nothing else is written in its place.
void FillValueBox(QComboBox* box, int list, int64_t value);
// The value of the selected entry; `fallback` with none selected.
int64_t ValueOf(const QComboBox* box, int64_t fallback);
// A scene box (the scene choice lists of the project): each entry carries
// its scene's ID, the none entry 0.
void FillSceneBox(QComboBox* box, TZmHMI* project, bool shortList, bool withNone, int32_t id);

// A whole decimal number from lo to hi (spaces around it allowed).
bool ParseWhole(const QString& text, int64_t lo, int64_t hi, int64_t& value);
// The message that a typed number was refused and nothing changed.
void RefuseNumber(const QString& text, int64_t lo, int64_t hi);
void RefuseTaken(int64_t value);
// Runs `commit` with the box's text when the user picks an entry or ends
// typing (Return, leaving the box); never twice for one commit, and not
// while a message of an earlier commit is open.
void OnCommit(QComboBox* box, const std::function<void(const QString&)>& commit);

// Marks an address field whose text will not compile against the project's
// stations (tinted, with the reason as its tooltip); a valid or empty text
// clears the mark. The text itself is always kept as typed.
void CheckAddressField(QLineEdit* edit, TZmHMI* project, int32_t dataType);
bool AddressFieldMarked(const QLineEdit* edit);
// Marks a field whose text was refused (tinted, `why` as its tooltip) or
// clears the mark.
void MarkField(QLineEdit* edit, bool refused, const QString& why);

// The same commit for an edit box: Return or leaving it, once per commit.
void OnCommit(QLineEdit* edit, const std::function<void(const QString&)>& commit);
// A number box: the text committed must be a whole number from lo to hi.
// Anything else is refused with a message; the box shows the stored value
// again and nothing is written. A value equal to the stored one writes
// nothing either.
void OnNumber(QComboBox* box, int64_t lo, int64_t hi, const std::function<int64_t()>& stored,
              const std::function<void(int64_t)>& write);
void OnNumber(QLineEdit* edit, int64_t lo, int64_t hi, const std::function<int64_t()>& stored,
              const std::function<void(int64_t)>& write);
// An editable box filled with whole numbers, showing `value`.
void FillNumberBox(QComboBox* box, const std::vector<int64_t>& numbers, int64_t value);
// An editable box filled with the whole entries of a list, showing `value`.
void FillNumberBox(QComboBox* box, int list, int64_t value);
