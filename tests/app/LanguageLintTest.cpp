// Checks the English language folder against what the program asks of it.
#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QTabBar>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <set>

#include "AppSupport.h"
#include "app/shell/Forms.h"
#include "base/Format.h"
#include "base/Language.h"

namespace {

// Numbered texts the program uses, with the conversions their callers pass
// ("d" any integer, "f" a floating-point number, "s" a text); "-" for texts
// that are not formats.
const std::map<int, std::string> kTexts = {
    {200, "dsd"}, {201, "-"}, {220, "-"}, {221, "-"}, {222, "-"}, {223, "-"}, {448, "-"}, {515, "-"},
    {600, "s"}, {601, ""}, {602, "dd"}, {603, "dd"}, {604, ""}, {606, ""}, {607, ""}, {608, ""}, {609, ""}, {610, ""}, {611, ""}, {612, "ss"},
    {622, "-"}, {623, "-"}, {642, "-"},
    {1000, "-"}, {1100, "-"}, {1101, "-"}, {1102, "-"}, {1106, "-"}, {1107, "-"}, {1120, "s"}, {1201, "-"},
    {1260, "-"}, {1262, "-"}, {1263, "-"}, {1264, "-"},
    {1300, "-"}, {1301, "-"}, {1302, "-"}, {1303, "-"}, {1304, "-"}, {1305, "-"}, {1306, "-"}, {1307, "-"},
    {1308, "-"}, {1309, "-"}, {1310, "-"}, {1311, "-"}, {1312, "-"}, {1313, "-"}, {1314, "-"}, {1380, "-"},
    {2003, "-"}, {2004, "-"}, {2030, "-"}, {2042, ""}, {2048, ""},
    {2050, "s"}, {2051, "-"}, {2053, "ss"}, {2054, "ss"}, {2056, "-"}, {2060, "s"},
    {2070, "sdd"}, {2071, "d"}, {2072, "s"}, {2073, ""}, {2074, "ss"}, {2075, "ss"}, {2076, "-"}, {2077, "ss"},
    {2601, "sss"}, {2602, "sss"}, {2605, "ss"}, {2606, "ss"}, {2610, "sssdd"}, {2611, "ssdd"}, {2612, "dssd"}, {2613, "dsdds"}, {2614, "sdds"}, {2615, "ss"}, {2616, "ssd"}, {2625, "ddd"}, {2626, "dddd"}, {2627, "ss"},
    {2640, "-"}, {2641, "-"}, {2642, "-"}, {2643, "-"}, {2644, "-"}, {2645, "-"}, {2646, "-"}, {2647, "-"},
    {3701, "-"}, {3900, "-"}, {3901, "-"}, {3902, "-"}, {3903, "-"}, {3904, "-"}, {3910, "-"}, {3911, "-"},
    {7000, "-"}, {7001, "-"}, {7002, "-"}, {7003, "-"}, {7004, "-"}, {7005, "-"}, {7006, "-"}, {7007, "-"},
    {7008, "-"}, {7009, "-"}, {7010, "-"}, {7011, "-"}, {7012, "-"}, {7100, "-"}, {7101, "-"}, {7102, "-"},
    {7107, "-"}, {7200, "-"}, {7201, "-"}, {7202, "-"}, {7203, "-"}, {7204, "-"}, {7207, "-"}, {7300, "-"},
    {7301, "-"}, {7302, "-"}, {7402, "-"}, {7403, "-"}, {7404, "-"}, {7405, "-"}, {7406, "-"}, {7407, "-"},
    {7408, "-"}, {7409, "-"}, {7411, "-"}, {7412, "-"}, {7413, "-"}, {7414, "-"}, {7415, "-"}, {7416, "-"},
    {7417, "-"}, {7418, "-"}, {7420, "-"},
    {8000, ""}, {8001, ""}, {8002, ""}, {8003, ""}, {8004, ""}, {8005, ""}, {8009, ""}, {8010, ""},
    {8011, ""}, {8012, ""}, {8016, ""}, {8017, ""}, {8019, ""},
    {8100, ""}, {8101, ""}, {8103, ""}, {8104, ""}, {8105, ""}, {8109, ""}, {8110, ""}, {8111, ""},
    {8112, ""}, {8116, ""}, {8117, ""}, {8119, ""},
    {9005, "dd"}, {9020, "ddd"}, {9021, "ddd"},
    {9400, "ss"}, {9401, "ssd"}, {9402, "ss"}, {9403, "ss"}, {9404, "ssd"}, {9405, "sd"},
    {9410, "-"}, {9411, "ss"}, {9420, "d"}, {9430, "-"},
    {9500, "d"}, {9501, "d"},
    {9600, ""}, {9601, "-"}, {9602, "s"}, {9603, "s"}, {9604, "-"}, {9605, "s"}, {9610, "-"}, {9611, "-"}, {9612, "sddd"},
    {9613, "sd"}, {9614, "s"}, {9615, "s"}, {9620, "s"}, {9621, "s"}, {9640, "-"}, {9641, "-"},
    {9700, "-"}, {9701, "-"}, {9702, "-"}, {9703, "-"}, {9704, "-"}, {9705, "ssd"}, {9706, "ds"}, {9707, "ssd"},
    {9708, "ds"}, {9709, "s"}, {9710, "s"}, {9711, "s"}, {9712, "ddd"}, {9713, "-"}, {9714, "ssss"}, {9715, "ss"},
    {9716, "-"}, {9717, "s"}, {9730, "-"}, {9731, "d"}, {9732, "-"}, {9733, "-"}, {9734, "-"}, {9735, "-"},
    {9736, "-"}, {9737, "-"}, {9738, "-"}, {9740, "-"}, {9741, "s"}, {9742, "-"}, {9743, "-"}, {9744, "-"},
    {9745, "-"}, {9746, "-"}, {9747, "-"}, {9748, "-"}, {9749, "-"},
    {9800, "sss"}, {9801, "ss"}, {9802, "ss"}, {9803, "ss"}, {9804, "ss"}, {9805, "-"}, {9806, "-"},
    {9810, ""}, {9811, ""}, {9812, ""}, {9813, ""}, {9814, ""}, {9815, ""},
    {9820, ""}, {9821, ""}, {9822, "s"}, {9823, ""}, {9824, ""}, {9825, "s"}, {9826, ""}, {9827, "s"},
    {9828, "d"}, {9829, "s"}, {9830, "d"}, {9831, ""}, {9832, ""}, {9833, ""}, {9834, ""},
    {9840, ""}, {9841, ""}, {9842, ""}, {9843, ""}, {9844, ""}, {9850, ""}, {9851, "s"}, {9852, ""}, {9853, ""}, {9854, ""},
    {9860, ""}, {9861, ""}, {9862, ""},
    {9870, "ss"}, {9871, ""}, {9872, "s"}, {9873, "d"}, {9874, "d"}, {9875, "sd"}, {9876, ""}, {9877, ""}, {9878, ""},
    {9879, "d"}, {9880, ""}, {9881, ""},
};

// Choice lists; true when the pages read the entries' values (false: whole entries).
const std::map<int, bool> kLists = {
    {1280, true}, {1400, true}, {1420, true}, {2020, true}, {2100, true}, {2820, false}, {4000, true},
    {4100, true}, {4200, true}, {4640, true}, {4660, true}, {4690, true}, {4760, true}, {4780, true},
    {4790, true}, {5400, true}, {5420, true}, {5440, true}, {5460, true}, {5470, true}, {5480, true},
    {5500, true}, {6020, true}, {6040, true}, {6060, false}, {6140, true}, {6160, true}, {6200, true},
    {6400, true}, {6600, true}, {6700, true}, {6960, true}, {6980, false}, {9720, true},
};

// Reduces a format to one letter per conversion that FormatConversions finds: s stays s, f, e and
// g become f, and any other conversion becomes d, so "%s of %d at %.2f" gives "sdf"; a text with
// no conversions gives an empty string.
std::string ConversionClasses(std::string_view fmt)
{
  std::string out;
  for (char c : FormatConversions(fmt)) out.push_back(std::string_view("fegs").find(c) == std::string_view::npos ? 'd' : (c == 's' ? 's' : 'f'));
  return out;
}

// Numbers that source files ask for with a literal.
std::set<int> NumbersInSources()
{
  // Three forms of call: a number as the first argument of the text getters, two numbers as the
  // first two arguments of MessageBoxByNumber, and a number as the second argument of the
  // choice-box fillers, whose first argument holds no comma or parenthesis; numbers have two to
  // five digits.
  static const QRegularExpression calls(QStringLiteral(
      "\\b(?:GetText|FormatText|Text|ChoiceList|ChoiceText)\\(\\s*(\\d{2,5})\\b|"
      "\\bMessageBoxByNumber\\(\\s*(\\d{2,5})\\s*,\\s*(\\d{2,5})|"
      "\\b(?:FillChoiceBox|FillChoiceTexts)\\([^,()]+,\\s*(\\d{2,5})\\b"));
  std::set<int> out;
  // The same folders that FormatCallsInSources scans, under the source tree; a folder with no
  // files adds nothing.
  for (const char* folder : {"app", "base", "graphics", "devices", "model", "compiler", "runtime", "link", "cli"}) {
    QDirIterator it(QStringLiteral(KESTRAVA_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      // A file that cannot be opened is skipped, not failed.
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(f.readAll());
      for (auto m = calls.globalMatch(text); m.hasNext();) {
        auto match = m.next();
        // Only one alternative matches at a time; the groups of the others capture nothing and are
        // left out.
        for (int g = 1; g <= 4; ++g)
          if (!match.captured(g).isEmpty()) out.insert(match.captured(g).toInt());
      }
    }
  }
  return out;
}

// Calls in the sources that format a numbered text with a literal number:
// the number and how many values the call passes.
std::vector<std::pair<int, int>> FormatCallsInSources()
{
  // Matches SafeFormat(GetText(N), { and FormatText(N, {, with the ) after N optional so one
  // pattern covers both; group 1 is N.
  static const QRegularExpression call(QStringLiteral("\\b(?:SafeFormat\\(GetText|FormatText)\\(\\s*(\\d{2,5})\\s*\\)?\\s*,\\s*\\{"));
  std::vector<std::pair<int, int>> out;
  for (const char* folder : {"app", "base", "graphics", "devices", "model", "compiler", "runtime", "link", "cli"}) {
    QDirIterator it(QStringLiteral(KESTRAVA_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(f.readAll());
      for (auto m = call.globalMatch(text); m.hasNext();) {
        auto match = m.next();
        // Count the values up to the closing brace, at nesting depth 0.
        int depth = 0, values = 0;
        // any stays false when only spaces stand before the closing brace, so an empty list counts
        // 0 values rather than 1.
        bool any = false;
        // Scans from just after the opening brace: brackets opened inside raise depth and their
        // closers lower it, commas at depth 0 separate values, and the first } at depth 0 ends the
        // list; {a, f(b, c)} has one comma at depth 0 and gives 2 values.
        for (qsizetype i = match.capturedEnd(); i < text.size(); ++i) {
          QChar c = text[i];
          if (c == '(' || c == '{' || c == '[') ++depth;
          else if ((c == ')' || c == ']') && depth > 0) --depth;
          else if (c == '}' && depth > 0) --depth;
          else if (c == '}') break;
          else if (c == ',' && depth == 0) ++values;
          if (!c.isSpace()) any = true;
        }
        // values counts separators, so a non-empty list has one value more than it has commas.
        out.emplace_back(match.captured(1).toInt(), any ? values + 1 : 0);
      }
    }
  }
  return out;
}

class LanguageLint : public AppTest {
protected:
  // Every test here reads language 1033 from the build's data folder and makes it the
  // application's language, so code that looks texts up through the application finds them.
  void SetUp() override
  {
    AppTest::SetUp();
    Language = std::make_unique<TZmLanguageResources>(DataRoot().toStdString());
    ASSERT_TRUE(Language->IsInstalled(1033)) << DataRoot().toStdString();
    ASSERT_EQ(Language->SelectLanguage(1033), 0);
    SetAppLanguage(Language.get());
  }
  std::unique_ptr<TZmLanguageResources> Language;
};

}  // namespace

TEST_F(LanguageLint, EveryNumberExistsWithTheRightConversions)
{
  const TZmTextTable& tab = *Language->GetTextTable();
  // Each listed text must exist, be non-empty and, unless marked "-", have exactly the listed
  // conversion classes in order; "" demands a text with no conversion at all, and 602 must read as
  // two integers.
  for (const auto& [n, conversions] : kTexts) {
    EXPECT_TRUE(tab.Contains(TextKey(n))) << "text " << n << " is missing";
    EXPECT_FALSE(Language->GetText(n).empty()) << "text " << n << " is empty";
    if (conversions != "-") {
      EXPECT_EQ(ConversionClasses(Language->GetText(n)), conversions) << "text " << n;
    }
  }
  // Any literal number the sources ask for must be a text or the number of a choice list, whose
  // entries follow it.
  for (int n : NumbersInSources())
    EXPECT_TRUE(tab.Contains(TextKey(n)) || kLists.count(n)) << "the code asks for text " << n;
  EXPECT_FALSE(Language->GetRawText("Font.Name").empty());
  // The size read by LanguageFontSize must equal the integer value of the raw Font.Size text.
  EXPECT_EQ(LanguageFontSize(QString::fromStdString(Language->GetRawText("Font.Size"))),
            std::stoi(Language->GetRawText("Font.Size")));
}

TEST_F(LanguageLint, FormatsTakeAsManyValuesAsTheirCallersPass)
{
  auto calls = FormatCallsInSources();
  // An empty result would mean the pattern found no call at all, which would let the next loop
  // pass without checking anything.
  EXPECT_FALSE(calls.empty());
  // Each call's value count, including 0 for an empty list, must equal the number of conversions
  // its text has.
  for (const auto& [n, values] : calls)
    EXPECT_EQ(FormatConversions(Language->GetText(n)).size(), size_t(values)) << "text " << n;
}

TEST_F(LanguageLint, ChoiceListsAreCompleteAndKeepToTheirRange)
{
  // Every number the program uses on its own: listed texts, list numbers and literals in the
  // sources.
  std::set<int> used;
  for (const auto& [n, c] : kTexts) used.insert(n);
  for (const auto& [n, v] : kLists) used.insert(n);
  for (int n : NumbersInSources()) used.insert(n);
  const TZmTextTable& tab = *Language->GetTextTable();
  for (const auto& [list, withValues] : kLists) {
    auto entries = Language->ChoiceList(list);
    ASSERT_FALSE(entries.empty()) << "list " << list;
    std::set<int32_t> values;
    // The entries of list L are texts L+1 to L+count, so list 1400 with three entries covers 1401
    // to 1403; none may be a number used elsewhere, and each must be in the table.
    for (size_t k = 1; k <= entries.size(); ++k) {
      int n = list + static_cast<int>(k);
      EXPECT_FALSE(used.count(n)) << "list " << list << " runs into text " << n;
      EXPECT_TRUE(tab.Contains(TextKey(n))) << "list " << list << " lacks entry " << n;
      const auto& e = entries[k - 1];
      // Lists read by value need a value other than -1, a display text, and no value twice.
      if (withValues) {
        EXPECT_NE(e.Value, -1) << "entry " << n << " has no value: " << e.Whole;
        EXPECT_FALSE(e.Display.empty()) << "entry " << n;
        EXPECT_TRUE(values.insert(e.Value).second) << "entry " << n << " repeats a value";
      }
    }
    // Nothing stray right after the list, which would suggest a wrong count.
    EXPECT_FALSE(tab.Contains(TextKey(list + static_cast<int>(entries.size()) + 1)) &&
                 !used.count(list + static_cast<int>(entries.size()) + 1))
        << "list " << list << " is followed by an entry it does not count";
  }
  // The values the program depends on.
  EXPECT_EQ(Language->ChoiceText(1280, 65535).empty(), false);
  EXPECT_EQ(Language->ChoiceList(1400).front().Value, 0);
  // Each value from 0 to the loop's bound must have a text in its list: 0 to 7 in 4780, 0 to 8 in
  // 4660 and 0 to 13 in 2100.
  for (int dataType = 0; dataType <= 7; ++dataType) EXPECT_FALSE(Language->ChoiceText(4780, dataType).empty()) << dataType;
  for (int align = 0; align <= 8; ++align) EXPECT_FALSE(Language->ChoiceText(4660, align).empty()) << align;
  for (int type = 0; type <= 13; ++type) EXPECT_FALSE(Language->ChoiceText(2100, type).empty()) << type;
}

TEST_F(LanguageLint, EveryFormTextPathResolves)
{
  // Form texts are keyed by dotted paths whose first section names the form, as in
  // FormMain.actNewFile.Caption.
  const TZmTextTable& res = *Language->GetFormTexts();
  ASSERT_GT(res.Count(), 0u);
  std::map<QString, std::unique_ptr<QWidget>> forms;
  for (const auto& key : res.Keys()) {
    const QString path = QString::fromStdString(key);
    const QString formName = path.section('.', 0, 0);
    // Each form is made once and kept in forms for the rest of its keys; a name with no factory
    // leaves no entry, and the assertion after this names the key.
    if (!forms.count(formName)) {
      for (const auto& f : FormFactories())
        if (formName == QLatin1String(f.Name)) forms[formName] = f.Create();
    }
    auto it = forms.find(formName);
    ASSERT_TRUE(it != forms.end() && it->second) << "no form " << formName.toStdString() << " for " << key;
    // The rest of the path must lead to a part of that form.
    EXPECT_TRUE(ResolveFormPath(it->second.get(), path)) << key;
    const std::string value = res.Value(key);
    // A value of at least eight characters starting with STR refers to a text, whose key is its
    // first eight characters.
    if (value.size() >= 8 && value.compare(0, 3, "STR") == 0) {
      EXPECT_TRUE(Language->GetTextTable()->Contains(value.substr(0, 8))) << key << " refers to " << value;
    }
  }
  // Every documented command of the main window has a caption.
  auto main = FormFactories().front().Create();
  // The first factory's form is taken as the main window whose actions these are.
  for (const char* action : {"actNewFile", "actOpenFile", "actSaveFile", "actSaveAsFile", "actCloseFile", "actExit",
                             "actCut", "actCopy", "actPaste", "actDelete", "actSelectAll", "actTopLayer",
                             "actBottonLayer", "actPrevLayer", "actNextLayer", "actCompiler", "actSimulation",
                             "actDownload", "actAbout"})
    EXPECT_TRUE(res.Contains(std::string("FormMain.") + action + ".Caption")) << action;
}

TEST_F(LanguageLint, EveryCaptionOfTheObjectPagesIsTranslated)
{
  const TZmTextTable& res = *Language->GetFormTexts();
  int checked = 0;
  for (const auto& f : FormFactories()) {
    const QString form = QLatin1String(f.Name);
    // The pages of screen objects, and the state list and safe-control row they embed.
    const bool objectPage = form == "FrameStatus" || form == "FrameSafe" || form == "FramePoint" ||
                            form == "FrameLine" || form == "FrameRectangle" || form == "FrameLabel" || form == "FrameScale" ||
                            form == "FrameTable" || form == "FramePicture" || form == "FrameLamp" ||
                            form == "FrameNum" || form == "FrameText" || form == "FrameBar" ||
                            form == "FrameMutilStatus" || form == "FrameEditNum" || form.endsWith("Button");
    if (!objectPage) continue;
    std::unique_ptr<QWidget> w = f.Create();
    // Each descendant is checked only when its nearest ancestor that IsFormOwner accepts is this
    // page, so parts of an embedded page are checked under that page's own name instead.
    for (QObject* o : w->findChildren<QObject*>()) {
      // Parts of an embedded page are that page's own.
      QObject* owner = o->parent();
      while (owner && !IsFormOwner(owner)) owner = owner->parent();
      if (owner != w.get()) continue;
      const QString name = o->objectName();
      // Labels count only when named lbl; every button and action counts.
      const bool captioned = (qobject_cast<QLabel*>(o) && name.startsWith("lbl")) || qobject_cast<QAbstractButton*>(o) ||
                             qobject_cast<QAction*>(o);
      // The tab bars' own scroll arrows are Qt's.
      if (!captioned || name.isEmpty() || name.startsWith("qt_") || qobject_cast<QTabBar*>(o->parent())) continue;
      ++checked;
      EXPECT_TRUE(res.Contains((form + '.' + name + ".Caption").toStdString())) << form.toStdString() << '.' << name.toStdString();
    }
  }
  // More than 150 parts must be examined, so a filter that skipped nearly everything would fail
  // rather than pass.
  EXPECT_GT(checked, 150);
}
