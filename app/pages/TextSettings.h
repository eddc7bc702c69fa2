#pragma once
// The controls of one text entry (the first text of a label, a number, a
// text display or a state): font, size, the text itself, alignment,
// flashing, inverse video, word wrap and scrolling. A page makes the parts
// it shows; each control writes into the entry through the page, as one
// undo step, and the object grows to fit its text where the page says so.
#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TFrameObject;
class TZmMultiText;

// Font sizes a box takes, in points.
inline constexpr int64_t kMinFontSize = 1;
inline constexpr int64_t kMaxFontSize = 128;

class TZmTextControls {
public:
  enum Part : unsigned {
    MultiLine = 1,   // moText
    QuickText = 2,   // edtQuickText
    Flash = 4,       // cbxFlash
    Trigger = 8,     // ckbTriggerScreen
    Scrolling = 16,  // cbxTextScript, cbxSpeed
    FontOnly = 32,   // no alignment, inverse video or word wrap
  };
  // Makes the controls of `parts` (font and size always; alignment, inverse
  // and word wrap unless FontOnly) as children of `parent`.
  TZmTextControls(QWidget* parent, unsigned parts);

  // The entry the controls edit (none: nothing is written), how a change
  // is written (the page's Write), and what follows a change of the font,
  // the size or (textChange) the text: the page's fit-to-text.
  std::function<TZmMultiText*()> Entry;
  std::function<void(const std::string& key, const std::function<void()>& change)> WriteEntry;
  std::function<void(bool textChange)> Fit;
  // Runs after every change (the state list shows a state's new text).
  std::function<void()> AfterChange;

  // Shows the entry's values; nothing is written meanwhile.
  void Load(const TZmMultiText* entry);
  // The speed and the trigger show only while the text scrolls.
  void ShowScrolling(bool scrolls);
  void SetEnabled(bool enabled);

  unsigned Parts;
  QLabel *lblFont, *lblSize, *lblText = nullptr, *lblAlign = nullptr, *lblFlash = nullptr, *lblTextScript = nullptr,
         *lblSpeed = nullptr;
  QComboBox *cbxFont, *cbxSize, *cbxAlign = nullptr, *cbxFlash = nullptr, *cbxTextScript = nullptr, *cbxSpeed = nullptr;
  QPlainTextEdit* moText = nullptr;
  QLineEdit* edtQuickText = nullptr;
  QCheckBox *ckbInverse = nullptr, *ckbWordWrap = nullptr, *ckbTriggerScreen = nullptr;

private:
  void Change(const char* key, bool fits, const std::function<void(TZmMultiText&)>& change);
  bool Loading = false;
};

// Fills a box with the installed font families, each shown in its own
// face, and shows `name` (an uninstalled one as an entry of its own).
void FillFontBox(QComboBox* box, const QString& name);
