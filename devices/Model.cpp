/*
 * Reads panel models from INI sections and the PNG pictures next to them, and keeps them in one
 * process-wide list. LoadModelFolder passes each .ini file to LoadModelFile, which parses it and
 * hands the file's folder to LoadModelIni. LoadModelIni walks the Models section's I0000, I0001
 * and later entries, skips names already listed, and appends a TZmModel filled by ReadFromIni
 * whether or not it came out Valid. ReadFromIni needs the panel and edit pictures and five Loc
 * rectangles, takes the screen size from EditRect, and then reads keys, ports, colour settings, an
 * optional palette and a download picture.
 */
#include "devices/Model.h"

#include <algorithm>
#include <filesystem>

#include "base/File.h"
#include "base/Format.h"
#include "base/Ini.h"
#include "base/Utf.h"
#include "graphics/Color.h"

namespace {

// Splits on space, tab and comma; runs of separators make no empty tokens, so "1,,2" gives two
// tokens.
std::vector<std::string> Tokens(const std::string& text)
{
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A token that is not an integer counts as 0.
int32_t Number(const std::string& token)
{
  int32_t v;
  return ParseIniInteger(token, v) ? v : 0;
}

// A missing file gives false without an attempt to load; any load error text is dropped.
bool LoadPictureIfPresent(const std::string& path, TZmPictureData& pic)
{
  std::string error;
  return FileExists(path) && LoadPngFile(path, pic, error);
}

}  // namespace

bool ParseLoc(const std::string& text, TZmRectValue& rect)
{
  std::vector<std::string> t = Tokens(text);
  if (t.empty() || t.size() > 4) return false;
  int32_t v[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < t.size(); ++i) v[i] = Number(t[i]);
  // Numbers not given stay 0. Worked: "10 20 30 40" gives Left 10, Top 20, Right 40 and Bottom 60,
  // with the sums done in 64 bits before narrowing.
  rect.Left = v[0];
  rect.Top = v[1];
  // Only the numbers given make the far corner; right and bottom stay 0 otherwise.
  rect.Right = t.size() >= 3 ? static_cast<int32_t>(int64_t(v[0]) + v[2]) : 0;
  rect.Bottom = t.size() >= 4 ? static_cast<int32_t>(int64_t(v[1]) + v[3]) : 0;
  return true;
}

// Fields without a token keep their earlier values. The eighth token becomes the Caption, and
// since tokens split on spaces it is a single word. More than eight tokens return false, but the
// first eight are still applied.
bool ParseModelKey(const std::string& text, TZmModelKey& key)
{
  std::vector<std::string> t = Tokens(text);
  int32_t* fields[7] = {&key.Code, &key.Left, &key.Top, &key.Width, &key.Height, &key.Function, &key.Extra};
  for (size_t i = 0; i < t.size() && i < 7; ++i) *fields[i] = Number(t[i]);
  if (t.size() >= 8) key.Caption = t[7];
  return t.size() <= 8;
}

bool TZmModel::ReadFromIni(const TZmIniFile& ini, const std::string& section, const std::string& lang,
                           const std::string& folder)
{
  namespace fs = std::filesystem;
  // Valid is cleared first, so every early return below leaves the model marked unusable.
  Valid = false;
  ID = static_cast<uint32_t>(ini.ReadInteger(section, "ID", 0));
  Name = ini.ReadString(section, "Name");
  // The language-specific description wins; an empty one falls back to the plain Description key.
  Description = ini.ReadString(section, "Description_" + lang);
  if (Description.empty()) Description = ini.ReadString(section, "Description");
  // Picture paths are folder / Name + suffix + ".PNG".
  auto pic = [&](const char* suffix) { return (fs::path(folder) / (Name + suffix + ".PNG")).string(); };
  // The panel and edit pictures are required; power, link, disk and alarm are optional.
  if (Name.empty() || !LoadPictureIfPresent(pic(""), Panel)) return false;
  if (!LoadPictureIfPresent(pic("_EDIT"), Edit)) return false;
  LoadPictureIfPresent(pic("_POWER"), Power);
  LoadPictureIfPresent(pic("_LINK"), Link);
  LoadPictureIfPresent(pic("_DISK"), Disk);
  LoadPictureIfPresent(pic("_ALARM"), Alarm);
  const std::pair<const char*, TZmRectValue*> locs[] = {
      {"EditLoc", &EditRect}, {"PowerLoc", &PowerRect}, {"LinkLoc", &LinkRect}, {"DiskLoc", &DiskRect}, {"AlarmLoc", &AlarmRect}};
  // Every Loc key must parse, and an empty text fails.
  for (auto [key, rect] : locs)
    if (!ParseLoc(ini.ReadString(section, key), *rect)) return false;
  ROMAddr = ini.ReadInteger(section, "ROMAddr", 0);
  ROMSize = ini.ReadInteger(section, "ROMSize", 0);
  RAMAddr = ini.ReadInteger(section, "RAMAddr", 0);
  RAMSize = ini.ReadInteger(section, "RAMSize", 0);
  REGCnt = ini.ReadInteger(section, "REGCnt", 256);
  // KEYCnt and COMCnt are clamped into the system limits before the loops below use them.
  KEYCnt = std::clamp(ini.ReadInteger(section, "KEYCnt", 0), 0, kMaxModelKeys);
  COMCnt = std::clamp(ini.ReadInteger(section, "COMCnt", 0), 0, kMaxModelPorts);
  CANCnt = ini.ReadInteger(section, "CANCnt", 0);
  NETCnt = ini.ReadInteger(section, "NETCnt", 0);
  for (int32_t i = 0; i < KEYCnt; ++i) {
    std::string text = ini.ReadString(section, SafeFormat("KEYLoc%04d", {i}));
    // Empty key entries are skipped, so Keys can be shorter than KEYCnt; the result of
    // ParseModelKey is not checked.
    if (text.empty()) continue;
    TZmModelKey key;
    ParseModelKey(text, key);
    Keys.emplace_back(text, key);
  }
  for (int32_t i = 0; i < COMCnt; ++i) {
    std::string text = ini.ReadString(section, SafeFormat("COM%d", {i}));
    if (!text.empty()) PortNames.push_back(text);
  }
  ColorBit = ini.ReadInteger(section, "ColorBit", 1);
  ColorFormat = ini.ReadInteger(section, "ColorFormat", 7);
  FGColorIndex = ini.ReadInteger(section, "FGColorIndex", 1);
  BGColorIndex = ini.ReadInteger(section, "BGColorIndex", 0);
  WhiteIndex = ini.ReadInteger(section, "WhiteIndex", 0);
  GrayIndex = ini.ReadInteger(section, "GrayIndex", 0);
  BlackIndex = ini.ReadInteger(section, "BlackIndex", 1);
  SceneOption = ini.ReadInteger(section, "SceneOption", 0);
  // Only indexed formats have a palette: 2^24 or 2^32 entries would be read otherwise.
  if (ini.ValueExists(section, "Color00000") && ColorBit >= 1 && ColorBit <= 8) {
    // Worked: ColorBit 4 with SceneOption 1 reads 16 + 2 = 18 entries, Color00000 to Color00017.
    int32_t count = (1 << ColorBit) + (SceneOption == 1 ? 2 : 0);
    for (int32_t i = 0; i < count; ++i) {
      std::string key = SafeFormat("Color%05d", {i});
      // A gap drops the whole palette rather than keeping a partial one.
      if (!ini.ValueExists(section, key)) {
        Palette.clear();
        break;
      }
      // Only the low 24 bits of each entry are kept.
      Palette.push_back(static_cast<uint32_t>(ini.ReadInteger(section, key, 0)) & 0xFFFFFF);
    }
  }
  // The download picture needs its file and a positive screen size; a failed load leaves the image
  // cleared.
  if (FileExists(pic("_DL")) && Width() > 0 && Height() > 0) {
    TZmPanelColors colors;
    colors.ColorBit = ColorBit;
    colors.ColorFormat = ColorFormat;
    colors.SceneOption = SceneOption;
    colors.Palette = Palette;
    std::string error;
    if (!LoadBackground(DownloadPicture, pic("_DL"), colors, Width(), Height(), error)) DownloadPicture.Image.Clear();
  }
  // A screen the rest of the system cannot hold makes the model unusable.
  if (Width() < 1 || Width() > kMaxScreenSide || Height() < 1 || Height() > kMaxScreenSide) return false;
  Valid = true;
  return true;
}

// Each call builds a TZmPanelColors from the model's settings, palette included, and asks it for
// the colour.
uint16_t TZmModel::PaletteColor(uint32_t index, int32_t mode) const
{
  TZmPanelColors colors;
  colors.ColorBit = ColorBit;
  colors.ColorFormat = ColorFormat;
  colors.SceneOption = SceneOption;
  colors.Palette = Palette;
  return colors.PaletteColor(index, mode);
}

std::optional<uint32_t> TZmModel::PaletteEntry(uint32_t index, int32_t mode) const
{
  TZmPanelColors colors;
  colors.ColorBit = ColorBit;
  colors.ColorFormat = ColorFormat;
  colors.SceneOption = SceneOption;
  colors.Palette = Palette;
  return colors.PaletteEntry(index, mode);
}

const TZmModelKey* TZmModel::FindKeyByFunction(int32_t function) const
{
  // The first key in Keys order with that Function wins.
  for (const auto& k : Keys)
    if (k.second.Function == function) return &k.second;
  return nullptr;
}

const TZmModelKey* TZmModel::FindKeyByCode(int32_t code) const
{
  for (const auto& k : Keys)
    if (k.second.Code == code) return &k.second;
  return nullptr;
}

TZmModels& TZmModels::Global()
{
  // A function-local static, so the single list is created on first use.
  static TZmModels g;
  return g;
}

bool TZmModels::LoadModelFolder(const std::string& folder, const std::string& lang)
{
  // Failures of single files are ignored, and the result is always true.
  for (const std::string& path : ListFiles(folder, ".ini")) LoadModelFile(path, lang);
  return true;
}

bool TZmModels::LoadModelFile(const std::string& path, const std::string& lang)
{
  namespace fs = std::filesystem;
  TZmIniFile ini;
  if (!ini.Load(path)) return false;
  LoadModelIni(ini, fs::path(path).parent_path().string(), lang);
  return true;
}

void TZmModels::LoadModelIni(const TZmIniFile& ini, const std::string& folder, const std::string& lang)
{
  for (int n = 0; n <= 9999; ++n) {
    std::string section = ini.ReadString("Models", SafeFormat("I%04d", {n}));
    if (section.empty()) break;
    // A duplicate name keeps the model loaded first.
    if (IndexOfName(section) >= 0) continue;
    auto m = std::make_unique<TZmModel>();
    m->ReadFromIni(ini, section, lang, folder);
    List.push_back(std::move(m));
  }
}

const TZmModel* TZmModels::Find(uint32_t id) const
{
  for (const auto& m : List)
    if (m->ID == id) return m.get();
  return nullptr;
}

const TZmModel* TZmModels::FindByName(const std::string& name) const
{
  int i = IndexOfName(name);
  return i < 0 ? nullptr : List[i].get();
}

int TZmModels::IndexOfName(const std::string& name) const
{
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i]->Name == name) return static_cast<int>(i);
  return -1;
}

void TZmModels::Add(std::unique_ptr<TZmModel> model) { List.push_back(std::move(model)); }

std::vector<std::pair<std::string, const TZmModel*>> TZmModels::Names() const
{
  std::vector<std::pair<std::string, const TZmModel*>> out;
  for (const auto& m : List) out.emplace_back(m->Name, m.get());
  return out;
}

std::vector<std::string> DescriptionLines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t i = 0;
  const size_t n = text.size();
  // Any character at or below space, control characters included, counts as blank.
  auto blank = [&](size_t k) { return k < n && static_cast<unsigned char>(text[k]) <= ' '; };
  while (i < n && blank(i)) ++i;
  while (i < n) {
    std::string item;
    // Worked: a, "b""c" d gives a, b"c and d. An unclosed quote takes the rest of the text.
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
    } else {
      while (i < n && text[i] != ',' && !blank(i)) item.push_back(text[i++]);
    }
    lines.push_back(std::move(item));
    while (i < n && blank(i)) ++i;
    // A comma ends the item; the text after it, even nothing, is the next one.
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && blank(i)) ++i;
      // A trailing comma adds an empty last item, so "a," gives "a" and "". A doubled comma gives
      // an empty item between the two.
      if (i == n) lines.emplace_back();
    }
  }
  return lines;
}
