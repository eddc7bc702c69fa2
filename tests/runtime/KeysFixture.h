#pragma once
// Key scripts for the runtime tests of the panel's keys: a compact notation
// and a fixture that plays one on a compiled project.
#include <functional>
#include <sstream>
#include <string>

#include "PanelFixture.h"
#include "model/Buttons.h"
#include "model/Inputs.h"

// A compact key script: "Enter 1 2 . 3 Enter" taps each key for 100 ms,
// 200 ms apart; "Back*3500" holds a key 3.5 s; "~1000" waits a second.
// Key names are the captions of the models' keys.
inline std::string Script(const std::string& steps, uint64_t& end)
{
  std::string out;
  uint64_t t = 200;  // after the start
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    if (step[0] == '~') {
      t += std::stoull(step.substr(1));
      continue;
    }
    uint64_t hold = 100;
    if (const size_t star = step.find('*'); star != std::string::npos && star > 0) {
      hold = std::stoull(step.substr(star + 1));
      step.resize(star);
    }
    out += std::to_string(t) + ":" + step + "+ " + std::to_string(t + hold) + ":" + step + "- ";
    t += hold + 100;
  }
  end = t + 100;
  return out;
}

class Keys : public PanelFixture {
protected:
  void SetUp() override
  {
    PanelFixture::SetUp();
    model = TZmModels::Global().Find(kModel240);
  }
  // Runs the compiled project with a key script (Script's notation);
  // `before` runs once the panel has started, before the first key.
  void Play(const std::vector<uint8_t>& image, const std::string& steps, uint64_t extra = 0,
            const std::function<void()>& before = {})
  {
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    uint64_t end = 0;
    std::vector<TZmSimKeyEvent> events;
    ASSERT_TRUE(ParseKeyScript(Script(steps, end), *sim->Model, events, error)) << error;
    sim->SetKeyScript(std::move(events));
    sim->Start();
    if (before) {
      sim->Run(100);
      before();
      sim->Run(end + extra - 100);
    } else {
      sim->Run(end + extra);
    }
  }
  int32_t W(uint32_t n) { return static_cast<int16_t>(Word(rt(), n)); }
  std::string Typed() { return std::string(rt().Input.Entry.View()); }

  // A system key of `scene` bound to key number `key`.
  TZmBtnSystem* Bind(TZmScene* scene, int32_t key, uint32_t type)
  {
    auto* b = CreateComponent<TZmBtnSystem>(scene->ComponentGroupEx);
    b->KeyValue = static_cast<uint32_t>(key);
    b->Type = type;
    return b;
  }
  // A numeric entry on LW20 with two decimals and the limits 0..50.00.
  TZmEditNum* Entry(TZmScene* s, int32_t l, int32_t t)
  {
    auto* e = Add<TZmEditNum>(s, l, t, l + 60, t + 20);
    e->WriteValue->ReadValue->Expression = "LW20";
    e->WriteValue->WriteValue->Expression = "LW20";
    e->WriteValue->MinValue->Expression = "0";
    e->WriteValue->MaxValue->Expression = "5000";
    e->DisplayNumInf->IntWidth = 3;
    e->DisplayNumInf->FloatWidth = 2;
    SetText(e->MultiTexts, "");
    return e;
  }

  const TZmModel* model = nullptr;
};

