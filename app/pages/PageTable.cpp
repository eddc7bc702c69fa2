#include "app/pages/PageTable.h"

#include <cstring>

#include "app/pages/FrameAlarm.h"
#include "app/pages/FrameAlarms.h"
#include "app/pages/FrameCompiler.h"
#include "app/pages/FrameConfiguration.h"
#include "app/pages/FrameDevice.h"
#include "app/pages/FrameHMI.h"
#include "app/pages/FrameScene.h"
#include "app/pages/FrameSceneGroup.h"
#include "app/pages/FrameSceneList.h"
#include "app/pages/FrameStation.h"
#include "app/sim/FrameDownloadHMI.h"
#include "app/sim/FrameSimulation.h"

const std::vector<TZmPageRow>& BottomPageTable()
{
  static const std::vector<TZmPageRow> rows = {
      {"TZmHMI", "TFrameHMI"},
      {"TZmDevice", "TFrameDevice"},
      {"TZmSceneGroup", "TFrameSceneGroup"},
      {"TZmAlarms", "TFrameAlarms"},
      {"TZmAlarm", "TFrameAlarm"},
      {"TZmConfiguration", "TFrameConfiguration"},
      {"TZmStation", "TFrameStation"},
      {"TZmScene", "TFrameScene"},
      {"TZmPoint", "TFramePoint"},
      {"TZmLine", "TFrameLine"},
      {"TZmEllipse", "TFrameRectangle"},
      {"TZmRect", "TFrameRectangle"},
      {"TZmRoundRect", "TFrameRectangle"},
      {"TZmArc", "TFrameRectangle"},
      {"TZmPie", "TFrameRectangle"},
      {"TZmChord", "TFrameRectangle"},
      {"TZmPolyline", "TFrameRectangle"},
      {"TZmLabel", "TFrameLabel"},
      {"TZmScale", "TFrameScale"},
      {"TZmTable", "TFrameTable"},
      {"TZmPicture", "TFramePicture"},
      {"TZmButton", "TFrameButton"},
      {"TZmButtonSetValue", "TFrameSetButton"},
      {"TZmButtonPage", "TFramePageButton"},
      {"TZmButtonFun", "TFrameFunButton"},
      {"TZmButtonKey", "TFrameKeyButton"},
      {"TZmBtnStatusSet", "TFrameStatusSetButton"},
      {"TZmBtnSystem", "TFrameSystemButton"},
      {"TZmButtonPwdPage", "TFramePwdPageButton"},
      {"TZmLamp", "TFrameLamp"},
      {"TZmNum", "TFrameNum"},
      {"TZmText", "TFrameText"},
      {"TZmBar", "TFrameBar"},
      {"TZmMutilStatus", "TFrameMutilStatus"},
      {"TZmEditNum", "TFrameEditNum"},
      {"TZmCompilerMan", "TFrameCompiler"},
      {"TZmHMISimulation", "TFrameSimulation"},
      {"TZmDownloadHMI", "TFrameDownloadHMI"},
  };
  return rows;
}

const std::vector<TZmPageRow>& ClientPageTable()
{
  static const std::vector<TZmPageRow> rows = {{"TZmSceneGroup", "TFrameSceneList"}};
  return rows;
}

QString PageClassFor(const std::vector<TZmPageRow>& table, const char* objectClass)
{
  if (!objectClass) return {};
  for (const TZmPageRow& row : table)
    if (std::strcmp(row.ObjectClass, objectClass) == 0) return QLatin1String(row.PageClass);
  return {};
}

const std::vector<std::pair<QString, TZmPageFactory>>& PageFactories()
{
  static const std::vector<std::pair<QString, TZmPageFactory>> list = {
      {QStringLiteral("TFrameHMI"), [] { return static_cast<TFrameBase*>(new TFrameHMI()); }},
      {QStringLiteral("TFrameConfiguration"), [] { return static_cast<TFrameBase*>(new TFrameConfiguration()); }},
      {QStringLiteral("TFrameAlarms"), [] { return static_cast<TFrameBase*>(new TFrameAlarms()); }},
      {QStringLiteral("TFrameAlarm"), [] { return static_cast<TFrameBase*>(new TFrameAlarm()); }},
      {QStringLiteral("TFrameScene"), [] { return static_cast<TFrameBase*>(new TFrameScene()); }},
      {QStringLiteral("TFrameSceneGroup"), [] { return static_cast<TFrameBase*>(new TFrameSceneGroup()); }},
      {QStringLiteral("TFrameSceneList"), [] { return static_cast<TFrameBase*>(new TFrameSceneList()); }},
      {QStringLiteral("TFrameDevice"), [] { return static_cast<TFrameBase*>(new TFrameDevice()); }},
      {QStringLiteral("TFrameStation"), [] { return static_cast<TFrameBase*>(new TFrameStation()); }},
      {QStringLiteral("TFrameCompiler"), [] { return static_cast<TFrameBase*>(new TFrameCompiler()); }},
      {QStringLiteral("TFrameSimulation"), [] { return static_cast<TFrameBase*>(new TFrameSimulation()); }},
      {QStringLiteral("TFrameDownloadHMI"), [] { return static_cast<TFrameBase*>(new TFrameDownloadHMI()); }},
  };
  return list;
}

TFrameBase* CreatePage(const QString& pageClass)
{
  for (const auto& [name, make] : PageFactories())
    if (name == pageClass) return make();
  return nullptr;
}
