/*
 * Tests the stored application settings, the recent-project list and the RGB565 colour conversion.
 * Settings pass through TZmAppSettings::Exchange with a TZmRegistry opened in Read or Write mode,
 * and the raw QSettings keys are then checked directly, so these expectations pin down the stored
 * key layout. TZmRecentFile keeps at most ten paths, newest first, and RebuildMenu puts them into
 * a menu after Anchor and into a File menu before FileEnd. Recent's temporary directory holds real
 * files, because loading from text and rebuilding the menu both skip paths that do not exist.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>

#include "AppSupport.h"
#include "app/shell/RecentFiles.h"
#include "app/editor/SceneEditOpt.h"
#include "app/shell/Settings.h"

namespace {

// Creates an empty file so that existence checks on the path succeed; the result of open is not
// checked.
QString Touch(const QTemporaryDir& dir, const QString& name)
{
  QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  return path;
}

class Settings : public AppTest {};
class Recent : public AppTest {
protected:
  QTemporaryDir Dir;
};

}  // namespace

TEST_F(Settings, RoundTripUnderTheDocumentedKeys)
{
  TZmAppSettings defaults;
  {
    TZmRegistry r(TZmRegistry::Read);
    // An absent language id reads back as 0, as the next checks show.
    defaults.Exchange(r);  // empty store: every default stays
  }
  EXPECT_EQ(defaults.DrawLine400, 1);
  EXPECT_EQ(defaults.OffLine, 0);
  EXPECT_TRUE(defaults.RecentProject.isEmpty());
  EXPECT_EQ(ReadLanguageId(), 0);

  TZmAppSettings s;
  s.RecentProject = "/a/b.ksv\r\n/c, d.ksv\r\n";
  s.DrawLine400 = 0;
  s.Com1 = "/dev/ttyUSB0";
  s.Com2 = "/dev/ttyS1";
  s.OffLine = 1;
  s.Port = "/dev/ttyACM0";
  {
    TZmRegistry w(TZmRegistry::Write);
    s.Exchange(w);
  }
  WriteLanguageId(1031);

  // This store is the one TZmRegistry writes, so the keys below fix the on-disk layout: binary
  // values are kept as four raw bytes, strings as text.
  QSettings raw(QStringLiteral("Zm"), QStringLiteral("Kestrava"));
  EXPECT_EQ(raw.value("v1.0/Default/LocalID").toByteArray(), QByteArray("\x07\x04\x00\x00", 4));
  EXPECT_EQ(raw.value("v1.0/EditOption/DrawLine400").toByteArray(), QByteArray(4, '\0'));
  EXPECT_EQ(raw.value("v1.0/VCOM/COM1").toString(), "/dev/ttyUSB0");
  EXPECT_EQ(raw.value("v1.0/RecentProject").toString(), s.RecentProject);

  TZmAppSettings back;
  TZmRegistry r(TZmRegistry::Read);
  back.Exchange(r);
  EXPECT_EQ(back.RecentProject, s.RecentProject);
  EXPECT_EQ(back.DrawLine400, 0);
  EXPECT_EQ(back.Com1, s.Com1);
  EXPECT_EQ(back.Com2, s.Com2);
  EXPECT_EQ(back.OffLine, 1);
  EXPECT_EQ(back.Port, s.Port);
  EXPECT_EQ(ReadLanguageId(), 1031);

  // An accessor in neither mode touches nothing.
  TZmRegistry other(7);
  int32_t v = 99;
  // The section name begins with a backslash, and the value is passed by reference, so it is left
  // at 99 when nothing is read.
  other.ExchangeBinary("\\EditOption", "DrawLine400", v);
  EXPECT_EQ(v, 99);
}

TEST_F(Settings, BadlyTypedValuesKeepTheDefaults)
{
  {
    QSettings raw(QStringLiteral("Zm"), QStringLiteral("Kestrava"));
    raw.setValue("v1.0/Default/LocalID", 1031);                          // a number, not 4 bytes
    raw.setValue("v1.0/EditOption/DrawLine400", QByteArray(8, '\x01'));  // too long
    raw.setValue("v1.0/VCOM/OffLine", QByteArray(2, '\x01'));            // too short
    raw.setValue("v1.0/VCOM/COM1", QStringList{"a", "b"});               // a list
    raw.setValue("v1.0/RecentProject", QByteArray("\x00\x01", 2));
    raw.sync();
  }
  // Com1 is set beforehand to show that a value of the wrong type leaves the field as it was
  // rather than clearing it.
  TZmAppSettings s;
  s.Com1 = "kept";
  TZmRegistry r(TZmRegistry::Read);
  s.Exchange(r);
  EXPECT_EQ(s.DrawLine400, 1);
  EXPECT_EQ(s.OffLine, 0);
  EXPECT_EQ(s.Com1, "kept");
  EXPECT_TRUE(s.RecentProject.isEmpty());
  EXPECT_EQ(ReadLanguageId(), 0);
}

TEST_F(Recent, OrderLimitAndDuplicates)
{
  QStringList paths;
  // Eleven files are added so that the first one is pushed past the limit of ten.
  for (int i = 0; i < 11; ++i) paths << Touch(Dir, QStringLiteral("p%1.ksv").arg(i));
  TZmRecentFile list;
  for (const QString& p : paths) list.Add(p);
  ASSERT_EQ(list.Files.size(), 10);
  EXPECT_EQ(list.Files.front(), paths[10]);
  EXPECT_EQ(list.Files.back(), paths[1]);  // the oldest fell out
  list.Add(paths[5]);
  EXPECT_EQ(list.Files.front(), paths[5]);
  EXPECT_EQ(list.Files.size(), 10);
  EXPECT_EQ(list.Files.count(paths[5]), 1);
  // The path is normalised before the comparison, so this moves p7 to the front rather than adding
  // a new entry.
  list.Add(Dir.path() + "/./sub/../p7.ksv");  // the same file written another way
  EXPECT_EQ(list.Files.front(), paths[7]);
  // An empty path is ignored.
  list.Add(QString());
  EXPECT_EQ(list.Files.size(), 10);

  // Letter case: one file where the file system ignores case, two where it
  // does not.
  TZmRecentFile insensitive;
  insensitive.Case = Qt::CaseInsensitive;
  insensitive.Add(Dir.path() + "/Plant.ksv");
  insensitive.Add(Dir.path() + "/other.ksv");
  insensitive.Add(Dir.path() + "/PLANT.KSV");
  EXPECT_EQ(insensitive.Files, (QStringList{Dir.path() + "/Plant.ksv", Dir.path() + "/other.ksv"}));
  TZmRecentFile sensitive;
  sensitive.Case = Qt::CaseSensitive;
  sensitive.Add(Dir.path() + "/Plant.ksv");
  sensitive.Add(Dir.path() + "/PLANT.KSV");
  EXPECT_EQ(sensitive.Files.size(), 2);
}

TEST_F(Recent, TextAndMenu)
{
  QString a = Touch(Dir, "a.ksv"), b = Touch(Dir, "b&c.ksv"), c = Touch(Dir, "c.ksv");
  TZmRecentFile list;
  list.LoadFromText(a + "\r\n" + Dir.filePath("gone.ksv") + "\r\n" + b + "\r\n" + a + "\r\n\r\n" + c);
  EXPECT_EQ(list.Files, (QStringList{a, b, c}));  // missing and repeated entries dropped
  EXPECT_EQ(list.Text(), a + "\r\n" + b + "\r\n" + c + "\r\n");

  QMenu menu;
  QAction* open = menu.addAction("Open");
  menu.addSeparator();
  QStringList opened;
  list.RebuildMenu();  // no anchor yet: nothing happens
  EXPECT_EQ(menu.actions().size(), 2);
  list.Anchor = open;
  list.RebuildMenu();  // no menu named: nothing happens
  EXPECT_EQ(menu.actions().size(), 2);
  list.Menu = &menu;
  list.OnOpen = [&](const QString& p) { opened << p; };
  // Each menu entry is numbered by its place in Files, so with b gone a stays &1 and c becomes &3.
  QFile::remove(b);  // shown numbers keep their gaps; both lists count from 1
  list.RebuildMenu();
  ASSERT_EQ(menu.actions().size(), 4);
  EXPECT_EQ(menu.actions()[2]->text(), "&1 : " + a);
  EXPECT_EQ(menu.actions()[3]->text(), "&3 : " + c);
  EXPECT_EQ(menu.actions()[3]->toolTip(), c);
  menu.actions()[3]->trigger();
  EXPECT_EQ(opened, QStringList{c});
  // With 1 passed, only one file entry is listed after the anchor.
  list.RebuildMenu(1);
  EXPECT_EQ(menu.actions().size(), 3);
  Touch(Dir, "b&c.ksv");
  list.RebuildMenu();
  // An ampersand in a path is doubled so the menu shows it literally instead of treating it as a
  // shortcut marker.
  EXPECT_EQ(menu.actions()[3]->text(), "&2 : " + QString(b).replace("&", "&&"));

  // The File menu: the same files numbered from 1, set apart from the
  // commands, just above Exit; rebuilt without piling up.
  QMenu file;
  file.addAction("Close");
  QAction* end = file.addSeparator();
  QAction* exit = file.addAction("Exit");
  list.FileMenu = &file;
  list.FileEnd = end;
  // The second round checks that rebuilding replaces the old entries and their separator instead
  // of adding more.
  for (int round = 0; round < 2; ++round) {
    list.RebuildMenu();
    const QList<QAction*> items = file.actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "&1 " + a);
    EXPECT_EQ(items[3]->text(), "&2 " + QString(b).replace("&", "&&"));
    EXPECT_EQ(items[4]->text(), "&3 " + c);
    EXPECT_EQ(items[5], end);
    EXPECT_EQ(items[6], exit);
  }
  file.actions()[3]->trigger();
  EXPECT_EQ(opened.back(), b);
  list.Files.clear();
  list.RebuildMenu();
  // Only Close, the FileEnd separator and Exit remain.
  EXPECT_EQ(file.actions().size(), 3) << "no files, no entries and no extra separator";
}

TEST(SceneEditOpt, Rgb565TakesTheTopBitsOfEachChannel)
{
  struct Case {
    uint32_t bbggrr;
    uint16_t rgb565;
  } cases[] = {{0x008000, 0x0400}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0}, {0xFF0000, 0x001F},
               {0xFFFFFF, 0xFFFF}, {0x000000, 0x0000}, {0x070307, 0x0000}, {0x808080, 0x8410}};
  // The low byte is red: 0x808080 gives red 0x80>>3=16 at bit 11 (0x8000), green 0x80>>2=32 at bit
  // 5 (0x400) and blue 16 (0x10), which makes 0x8410; 0x070307 drops to 0 because each channel is
  // below its lowest kept bit.
  for (const auto& c : cases) EXPECT_EQ(ColorToRgb565(c.bbggrr), c.rgb565) << std::hex << c.bbggrr;
  // The default grid colour equals the 0x008000 case.
  EXPECT_EQ(TZmSceneEditOpt().GridColor, 0x0400);
}
