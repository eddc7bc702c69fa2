/*
 * Holds the project root TZmHMI, which owns the devices, scene groups, configuration, alarms and
 * information. It serializes these parts and compiles them into a panel image made of a patched
 * header, four sections, linked registers, resources and two CRCs. When a scene is renumbered or
 * deleted, notices sent before the change update the stored scene IDs that point at it. Loading
 * checks the magic, reads a file-information record, inflates a zlib body up to a size limit and
 * reads the root from it. Any failure clears the whole project. Saving writes the same layout.
 */
#include "model/Project.h"

#include <zlib.h>

#include <cstring>

#include "base/Crc16.h"
#include "base/File.h"
#include "base/Format.h"
#include "base/FrameBuffer.h"
#include "base/Texts.h"
#include "image/Context.h"
#include "devices/Devices.h"
#include "devices/Model.h"
#include "model/Alarms.h"
#include "model/Component.h"
#include "model/Scenes.h"

void TZmConfiguration::Initialize()
{
  ScreenBright = 100;
  ScreenContrast = 50;
  BackLightTime = 180;
  Sdecimal = 46;
  SaveScreenBright = SaveScreenID = SoundOption = ModbusSlaveID = 0;
}

void TZmConfiguration::Serialize(TZmSerialization& s)
{
  s.SerializeUInt16("ScreenBright", ScreenBright);
  s.SerializeUInt16("ScreenContrast", ScreenContrast);
  s.SerializeUInt16("BackLightTime", BackLightTime);
  s.SerializeUInt16("Sdecimal", Sdecimal);
  s.SerializeUInt16("SaveScreenBright", SaveScreenBright);
  s.SerializeUInt16("SaveScreenID", SaveScreenID);
  s.SerializeUInt16("SoundOption", SoundOption);
  s.SerializeUInt16("ModbusSlaveID", ModbusSlaveID);
}

void TZmConfiguration::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  // The record is a zero word, then the eight values in Serialize order, then 16 zero bytes, which
  // makes 36 bytes in all.
  out.WriteU32(0);
  for (uint16_t v : {ScreenBright, ScreenContrast, BackLightTime, Sdecimal, SaveScreenBright, SaveScreenID, SoundOption,
                     ModbusSlaveID})
    out.WriteU16(v);
  out.WriteZeros(16);
}

uint16_t TZmConfiguration::DecimalFromText(const std::string& text)
{
  // A single character with a code from 32 to 127 is stored as that code. Empty, longer or other
  // text gives 46, the same default that Initialize sets.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32 && static_cast<unsigned char>(text[0]) <= 127)
    return static_cast<uint8_t>(text[0]);
  return 46;
}

void TZmHMI::Initialize()
{
  Devices = NewObject<TZmDevices>();
  Devices->Owner = this;
  SceneGroups = NewObject<TZmSceneGroups>();
  SceneGroups->Owner = this;
  Configuration = NewObject<TZmConfiguration>();
  Configuration->Owner = this;
  Alarms = NewObject<TZmAlarms>();
  Alarms->Owner = this;
  Information = NewObject<TZmInformation>();
  Information->Owner = this;
  ModelKnown = 0;
  ModelID = 0;
  Title.clear();
  Description.clear();
}

TZmHMI::~TZmHMI()
{
  delete Devices;
  delete SceneGroups;
  delete Configuration;
  delete Alarms;
  delete Information;
}

// Returns null when ModelID is not in the global model list.
const TZmModel* TZmHMI::Model() const { return TZmModels::Global().Find(ModelID); }

std::string TZmHMI::GetDisplayName()
{
  const TZmModel* m = Model();
  if (!m) return Title;
  // With an unknown model the title alone is shown, with an empty title the model name alone, and
  // otherwise "Name : Title".
  return Title.empty() ? m->Name : m->Name + " : " + Title;
}

void TZmHMI::Serialize(TZmSerialization& s)
{
  s.SerializeString("Title", Title);
  s.SerializeString("Description", Description);
  s.SerializeObject("Devices", Devices);
  s.SerializeObject("SceneGroups", SceneGroups);
  s.SerializeObject("Configuration", Configuration);
  s.SerializeObject("Alarms", Alarms);
  s.SerializeUInt32("ModelID", ModelID);
  // ModelKnown is not stored in the file; it is worked out after reading from whether ModelID is
  // found.
  if (s.Reading()) ModelKnown = Model() ? 1 : 0;
}

void TZmHMI::WriteROM(TZmCompiler& compiler)
{
  const TZmModel* m = Model();
  // If the model is unknown, nothing is written.
  if (!m) return;
  TZmStream& out = compiler.Output();
  // ColorBit is set on the compiler before any section is written.
  compiler.ColorBit = m->ColorBit;
  size_t h = out.Size();
  out.WriteZeros(kImageHeaderSize);
  out.PatchU32(h + 32, ModelID);
  out.PatchU32(h + 40, static_cast<uint32_t>(m->Width()));
  out.PatchU32(h + 44, static_cast<uint32_t>(m->Height()));
  out.PatchU32(h + 48, static_cast<uint32_t>(m->ColorBit));
  out.PatchU32(h + 52, static_cast<uint32_t>(m->ColorFormat));
  out.PatchU32(h + 60, static_cast<uint32_t>(FrameBufferBytes(m->Width(), m->Height(), m->ColorBit, m->ColorFormat)));
  // The first 32 bytes are noise the panel ignores; the checksums cover them.
  uint32_t x = compiler.RandomSeed ? compiler.RandomSeed : 1;
  for (size_t i = 0; i < 32; ++i) {
    x = x * 1103515245u + 12345u;
    out.Buffer()[h + i] = static_cast<uint8_t>(x >> 16);
  }
  out.SeekEnd();
  TZmPersistentROM* sections[4] = {Devices, SceneGroups, Configuration, Alarms};
  uint32_t offsets[4];
  // The sections are written in a fixed order, and each start offset is recorded for the header at
  // +84 to +96.
  for (int i = 0; i < 4; ++i) {
    offsets[i] = compiler.Offset();
    sections[i]->WriteROM(compiler);
    out.SeekEnd();
  }
  int32_t total = compiler.LinkRegisters(2 * m->REGCnt);
  compiler.RegisterTotal = total;
  compiler.Resources.WriteAll(compiler);
  // The +2 counts the two image-CRC bytes that are appended at the end.
  out.PatchU32(h + 56, static_cast<uint32_t>(out.Size() + 2));
  out.PatchU32(h + 80, static_cast<uint32_t>(total));
  for (int i = 0; i < 4; ++i) out.PatchU32(h + 84 + 4 * i, offsets[i]);
  // The header CRC is taken only after every header field has been patched. It covers 254 bytes
  // and is stored low byte first in the last two bytes.
  uint16_t headerCrc = Crc16(std::span(out.Data() + h, 254));
  out.Buffer()[h + 254] = static_cast<uint8_t>(headerCrc);
  out.Buffer()[h + 255] = static_cast<uint8_t>(headerCrc >> 8);
  // The image CRC is computed after the header CRC, so it covers the header CRC too.
  uint16_t imageCrc = Crc16(out.Bytes());
  out.SeekEnd();
  out.WriteU8(static_cast<uint8_t>(imageCrc));
  out.WriteU8(static_cast<uint8_t>(imageCrc >> 8));
}

void TZmHMI::NotifyChange(TZmPersistent* object, int32_t value, uint32_t kind)
{
  auto* scene = dynamic_cast<TZmScene*>(object);
  // A reference to the scene's current ID follows the notice.
  auto follow = [&](auto& ref) {
    // References change only when the object is a scene with a positive ID, and only references
    // equal to that ID. A delete notice sets them to 0, and a renumber notice sets them to the new
    // ID.
    if (!scene || scene->ID <= 0 || static_cast<int64_t>(ref) != scene->ID) return;
    if (IsDeleteNotice(kind)) ref = 0;
    else if (kind == kNoticeSceneRenumbered) ref = static_cast<std::remove_reference_t<decltype(ref)>>(value);
  };
  for (TZmSceneGroup* g : SceneGroups->Groups)
    for (TZmScene* s : g->Scenes) {
      // The jump IDs of all other scenes follow the notice, and every scene also receives the
      // notice itself.
      if (s != scene) follow(s->JumpSceneID);
      s->NotifyChange(object, value, kind);
    }
  for (TZmAlarm* a : Alarms->Alarms) follow(a->ScreenID);
  follow(Configuration->SaveScreenID);
}

bool RenumberScene(TZmHMI& root, TZmScene* scene, int32_t newId)
{
  // IDs run from 1 to 255. Keeping the same ID succeeds without a notice, and an ID already in use
  // fails.
  if (!scene || newId < 1 || newId > 255) return false;
  if (newId == scene->ID) return true;
  if (root.SceneGroups->FindScene(newId)) return false;
  // The notice goes out before the ID changes, because follow compares references with the scene's
  // old ID.
  root.NotifyChange(scene, newId, kNoticeSceneRenumbered);
  scene->ID = newId;
  return true;
}

void DeleteScene(TZmHMI& root, TZmScene* scene)
{
  if (!scene) return;
  // The notice goes out while the scene still exists, because follow reads its ID.
  root.NotifyChange(scene, 0, kNoticeDeleted);
  delete scene;
}

void DeleteSceneGroup(TZmHMI& root, TZmSceneGroup* group)
{
  if (!group) return;
  // Each scene in the group is announced as deleted before the group is deleted.
  for (TZmScene* s : std::vector<TZmScene*>(group->Scenes)) root.NotifyChange(s, 0, kNoticeDeleted);
  delete group;
}

void ClearProject(TZmHMI& root)
{
  root.Devices->Clear();
  root.SceneGroups->Clear();
  root.SceneGroups->Direction = 0;
  root.SceneGroups->StartupScreen = 0;
  root.Alarms->Clear();
  // Alarms are emptied and then reinitialized, and the configuration goes back to its defaults.
  root.Alarms->Initialize();
  root.Configuration->Initialize();
  root.ModelKnown = 0;
  root.ModelID = 0;
  root.Title.clear();
  root.Description.clear();
}

bool NewFromModel(TZmHMI& root, const TZmModel* model)
{
  // A null model returns false and leaves the project untouched.
  if (!model) return false;
  ClearProject(root);
  root.Devices->CreatePorts(*model);
  TZmSceneGroup* g = TZmSceneGroup::Create(root.SceneGroups);
  g->Name = GetText(220);
  root.ModelKnown = 1;
  root.ModelID = model->ID;
  return true;
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> data)
{
  // The buffer is sized by compressBound and then trimmed to the real length. A zlib failure
  // returns an empty vector.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

namespace {

// Language texts of loading.
enum : int {
  kBadMagicText = 9820,
  kTruncatedText = 9821,
  kDamagedText = 9822,       // the compressed data is damaged, with zlib's reason
  kTooLargeText = 9823,
  kNoRootText = 9824,
  kOtherRootText = 9825,     // with the class found
  kNoMemoryText = 9826,
  kUnreadableText = 9827,    // with the reason
  kAfterStreamText = 9828,   // with the count of bytes
  kDamagedPlainText = 9834,  // the compressed data is damaged, no reason given
};

}  // namespace

bool Inflate(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>& out, std::string& error,
             size_t* consumed)
{
  out.clear();
  if (consumed) *consumed = 0;
  // Inflation runs in 64 KiB chunks. Output that would pass the limit fails as too large, and out
  // is cleared on every failure.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = MessageText(kDamagedPlainText);
    return false;
  }
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  uint8_t chunk[64 * 1024];
  int rc;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    // Any other zlib code, including Z_BUF_ERROR, ends the loop and is classified below.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t got = sizeof chunk - z.avail_out;
    if (out.size() + got > limit) {
      rc = Z_MEM_ERROR;
      error = MessageText(kTooLargeText);
      break;
    }
    out.insert(out.end(), chunk, chunk + got);
    // With no input left and no output produced, the stream cannot go on, so the input is reported
    // as truncated instead of looping.
    if (rc == Z_OK && got == 0 && z.avail_in == 0) {
      rc = Z_BUF_ERROR;  // input ended before the stream did
      break;
    }
  } while (rc != Z_STREAM_END);
  // A too-large error set inside the loop is kept. Otherwise a buffer error or exhausted input
  // means truncated, and anything else means damaged, with zlib's message when it gives one.
  if (rc != Z_STREAM_END && error.empty()) {
    if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0)) error = MessageText(kTruncatedText);
    else error = z.msg ? SafeFormat(MessageText(kDamagedText), {std::string(z.msg)}) : MessageText(kDamagedPlainText);
  }
  // The consumed count is set even on failure, and tells the caller how far the stream reached.
  if (consumed) *consumed = data.size() - z.avail_in;
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  return true;
}


static bool ReadProjectBytes(TZmHMI& root, std::span<const uint8_t> bytes, std::string& error)
{
  // The first 4 bytes must equal kProjectMagic.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kProjectMagic, 4) != 0) {
    error = MessageText(kBadMagicText);
    return false;
  }
  try {
    // Errors name offsets in the file for the file-information record and
    // in the inflated body for the project's records.
    TZmStream file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    file.Origin = 0;
    // The file-information record starts after the magic. The compressed body starts wherever that
    // record ended.
    file.Seek(4);
    TZmFileInf info;
    SerializeObjectTo(&info, TZmSerialization::Read, file);
    std::vector<uint8_t> body;
    size_t used = 0;
    std::span<const uint8_t> compressed = bytes.subspan(file.Position());
    if (!Inflate(compressed, kMaxProjectBody, body, error, &used)) return false;
    // Bytes left after the end of the stream give a warning, not an error.
    if (used < compressed.size())
      AddLoadWarning(SafeFormat(MessageText(kAfterStreamText), {int64_t(compressed.size() - used)}));
    TZmStream records(std::move(body));
    records.Origin = 0;
    // The root class name is read ahead of time and compared without regard to case. A body
    // shorter than 4 bytes gives the no-root message.
    std::string rootClass = records.Remaining() >= 4 ? ReadText(records) : std::string();
    if (!EqualsNoCase(rootClass, root.ClassName())) {
      error = rootClass.empty() ? MessageText(kNoRootText) : SafeFormat(MessageText(kOtherRootText), {ShownName(rootClass)});
      return false;
    }
    // After the look-ahead the stream is rewound, because the root is read from the start of the
    // body.
    records.Seek(0);
    SerializeObjectTo(&root, TZmSerialization::Read, records);
  } catch (const EZmStreamError& e) {
    error = e.what();
    return false;
  } catch (const std::bad_alloc&) {
    error = MessageText(kNoMemoryText);
    return false;
  } catch (const std::exception& e) {
    error = SafeFormat(MessageText(kUnreadableText), {std::string(e.what())});
    return false;
  }
  return true;
}

bool LoadProjectFromBytes(TZmHMI& root, std::span<const uint8_t> bytes, std::string& error,
                          std::vector<std::string>* warnings)
{
  // The error string is cleared first. The warnings in collected are moved out whether or not
  // reading succeeded.
  error.clear();
  TZmLoadWarnings collected;
  bool ok = ReadProjectBytes(root, bytes, error);
  if (warnings) *warnings = std::move(collected.List);
  if (ok) return true;
  // Nothing half-read may look like a loaded project.
  ClearProject(root);
  return false;
}

bool LoadProject(TZmHMI& root, const std::string& path, std::string& error, std::vector<std::string>* warnings)
{
  std::vector<uint8_t> bytes;
  // A file that cannot be read also clears the project. Its error is kept as ReadWholeFile set it.
  if (!ReadWholeFile(path, bytes, error)) {
    ClearProject(root);
    return false;
  }
  if (!LoadProjectFromBytes(root, bytes, error, warnings)) {
    // Errors about the file's contents are prefixed with the path, for example "dir/a: " followed
    // by the message.
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<uint8_t> SaveProjectToBytes(TZmHMI& root)
{
  TZmStream record;
  SerializeObjectTo(&root, TZmSerialization::Write, record);
  TZmStream file;
  file.Write(kProjectMagic, 4);
  TZmFileInf info;
  SerializeObjectTo(&info, TZmSerialization::Write, file);
  // The layout matches what ReadProjectBytes expects: magic, file-information record, then the
  // deflated root record.
  file.Write(Deflate(record.Bytes()));
  return std::move(file.Buffer());
}

std::string WithProjectExtension(const std::string& path)
{
  size_t slash = path.find_last_of('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // Only '/' separates directories. If there is no dot in the final name, or the only dot is its
  // first character as in "dir/.cfg", the extension is appended. Otherwise the last extension is
  // replaced, so "x.txt" becomes "x" plus the extension.
  if (dot == std::string::npos || dot < nameStart || dot == nameStart) return path + kProjectExtension;
  return path.substr(0, dot) + kProjectExtension;
}

bool SaveProject(TZmHMI& root, const std::string& path, std::string& error, std::string* savedPath)
{
  std::string target = WithProjectExtension(path);
  // savedPath is set before writing, so the caller learns the target even when the write fails.
  if (savedPath) *savedPath = target;
  std::vector<uint8_t> bytes = SaveProjectToBytes(root);
  return WriteFileAtomic(target, bytes, error);
}
