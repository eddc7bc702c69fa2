/*
 * Maps model object class names to page class names, and page class names to factories that make
 * the pages. A host looks up an object's class in BottomPageTable or ClientPageTable with
 * PageClassFor, then hands the resulting page class to CreatePage. Both tables and the factory
 * list are function-local statics, built on the first call and returned by reference for the rest
 * of the run. Both lookups match names exactly and case-sensitively, and the first matching entry
 * wins. A page class name reaches a page only if the same spelling appears in PageFactories.
 */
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
#include "app/pages/FramePoint.h"
#include "app/pages/FrameLine.h"
#include "app/pages/FrameRectangle.h"
#include "app/pages/FrameLabel.h"
#include "app/pages/FrameScale.h"
#include "app/pages/FrameTable.h"
#include "app/pages/FramePicture.h"
#include "app/pages/FrameLamp.h"
#include "app/pages/FrameNum.h"
#include "app/pages/FrameText.h"
#include "app/pages/FrameBar.h"
#include "app/pages/FrameMutilStatus.h"
#include "app/pages/FrameEditNum.h"
#include "app/pages/FrameButton.h"
#include "app/pages/FrameSetButton.h"
#include "app/pages/FramePageButton.h"
#include "app/pages/FramePwdPageButton.h"
#include "app/pages/FrameFunButton.h"
#include "app/pages/FrameKeyButton.h"
#include "app/pages/FrameStatusSetButton.h"
#include "app/pages/FrameSystemButton.h"
#include "app/sim/FrameDownloadHMI.h"
#include "app/sim/FrameSimulation.h"

// Rows for the bottom host. Seven shape classes (ellipse, rect, round rect, arc, pie, chord and
// polyline) share TFrameRectangle, so one page class serves all of them. An object class that is
// not listed gets no page.
const std::vector<TZmPageRow>& BottomPageTable()
{
  // A function-local static is initialised once, on the first call, and shared by every later
  // call. Its strings are literals, so the row pointers stay valid for the whole run.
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

// The client table has one row: a scene group shows TFrameSceneList here, while the bottom table
// gives it TFrameSceneGroup. The page for an object class therefore depends on which table is
// asked.
const std::vector<TZmPageRow>& ClientPageTable()
{
  static const std::vector<TZmPageRow> rows = {{"TZmSceneGroup", "TFrameSceneList"}};
  return rows;
}

QString PageClassFor(const std::vector<TZmPageRow>& table, const char* objectClass)
{
  // strcmp needs a non-null string, so a null class name returns the empty result at once.
  if (!objectClass) return {};
  // Linear search with exact C-string comparison: "TZmRect" yields "TFrameRectangle", while
  // "TZmrect" or a subclass name yields nothing.
  for (const TZmPageRow& row : table)
    if (std::strcmp(row.ObjectClass, objectClass) == 0) return QLatin1String(row.PageClass);
  // An empty string means no page; callers can test isEmpty() before calling CreatePage.
  return {};
}

// Pairs each page class name with a maker. Each lambda upcasts its page to TFrameBase*, so every
// lambda fits the one TZmPageFactory signature.
const std::vector<std::pair<QString, TZmPageFactory>>& PageFactories()
{
  // The names here must match the PageClass strings in the tables character for character, or
  // CreatePage will not find them.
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
      // The pages of screen objects.
      {QStringLiteral("TFramePoint"), [] { return static_cast<TFrameBase*>(new TFramePoint()); }},
      {QStringLiteral("TFrameLine"), [] { return static_cast<TFrameBase*>(new TFrameLine()); }},
      {QStringLiteral("TFrameRectangle"), [] { return static_cast<TFrameBase*>(new TFrameRectangle()); }},
      {QStringLiteral("TFrameLabel"), [] { return static_cast<TFrameBase*>(new TFrameLabel()); }},
      {QStringLiteral("TFrameScale"), [] { return static_cast<TFrameBase*>(new TFrameScale()); }},
      {QStringLiteral("TFrameTable"), [] { return static_cast<TFrameBase*>(new TFrameTable()); }},
      {QStringLiteral("TFramePicture"), [] { return static_cast<TFrameBase*>(new TFramePicture()); }},
      {QStringLiteral("TFrameLamp"), [] { return static_cast<TFrameBase*>(new TFrameLamp()); }},
      {QStringLiteral("TFrameNum"), [] { return static_cast<TFrameBase*>(new TFrameNum()); }},
      {QStringLiteral("TFrameText"), [] { return static_cast<TFrameBase*>(new TFrameText()); }},
      {QStringLiteral("TFrameBar"), [] { return static_cast<TFrameBase*>(new TFrameBar()); }},
      {QStringLiteral("TFrameMutilStatus"), [] { return static_cast<TFrameBase*>(new TFrameMutilStatus()); }},
      {QStringLiteral("TFrameEditNum"), [] { return static_cast<TFrameBase*>(new TFrameEditNum()); }},
      {QStringLiteral("TFrameButton"), [] { return static_cast<TFrameBase*>(new TFrameButton()); }},
      {QStringLiteral("TFrameSetButton"), [] { return static_cast<TFrameBase*>(new TFrameSetButton()); }},
      {QStringLiteral("TFramePageButton"), [] { return static_cast<TFrameBase*>(new TFramePageButton()); }},
      {QStringLiteral("TFramePwdPageButton"), [] { return static_cast<TFrameBase*>(new TFramePwdPageButton()); }},
      {QStringLiteral("TFrameFunButton"), [] { return static_cast<TFrameBase*>(new TFrameFunButton()); }},
      {QStringLiteral("TFrameKeyButton"), [] { return static_cast<TFrameBase*>(new TFrameKeyButton()); }},
      {QStringLiteral("TFrameStatusSetButton"), [] { return static_cast<TFrameBase*>(new TFrameStatusSetButton()); }},
      {QStringLiteral("TFrameSystemButton"), [] { return static_cast<TFrameBase*>(new TFrameSystemButton()); }},
      {QStringLiteral("TFrameCompiler"), [] { return static_cast<TFrameBase*>(new TFrameCompiler()); }},
      {QStringLiteral("TFrameSimulation"), [] { return static_cast<TFrameBase*>(new TFrameSimulation()); }},
      {QStringLiteral("TFrameDownloadHMI"), [] { return static_cast<TFrameBase*>(new TFrameDownloadHMI()); }},
  };
  return list;
}

// Linear search by name. Each call runs the maker, so it returns a newly allocated page, created
// with no parent, and keeps no pointer to it.
TFrameBase* CreatePage(const QString& pageClass)
{
  for (const auto& [name, make] : PageFactories())
    if (name == pageClass) return make();
  // An unknown or empty name gives nullptr and allocates nothing.
  return nullptr;
}
