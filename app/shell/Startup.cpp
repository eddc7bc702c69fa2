/*
 * Starts the editor. It picks the user-interface language from the stored setting or the system
 * locale, parses the command line, loads the language through StartProgram and shows the main
 * window. At most one automation job is built from the options, chosen in the order --play,
 * --screenshot with --simulate, --screenshot with --keys, then --screenshot alone. Each job drives
 * the window from the event loop, and its exit code replaces the loop's. Bad option values and a
 * missing language end the run with 2 before the window shows.
 */
#include "app/shell/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <memory>

#include "app/shell/Application.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Prompts.h"
#include "app/shell/Screenshot.h"
#include "app/shell/ScriptJob.h"
#include "app/shell/Settings.h"
#include "app/shell/StepPlayer.h"
#include "app/sim/SimScreenshot.h"
#include "base/Language.h"
#include "model/Startup.h"


// LocaleIdFromName gives 0 for a locale name it does not know, and English is used then.
int32_t SystemLocaleId()
{
  int32_t id = LocaleIdFromName(QLocale::system().name().toStdString());
  return id ? id : TZmLanguageResources::kEnglish;
}

int32_t StartupLanguageId()
{
  // The system's id is set first, so it stays when no language is stored or the stored value is
  // badly typed.
  int32_t id = SystemLocaleId();
  TZmRegistry registry(TZmRegistry::Read);
  registry.ExchangeBinary(QStringLiteral("\\Default"), QStringLiteral("LocalID"), id);
  // A stored 0 also falls back to the system's language.
  return id == 0 ? SystemLocaleId() : id;
}

// True when SelectLanguage reports 0.
bool SelectStartupLanguage(TZmLanguageResources& language) { return language.SelectLanguage(StartupLanguageId()) == 0; }

int RunEditor(int argc, char** argv, const char* version)
{
  TZmApplication app(argc, argv);
  // The organisation and application names are the same ones TZmRegistry passes to QSettings
  // itself; --version prints the version set here.
  QCoreApplication::setOrganizationName(QStringLiteral("Zm"));
  QCoreApplication::setApplicationName(QStringLiteral("Kestrava"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(version));

  QCommandLineParser parser;
  QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder"), QStringLiteral("DIR"));
  QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                QStringLiteral("Open the project as usual, show a scene, write the window as PNG and exit"),
                                QStringLiteral("OUT.png"));
  QCommandLineOption canvasOption(QStringLiteral("canvas"),
                                  QStringLiteral("With --screenshot: also write the scene canvas alone as PNG"),
                                  QStringLiteral("OUT.png"));
  QCommandLineOption sceneOption(QStringLiteral("scene"), QStringLiteral("With --screenshot: the scene ID to show (default: the first)"),
                                 QStringLiteral("ID"));
  QCommandLineOption overlayOption(QStringLiteral("overlays"),
                                   QStringLiteral("With --screenshot: show what objects are bound to, as with the pointer off the panel"));
  QCommandLineOption selectOption(QStringLiteral("select"),
                                  QStringLiteral("With --screenshot: select the scene's object at this place (0 the first; the numbers of the object labels)"),
                                  QStringLiteral("N"));
  QCommandLineOption pageOption(QStringLiteral("page"),
                                QStringLiteral("With --screenshot: also write the property page alone as PNG"),
                                QStringLiteral("OUT.png"));
  QCommandLineOption simulateOption(
      QStringLiteral("simulate"),
      QStringLiteral("With --screenshot: simulate the project as F9 does, let it run MS milliseconds and write the simulation window"),
      QStringLiteral("MS"));
  QCommandLineOption clickOption(QStringLiteral("click"),
                                 QStringLiteral("With --simulate: click panel keys, e.g. 500:F2,1500:Back (ms after the start)"),
                                 QStringLiteral("MS:KEY,..."));
  QCommandLineOption playOption(QStringLiteral("play"),
                                QStringLiteral("Open the project as usual, play the steps of a file (clicks, keys, checks) and exit"),
                                QStringLiteral("STEPS"));
  QCommandLineOption keysOption(
      QStringLiteral("keys"),
      QStringLiteral("With --screenshot: type PC keys into what has the focus, e.g. 500:Ctrl+Alt+S,1500:Return "
                     "(ms after the window shows, or after the start with --simulate; KEY+ presses, KEY- lets go)"),
      QStringLiteral("MS:KEY,..."));
  QCommandLineOption atOption(QStringLiteral("at"),
                              QStringLiteral("With --keys: write the window in front at MS (default: 1000 after the last key)"),
                              QStringLiteral("MS"));
  QCommandLineOption controllersOption(QStringLiteral("controllers"),
                                       QStringLiteral("With --simulate: simulated controllers answer for every station"));
  QCommandLineOption editOption(QStringLiteral("edit"),
                                QStringLiteral("With --simulate: type values into the register table at simulated times, "
                                               "e.g. 1000:0:HR12=75 (the picture then waits for the panel's time too)"),
                                QStringLiteral("MS:ADDRESS=VALUE,..."));
  QCommandLineOption panelOption(QStringLiteral("panel"), QStringLiteral("With --simulate: also write the panel's display alone"),
                                 QStringLiteral("OUT.png"));
  QCommandLineOption toolsOption(QStringLiteral("tools"),
                                 QStringLiteral("With --simulate: also write the register table and line monitor window"),
                                 QStringLiteral("OUT.png"));
  parser.addOptions({dataOption, shotOption, canvasOption, sceneOption, overlayOption, selectOption, pageOption,
                     simulateOption, clickOption, playOption, keysOption, atOption, controllersOption, editOption, panelOption,
                     toolsOption});
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("Project file (.ksv) to open"));
  // process handles --help and --version by printing and quitting, and it ends the program with an
  // error message for an unknown option.
  parser.process(app);

  TZmStartOptions options;
  options.Program = QCoreApplication::applicationFilePath().toStdString();
  options.DataOption = parser.value(dataOption).toStdString();
  // StartProgram receives the id of the language to select, taken from the settings or the system.
  options.LanguageId = StartupLanguageId();
  const TZmStart& start = StartProgram(options);
  const QString root = QString::fromStdString(start.DataRoot);
  if (!start.Language) {
    // There is no language to take a text from, so this one message is
    // built in.
    const QString message = QStringLiteral(
        "Kestrava cannot start: no user-interface language was found in \"%1\". "
        "A language folder such as \"1033\" holding StrTab.ini and StrRes.ini is needed.")
                                .arg(QDir::toNativeSeparators(root));
    QTextStream(stderr) << "kestrava: " << message << "\n";
    // No message box is shown on the offscreen and minimal platforms, where no one could see or
    // close it; the stderr line is the only report there.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
      Prompts().MessageBox(nullptr, QStringLiteral("Kestrava"), message, ZmMb::Ok | ZmMb::IconError);
    return 2;
  }
  SetAppLanguage(start.Language);

  int result;
  {
    TFormMain window(parser.positionalArguments());
    std::unique_ptr<TZmScreenshotJob> shot;
    std::unique_ptr<TZmSimScreenshotJob> simShot;
    std::unique_ptr<TZmStepPlayer> play;
    std::unique_ptr<TZmKeyScriptJob> keyShot;
    std::vector<TZmScriptKey> keys;
    // Keys are parsed whatever the mode, so a malformed --keys ends the run with 2 even when no
    // job would use them.
    if (!ParseScriptKeys(parser.value(keysOption), keys)) {
      QTextStream(stderr) << "kestrava: --keys takes items MS:KEY (KEY as Ctrl+Alt+S, Return, F2, 5)\n";
      return 2;
    }
    // --play wins over every screenshot option; --screenshot with both --simulate and --keys takes
    // the simulation path, which gets the keys too.
    if (parser.isSet(playOption)) {
      play = std::make_unique<TZmStepPlayer>(&window, parser.value(playOption));
    } else if (parser.isSet(shotOption) && parser.isSet(simulateOption)) {
      TZmSimScreenshotJob::Request r;
      r.Window = parser.value(shotOption);
      r.Keys = keys;
      bool ok = false;
      // The simulation time must be a whole number of at least 0: "abc" or "-5" ends the run with
      // 2, as does a bad --click or --edit list.
      r.Ms = parser.value(simulateOption).toInt(&ok);
      if (!ok || r.Ms < 0 || !TZmSimScreenshotJob::ParseClicks(parser.value(clickOption), r.Clicks) ||
          !TZmSimScreenshotJob::ParseEdits(parser.value(editOption), r.Edits)) {
        QTextStream(stderr) << "kestrava: --simulate takes milliseconds, --click items MS:KEY, --edit items MS:ADDRESS=VALUE\n";
        return 2;
      }
      r.Controllers = parser.isSet(controllersOption);
      r.Panel = parser.value(panelOption);
      r.Tools = parser.value(toolsOption);
      simShot = std::make_unique<TZmSimScreenshotJob>(&window, r);
    } else if (parser.isSet(shotOption) && parser.isSet(keysOption)) {
      TZmKeyScriptJob::Request r;
      r.Window = parser.value(shotOption);
      r.Keys = keys;
      bool ok = true;
      // Without --at the value is -1, which the request reads as a second after the last key; "-5"
      // or "x" given to --at ends the run with 2.
      r.At = parser.isSet(atOption) ? parser.value(atOption).toInt(&ok) : -1;
      if (!ok || (parser.isSet(atOption) && r.At < 0)) {
        QTextStream(stderr) << "kestrava: --at takes milliseconds\n";
        return 2;
      }
      keyShot = std::make_unique<TZmKeyScriptJob>(&window, r);
    } else if (parser.isSet(shotOption)) {
      TZmScreenshotJob::Request r;
      r.Window = parser.value(shotOption);
      r.Canvas = parser.value(canvasOption);
      r.SceneId = parser.isSet(sceneOption) ? parser.value(sceneOption).toInt() : -1;
      r.Overlays = parser.isSet(overlayOption);
      r.Page = parser.value(pageOption);
      bool number = true;
      r.Select = parser.isSet(selectOption) ? parser.value(selectOption).toInt(&number) : -1;
      // -2 marks a --select value that is not a number, kept apart from -1 for none given.
      if (!number) r.Select = -2;
      shot = std::make_unique<TZmScreenshotJob>(&window, r);
    }
    // The job already exists when the window shows and the event loop starts.
    window.show();
    result = app.exec();
    // The branches above build at most one job, so at most one of these replaces the event loop's
    // code.
    if (shot) result = shot->ExitCode();
    if (simShot) result = simShot->ExitCode();
    if (play) result = play->ExitCode();
    if (keyShot) result = keyShot->ExitCode();
  }
  SetAppLanguage(nullptr);
  return result;
}
