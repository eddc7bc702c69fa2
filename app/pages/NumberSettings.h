#pragma once
// The number controls of a page: the data type of the value, the display
// format, the digits before and after the point and leading zeros. The
// floating-point display needs a 32-bit value, so choosing it picks that
// type, and another type leaves it.
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class TZmDisplayNumInf;

// Digits a width box takes.
inline constexpr int64_t kMaxDigits = 10;
// The data type and display format that go together.
inline constexpr uint32_t kFloatType = 6;
inline constexpr uint32_t kFloatDisplay = 2;

class TZmNumberControls {
public:
  // Object names of the controls; a null name leaves the control out. Each
  // label is named like its control with "lbl" in place of "cbx".
  struct Names {
    const char* Format = "cbxFormat";
    const char* DisplayFormat = "cbxDisplayFormat";
    const char* IntWidth = "cbxIntWidth";
    const char* FloatWidth = "cbxFloatWidth";
    const char* FillZero = "cbxFillZero";
  };
  // formatList: the data types offered (4780 display objects, 4790 writing ones).
  TZmNumberControls(QWidget* parent, int formatList, const Names& names);

  std::function<uint32_t*()> DataType;
  std::function<TZmDisplayNumInf*()> Format;
  std::function<void(const std::string& key, const std::function<void()>& change)> WriteNumber;
  // After a change of a width, inside the same step: the sample text and the fit.
  std::function<void()> AfterWidth;
  // After every change (the page shows what depends on the format).
  std::function<void()> AfterChange;

  void Load();
  int FormatList;
  QLabel *lblFormat = nullptr, *lblDisplayFormat = nullptr, *lblIntWidth = nullptr, *lblFloatWidth = nullptr;
  QComboBox *cbxFormat = nullptr, *cbxDisplayFormat = nullptr, *cbxIntWidth = nullptr, *cbxFloatWidth = nullptr;
  QCheckBox* cbxFillZero = nullptr;

private:
  void Changed();
  void WriteWidth(bool whole, int64_t digits);
  bool Loading = false;
};
