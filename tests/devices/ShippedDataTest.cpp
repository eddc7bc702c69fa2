// Lint of the protocol files we ship.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/FrameBuilders.h"
#include "devices/Protocols.h"

namespace {

// Walks a check program the way the panel's communication engine does;
// false when a word or its operands do not decode.
bool CheckProgramDecodes(const TZmDataArray& a, std::string& why)
{
  // Each word's top byte decides how many operand words follow, and the walk skips them. The loop
  // stops once i reaches or passes the end.
  size_t i = 0, n = a.Count();
  while (i < n) {
    uint32_t w = a.Element(i++);
    uint32_t top = w >> 24;
    if (top == 0xFE || top == 0xFB || top == 0xFA || top == 0xFD) {
      uint32_t bytes = w & 0xFFFFFF;
      // With bytes = 5 this skips 1 + (5 + 3) / 4 = 3 words: the position, then two words holding
      // the five bytes.
      i += 1 + (bytes + 3) / 4;  // position, then the bytes padded to words
    } else if (top == 0xFC) {
      i += 2;
    } else if (w >> 8 == 0xF10000) {
      uint32_t kind = w & 0xFF;
      if (kind < 1 || kind > 9) {
        why = "unknown checksum kind";
        return false;
      }
      i += 2;
    } else if (w == 0xF3000000 || w == 0xF3000001) {
      // the Modbus reply shape, binary or hex characters: no operands
    } else if (top != 0x20 && top != 0x21 && top != 0x41 && top != 0x42) {
      // Only top bytes 0x20, 0x21, 0x41 and 0x42 pass without operands; any other word lands here.
      why = "unknown check word";
      return false;
    }
  }
  // i passes n when the last word's operands reach beyond the array.
  if (i != n) why = "operands run past the end";
  return i == n;
}

}  // namespace

TEST(ShippedProtocols, EveryFileDecodes)
{
  TZmControllerDB& db = TZmControllerDB::Global();
  db.ClearAll();
  // Loads every shipped protocol file from the source tree with language 1033.
  ASSERT_TRUE(db.LoadProtocolFolder(KESTRAVA_SOURCE_DIR "/data/protocol", "1033"));
  // gtest evaluates the streamed message only on failure, so Warnings[0] is read only when a
  // warning exists.
  EXPECT_TRUE(db.Warnings.empty()) << db.Warnings[0].File << " " << db.Warnings[0].Key << " " << db.Warnings[0].Text;
  // Every family with frame builders has a protocol a port can choose.
  for (int64_t uid : {1060208397ll, 1109330756ll, 1095576151ll, -1802544905ll, 1549670432ll, 1299925350ll, 1107794329ll,
                      -2144545500ll, -746424602ll, 400014861ll, -623554634ll, 1134093025ll, -1425300559ll, 649066712ll,
                      -1020238619ll, 1618513948ll, -1087441211ll, 1766187480ll, -416042279ll, 1189246966ll, 1088095053ll})
    EXPECT_TRUE(db.FindProtocol(static_cast<uint32_t>(uid))) << uid;

  // Each protocol must run on a serial port and carry a five-word format array whose first word
  // has 0xF800 in its top half. Each also needs frame builders and controllers, unless it is UID
  // 1095576151.
  for (size_t i = 0; i < db.ProtocolCount(); ++i) {
    TZmProtocol* p = db.Protocol(i);
    SCOPED_TRACE(p->Name);
    EXPECT_TRUE(p->RunsOnSerialPort());
    EXPECT_TRUE(p->UID == 1095576151u || HasFrameBuilders(p->UID));  // the panel link answers, it polls nothing
    EXPECT_FALSE(p->ControllerRefs.empty() && p->UID != 1095576151u);
    ASSERT_EQ(p->FormatArray.Count(), 5u);
    uint32_t framing = p->FormatArray.Element(0);
    EXPECT_EQ(framing >> 16, 0xF800u);
    if ((framing & 0xFF) == 1) {
      EXPECT_NE(p->FormatArray.Element(2) >> 24, 0u);  // a start character
    }
    std::string why;
    EXPECT_TRUE(CheckProgramDecodes(p->CheckArray, why)) << why;
    // The default station must sit within the protocol's own station range.
    EXPECT_LE(p->MinStationNum, p->Station);
    EXPECT_LE(p->Station, p->MaxStationNum);
    for (TZmController* c : p->ControllerRefs) {
      for (TZmRegRule* r : c->RegRules.Items) {
        SCOPED_TRACE(r->Format);
        ASSERT_FALSE(r->Format.empty());
        EXPECT_FALSE(r->Prefix.empty() || (r->Prefix[0] >= '0' && r->Prefix[0] <= '9'));  // a digit reads as a station
        // Every 97th step from Min to Max is printed and matched back, and the match must recover
        // the same value. n is 64-bit, so stepping past a Max near the int32 limit cannot wrap.
        for (int64_t n = r->Min; n <= r->Max; n += r->Step * 97) {
          std::string text = r->FormatNumber(static_cast<int32_t>(n));
          int32_t count = 1;
          ASSERT_TRUE(r->Match(text, 0, count, kindAll)) << text;
          EXPECT_EQ(r->Value, n) << text;
        }
      }
    }
  }
  // Both protocols must point at one controller object, which has six register rules.
  TZmController* modbus = db.FindProtocol(1060208397)->ControllerRefs.at(0);
  EXPECT_EQ(modbus, db.FindProtocol(1109330756)->ControllerRefs.at(0));
  EXPECT_EQ(modbus->RegRules.Count(), 6u);
  for (uint32_t special : {uint32_t(-1828861255), uint32_t(-821410964), uint32_t(-408378398)}) EXPECT_NE(modbus->UID, special);
  db.ClearAll();
}

#include <set>

#include "devices/Model.h"

TEST(ShippedModels, EveryModelIsCompleteAndConsistent)
{
  TZmModels models;
  // Models load from the build tree's data/model folder, and at least three must be present.
  ASSERT_TRUE(models.LoadModelFolder(KESTRAVA_BUILD_DIR "/data/model", "1033"));
  ASSERT_GE(models.Count(), 3u);
  for (size_t i = 0; i < models.Count(); ++i) {
    const TZmModel& m = *models.Item(i);
    SCOPED_TRACE(m.Name);
    EXPECT_TRUE(m.Valid);
    // 1-bit page layout packs eight rows per byte, row layout eight columns.
    if (m.ColorFormat == 7) {
      EXPECT_EQ(m.Height() % 8, 0);
    }
    if (m.ColorFormat == 8) {
      EXPECT_EQ(m.Width() % 8, 0);
    }
    EXPECT_EQ(m.REGCnt, 256);
    EXPECT_EQ(m.COMCnt, 2);
    EXPECT_GT(m.ROMSize, 0);
    EXPECT_LE(m.ROMSize, 16384);
    ASSERT_EQ(m.Keys.size(), 16u);
    std::set<int32_t> codes;
    // Key k must carry code k, and the set makes sure the 16 codes are distinct.
    for (size_t k = 0; k < m.Keys.size(); ++k) {
      const TZmModelKey& key = m.Keys[k].second;
      EXPECT_EQ(key.Code, static_cast<int32_t>(k));  // the position is the key-mask bit
      codes.insert(key.Code);
      TZmRectValue r = key.Rect();
      EXPECT_GE(r.Left, 0);
      EXPECT_GE(r.Top, 0);
      EXPECT_LE(r.Right * 2, m.Edit.Width);  // locations count half-size picture pixels
      EXPECT_LE(r.Bottom * 2, m.Edit.Height);
    }
    EXPECT_EQ(codes.size(), 16u);
    EXPECT_TRUE(m.FindKeyByFunction(1280));
    EXPECT_TRUE(m.FindKeyByFunction(1536));
    EXPECT_LE(m.EditRect.Right * 2, m.Edit.Width);
    EXPECT_LE(m.EditRect.Bottom * 2, m.Edit.Height);
    EXPECT_EQ(m.Panel.Width, 64);
    EXPECT_EQ(m.Panel.Height, 64);
    // Power holds four frames and Link two, each frame twice its rectangle's width because
    // rectangles count half-size pixels.
    EXPECT_EQ(m.Power.Width, 4 * 2 * (m.PowerRect.Right - m.PowerRect.Left));  // four frames side by side
    EXPECT_EQ(m.Link.Width, 2 * 2 * (m.LinkRect.Right - m.LinkRect.Left));
    // Converted to the panel's 1-bit layout: a byte per column of eight rows, or packed rows.
    size_t bytes = m.ColorFormat == 7 ? static_cast<size_t>(m.Width()) * ((m.Height() + 7) / 8)
                                      : (static_cast<size_t>(m.Width()) * m.Height() + 7) / 8;
    // Under format 7 each column of eight rows is one byte; otherwise rows are packed eight pixels
    // per byte. A 128 x 64 picture needs 128 * 8 = 1024 bytes either way.
    EXPECT_EQ(m.DownloadPicture.Size(), bytes);
    auto b = m.DownloadPicture.Bytes();
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](uint8_t v) { return v != 0; }));  // the frame and the text
    TZmPictureData dl;
    std::string error;
    // The model's _DL.PNG must match its size and use only the first two palette colours.
    ASSERT_TRUE(LoadPngFile(KESTRAVA_BUILD_DIR "/data/model/" + m.Name + "_DL.PNG", dl, error)) << error;
    ASSERT_EQ(dl.Width, m.Width());
    ASSERT_EQ(dl.Height, m.Height());
    ASSERT_GE(m.Palette.size(), 2u);
    for (uint32_t px : dl.Pixels) {
      // Red and blue swap to match the palette's byte order: 0xFF112233 gives 0x332211.
      uint32_t rgb = ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);  // 0xAARRGGBB -> red low
      ASSERT_TRUE(rgb == m.Palette[0] || rgb == m.Palette[1]) << std::hex << px;
    }
  }
}

#include "base/Language.h"
#include "base/Texts.h"

TEST(ShippedLanguage, InternalControllerRules)
{
  TZmControllerDB& db = TZmControllerDB::Global();
  db.ClearAll();
  {
    TZmLanguageResources language(KESTRAVA_SOURCE_DIR "/data");
    // English is selected and its text lookup installed before the internal controller is built.
    ASSERT_EQ(language.SelectLanguage(TZmLanguageResources::kEnglish), 0);
    language.InstallTextLookup();
    TZmController* c = db.BuildInternalController();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->UID, kDefaultInternalControllerUID);
    ASSERT_EQ(c->RegRules.Count(), 2u);
    for (TZmRegRule* r : c->RegRules.Items) {
      ASSERT_FALSE(r->Format.empty()) << r->Description;
      // Every value from Min to Max must round-trip through FormatNumber and Match.
      for (int32_t n = r->Min; n <= r->Max; ++n) {
        int32_t count = 1;
        ASSERT_TRUE(r->Match(r->FormatNumber(n), 0, count, kindAll));
        EXPECT_EQ(r->Value, n);
      }
    }
    EXPECT_EQ(c->RegRules.Item(0)->Max, 255);
    EXPECT_EQ(c->RegRules.Item(1)->Kind, kindDWord);
  }
  SetTextLookup(nullptr);
  db.ClearAll();
}
