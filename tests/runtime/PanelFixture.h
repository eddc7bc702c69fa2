#pragma once
// What the runtime tests share: small projects built in code for the
// shipped panel models, compiled by our own compiler, and run on the
// simulator's host. The compiler stays available so that a test can ask
// for the register reference of an address.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Crc16.h"
#include "base/Language.h"
#include "base/Stream.h"
#include "compiler/Compiler.h"
#include "compiler/RegCollect.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Bevel.h"
#include "graphics/Text.h"
#include "image/Messages.h"
#include "model/Component.h"
#include "model/Control.h"
#include "model/DataRoot.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/Startup.h"
#include "runtime/Runtime.h"
#include "sim/Simulator.h"

inline constexpr uint32_t kModel192 = 1001;  // 192 x 64, page layout
inline constexpr uint32_t kModel240 = 1002;  // 240 x 128, row layout

// The shipped models and protocols, loaded once for every runtime test.
inline void LoadShippedData()
{
  static const bool loaded = [] {
    const TZmStart& start = ProgramStart();
    LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
    return true;
  }();
  (void)loaded;
}

// Recomputes the header checksum and the image checksum after a test has
// damaged fields they cover, so that only the intended check fails.
inline void Reseal(std::vector<uint8_t>& image)
{
  uint16_t h = Crc16(std::span(image.data(), 254));
  image[254] = static_cast<uint8_t>(h);
  image[255] = static_cast<uint8_t>(h >> 8);
  const size_t n = image.size() - 2;
  uint16_t c = Crc16(std::span(image.data(), n));
  image[n] = static_cast<uint8_t>(c);
  image[n + 1] = static_cast<uint8_t>(c >> 8);
}

class PanelFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    LoadShippedData();
    NewProject(kModel240);
  }

  void NewProject(uint32_t modelId)
  {
    root.reset(NewObject<TZmHMI>());
    ASSERT_TRUE(NewFromModel(*root, TZmModels::Global().Find(modelId)));
    group = root->SceneGroups->Groups.front();
  }
  TZmScene* AddScene(int32_t id)
  {
    TZmScene* s = TZmScene::Create(group);
    s->ID = id;
    return s;
  }
  template <typename T>
  T* Add(TZmScene* scene, int32_t l, int32_t t, int32_t r, int32_t b)
  {
    T* o = CreateComponent<T>(scene->ComponentGroup);
    o->Rect = {l, t, r, b};
    return o;
  }
  // A frame without bevel, so that the object's rectangle is its client area.
  static void NoBevel(TZmControl* c) { c->Bevel->ID = 0x10000; }
  static void SetText(TZmMultiTexts* texts, const std::string& text, uint32_t align = 4)
  {
    texts->First()->SetText(text);
    texts->First()->Color = 1;
    texts->First()->Align = align;
  }

  // Compiles the project; a test fails on compile errors.
  std::vector<uint8_t> Compile()
  {
    CompileProject(*root, compiler);
    int32_t errors, warnings, notes;
    compiler.Messages->Count(errors, warnings, notes);
    for (const TZmMessage& m : compiler.Messages->List)
      if (m.Kind == TZmMessage::ObjectError || m.Kind == 0) ADD_FAILURE() << m.Text;
    EXPECT_EQ(errors, 0);
    return compiler.Output().Buffer();
  }
  uint32_t Reference(const std::string& address, int32_t dataType = 4)
  {
    uint32_t ref = 0;
    EXPECT_TRUE(compiler.RegisterReference(address, dataType, 1, ref)) << address;
    return ref;
  }
  // Loads the image into a fresh simulator and starts the panel.
  void Run(const std::vector<uint8_t>& image, uint64_t ms = 20)
  {
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    sim->Start();
    sim->Run(ms);
  }
  void CompileAndRun(uint64_t ms = 20) { Run(Compile(), ms); }
  RtRuntime& rt() { return sim->Runtime; }
  // Runs until the next repaint has been drawn.
  void Repaint()
  {
    rt().Status |= rtRepaint;
    PaintTick(rt());
  }
  // The frame buffer's pixels as rows of '#' and '.', for readable failures.
  std::vector<std::string> Art(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    std::vector<std::string> rows;
    for (int32_t y = y1; y <= y2; ++y) {
      std::string row;
      for (int32_t x = x1; x <= x2; ++x) row.push_back(GetPixel(rt(), x, y) ? '#' : '.');
      rows.push_back(row);
    }
    return rows;
  }
  // The console's lines read back from the frame buffer, cell by cell
  // against the built-in font; trailing blanks dropped.
  std::vector<std::string> ScreenText()
  {
    std::vector<std::string> lines;
    const RtDisplay& d = rt().Display;
    auto font = BuiltinFont();
    for (int32_t l = 0; l < d.Lines; ++l) {
      std::string line;
      for (int32_t c = 0; c < d.Columns; ++c) {
        char found = '?';
        for (int32_t code = 32; code < 128 && found == '?'; ++code) {
          bool same = true;
          for (int32_t i = 0; i < 5 && same; ++i)
            for (int32_t j = 0; j < 8 && same; ++j)
              same = GetPixel(rt(), 6 * c + i, 8 * l + j) == (((font[5 * (code - 32) + i] >> j) & 1) != 0);
          if (same) found = static_cast<char>(code);
        }
        line.push_back(found);
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  int32_t SetPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += GetPixel(rt(), x, y);
    return n;
  }

  std::unique_ptr<TZmHMI> root;
  TZmSceneGroup* group = nullptr;
  TZmCompileDriver compiler;
  std::unique_ptr<TZmSimulator> sim;
};
