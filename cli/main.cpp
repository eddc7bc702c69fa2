// kestrava-cli: the scripting face of the tool.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "base/Guard.h"
#include "base/File.h"
#include "base/Language.h"
#include "cli/Commands.h"
#include "link/Serial.h"
#include "model/DataRoot.h"
#include "model/Startup.h"

namespace {

// Prints the message on standard error after the program name and gives exit status 1, which every
// subcommand except simulate and download uses for failure.
int Fail(const std::string& message)
{
  std::cerr << "kestrava-cli: " << message << "\n";
  return 1;
}

}  // namespace

static int Main(int argc, char** argv)
{
  CLI::App app{"Kestrava command-line tool: inspect, convert and build operator-panel projects."};
  // Exactly one subcommand must be named. Giving none or two raises a parse error, which is
  // handled where parse is called.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("kestrava-cli ") + KESTRAVA_VERSION);
  std::string dataRoot;
  // dataRoot stays empty unless --data is given, and StartProgram receives it either way.
  app.add_option("--data", dataRoot, "Data folder (default: beside the program, or $KESTRAVA_DATA)");

  std::string infoFile;
  auto* info = app.add_subcommand("info", "Print a project's summary");
  info->add_option("FILE", infoFile, "Project file (.ksv)")->required();

  std::string dumpFile, dumpOut;
  auto* dump = app.add_subcommand("dump", "Print a project file's record tree as JSON");
  dump->add_option("FILE", dumpFile, "Project file (.ksv)")->required();
  dump->add_option("-o,--output", dumpOut, "Write the JSON here instead of standard output");

  std::string packFile, packOut;
  auto* pack = app.add_subcommand("pack", "Build a project file from the JSON that dump prints");
  pack->add_option("FILE", packFile, "JSON file")->required();
  pack->add_option("-o,--output", packOut, "Project file to write")->required();

  auto* models = app.add_subcommand("models", "List the panel models with sizes, colour format, keys and ports");

  std::string newModel, newOut;
  auto* create = app.add_subcommand("new", "Create a new project for a panel model");
  create->add_option("--model", newModel, "Panel model name")->required();
  create->add_option("-o,--output", newOut, "Project file to write")->required();

  auto* ports = app.add_subcommand("ports", "List the serial ports of this machine");

  auto* protocols = app.add_subcommand("protocols", "List protocols and controllers with their register rules");

  std::string addressText, addressProtocol, addressController, addressType;
  int32_t addressCount = 1;
  auto* address = app.add_subcommand("address", "Check an address text against a controller");
  address->add_option("CHECK", addressText, "Address text, e.g. HR100, 2:C17 or LW3")->required();
  address->add_option("--protocol", addressProtocol, "Protocol name or UID (its first controller is used)");
  address->add_option("--controller", addressController, "Controller name or UID (default: the internal controller)");
  address->add_option("--type", addressType, "Data type (default INT16U)");
  // The range check rejects zero and negative counts while the command line is parsed, before any
  // data is loaded.
  address->add_option("--count", addressCount, "Number of values (default 1)")->check(CLI::Range(1, 65536));

  std::string compileFile, compileOut;
  auto* compile = app.add_subcommand("compile", "Compile a project into a panel image");
  compile->add_option("FILE", compileFile, "Project file (.ksv)")->required();
  compile->add_option("-o,--output", compileOut, "Image file to write")->required();
  uint32_t compileSeed = 0;
  // The option handle is kept so that the compile branch can tell whether --seed was given.
  // count() is zero when it is absent, and then a null seed is passed, so an explicit --seed 0 is
  // not the same as no seed.
  auto* seedOption = compile->add_option(
      "--seed", compileSeed, "Seed of the 32 header bytes the panel ignores (default: from the project, so the same project gives the same image)");

  std::string renderFile, renderOut;
  // The scene ID is ignored when --all is given.
  int32_t renderScene = 1;
  bool renderBackground = false;
  auto* render = app.add_subcommand("render", "Paint a screen of a project to a PNG file");
  render->add_option("FILE", renderFile, "Project file (.ksv)")->required();
  render->add_option("--scene", renderScene, "Screen ID (default 1)");
  render->add_option("-o,--output", renderOut, "PNG file to write (with --all: the folder)")->required();
  bool renderAll = false;
  render->add_flag("--all", renderAll, "Every screen, as screen-<ID>.png in the output folder");
  render->add_flag("--background", renderBackground, "The compiled background: static content only, no editor marks");

  std::string exprText, exprProtocol, exprController, exprType;
  auto* expr = app.add_subcommand("expr", "Show the postfix program of an expression and the registers it reads");
  expr->add_option("TEXT", exprText, "Expression, e.g. \"HR100 + HR101 * 2\"")->required();
  expr->add_option("--protocol", exprProtocol, "Protocol name or UID (its first controller is used)");
  expr->add_option("--controller", exprController, "Controller name or UID (default: the internal controller)");
  expr->add_option("--type", exprType, "Data type of the value (default INT16U)");

  // The options write straight into this struct. Repeatable options such as --screen-at and --set
  // collect every occurrence in their vectors.
  TZmSimulateOptions sim;
  auto* simulate = app.add_subcommand("simulate", "Run a project or a compiled image as a panel, without a window");
  simulate->add_option("FILE", sim.File, "Project file (.ksv, compiled first) or panel image")->required();
  simulate->add_option("--for", sim.For, "Simulated milliseconds to run (default 1000)");
  simulate->add_option("--keys", sim.Keys,
                       "Key presses: items MS:KEY+ and MS:KEY- separated by spaces or commas (KEY a key name of the "
                       "model, any case, or a key index), or @FILE holding them");
  simulate->add_option("--screen", sim.Screen, "PNG of the display at the end of the run");
  simulate->add_option("--screen-at", sim.ScreenAt, "MS:OUT.png: PNG of the display at a simulated time (repeatable)");
  simulate->add_option("--state", sim.State, "JSON of the panel's state at the end of the run");
  simulate->add_option("--flash", sim.Flash, "File keeping the retained registers' flash across runs");
  simulate->add_option("--port1", sim.Port1,
                       "On-line: PC serial port (any device path, e.g. a socat pseudo-terminal) for the panel's "
                       "first port; simulated time then follows the clock");
  simulate->add_option("--port2", sim.Port2, "On-line: PC serial port for the panel's second port");
  simulate->add_flag("--link-mode", sim.LinkMode,
                     "The panel waits in link mode for a download on its first port (as after holding Back for 3 s)");
  simulate->add_flag("--controllers", sim.Controllers,
                     "Simulated controllers: every station of the project answers from the PC over an in-memory line "
                     "paced at its port's baud rate (simulated time still runs as fast as it can)");
  simulate->add_option("--values", sim.Values,
                       "Registers and value sources to start with: a values file as the simulation window keeps it "
                       "beside the project (NAME.ksv.sim.json)");
  simulate->add_option("--set", sim.Set,
                       "ADDRESS=VALUE: a register of the project's stations (e.g. 1:HR10=123) or a panel word "
                       "(LW3=5) set at the start (repeatable)");
  simulate->add_option("--trace", sim.Trace,
                       "Every frame the panel's ports send and take, with time, station, outcome and bytes, as text");

  TZmDownloadOptions down;
  auto* download = app.add_subcommand("download", "Send a project (compiled first) or a panel image to a panel");
  download->add_option("FILE", down.File, "Project file (.ksv) or panel image")->required();
  download->add_option("--port", down.Port, "Serial port of the panel (any device path, e.g. /dev/ttyUSB0)")->required();
  download->add_flag("--drop-echo", down.DropEcho, "Two-wire RS-485 adapter: ignore the echo of what was sent");
  download->add_flag("--rts", down.RtsTransmitEnable, "Two-wire RS-485 adapter: raise RTS while sending");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help text, the version or the parse error and returns the matching exit
    // status, so --help and --version also end here.
    return app.exit(e);
  }

  // Startup and data loading happen only after a successful parse, so a bad command line never
  // touches the data folder. English resources are passed as the default language.
  const TZmStart& start = StartProgram({argv[0], dataRoot, TZmLanguageResources::kEnglish});
  const std::string& root = start.DataRoot;
  // Without a language, an empty extension is passed.
  LoadDataRoot(root, start.Language ? start.Language->LanguageExtension() : std::string());

  std::string error;
  // The branches that follow are checked in turn, and the first subcommand that was given runs and
  // returns.
  if (*info) {
    if (!ProjectInfo(infoFile, std::cout, error)) return Fail(error);
    return 0;
  }
  if (*dump) {
    std::vector<uint8_t> bytes;
    std::string json;
    if (!ReadWholeFile(dumpFile, bytes, error)) return Fail(error);
    if (!DumpProject(bytes, json, error)) return Fail(dumpFile + ": " + error);
    // Without -o the JSON goes to standard output as it is; with -o it is written through
    // WriteFileAtomic.
    if (dumpOut.empty()) {
      std::cout << json;
      return 0;
    }
    if (!WriteFileAtomic(dumpOut, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()), error))
      return Fail(error);
    return 0;
  }
  if (*pack) {
    std::vector<uint8_t> bytes, file;
    if (!ReadWholeFile(packFile, bytes, error)) return Fail(error);
    // The file's bytes are taken as JSON text unchanged.
    if (!PackProject(std::string(bytes.begin(), bytes.end()), file, error)) return Fail(packFile + ": " + error);
    if (!WriteFileAtomic(packOut, file, error)) return Fail(error);
    return 0;
  }
  if (*models) {
    ListModels(std::cout);
    return 0;
  }
  if (*create) {
    // Without a language the folder is empty, and NewProject then builds the project from the
    // model instead of a template.
    if (!NewProject(newModel, (start.Language ? start.Language->LanguageFolder() : std::string()), newOut, std::cout, error)) return Fail(error);
    return 0;
  }
  if (*compile) {
    // The seed pointer is null unless --seed appeared on the command line.
    if (!CompileToFile(compileFile, compileOut, std::cout, error, seedOption->count() ? &compileSeed : nullptr))
      return Fail(error);
    return 0;
  }
  if (*render) {
    if (renderAll) {
      // With --all the output option names a folder, not a PNG file.
      if (!RenderAllScenes(renderFile, renderOut, renderBackground, std::cout, error)) return Fail(error);
      return 0;
    }
    if (!RenderScene(renderFile, renderScene, renderOut, renderBackground, error)) return Fail(error);
    return 0;
  }
  if (*expr) {
    if (!ShowExpression(exprText, exprProtocol, exprController, exprType, std::cout, error)) return Fail(error);
    return 0;
  }
  if (*simulate) {
    // SimulateCommand returns its own statuses (1 for bad options, I/O and setup failures, 3 when
    // the image reports a runtime error), so the error is printed here instead of through Fail,
    // which would turn every failure into 1.
    const int status = SimulateCommand(sim, std::cout, std::cerr, error);
    if (status != 0) std::cerr << "kestrava-cli: " << error << "\n";
    return status;
  }
  if (*download) {
    // Download statuses are passed through in the same way as those of simulate.
    const int status = DownloadCommand(down, std::cout, std::cerr, error);
    if (status != 0) std::cerr << "kestrava-cli: " << error << "\n";
    return status;
  }
  if (*ports) {
    // Each port entry is printed on its own line.
    for (const std::string& entry : ListPorts({})) std::cout << entry << "\n";
    return 0;
  }
  if (*protocols) {
    ListProtocols(std::cout);
    return 0;
  }
  if (*address) {
    if (!CheckAddress(addressText, addressProtocol, addressController, addressType, addressCount, std::cout, error))
      return Fail(error);
    return 0;
  }
  // This point is not reached after a successful parse, because one subcommand is required and
  // every subcommand returns above.
  return 0;
}

int main(int argc, char** argv) { return RunGuarded("kestrava-cli", Main, argc, argv); }
