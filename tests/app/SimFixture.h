#pragma once
// The demo window with the simulation page at hand: F9 with the panel's
// time in the test's hands.
#include <QApplication>

#include "PagesFixture.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FrameSimulation.h"
#include "compiler/CompilerMan.h"

class SimPages : public Pages {
protected:
  TZmCompilerMan& Man() { return *W->CompilerMan; }
  TFrameSimulation* SimPage() { return dynamic_cast<TFrameSimulation*>(W->Page("TFrameSimulation")); }
  TFormHMI* Simulate()
  {
    SimPage()->RunTimers = false;
    EXPECT_TRUE(W->Simulate());
    QApplication::processEvents();
    return SimPage()->FormHMI;
  }
};
