#pragma once
// Pictures of the scene editor's view and arrange commands, drawn in code.
#include <QIcon>

enum class TZmViewImage {
  ZoomIn,
  ZoomOut,
  Zoom100,
  ZoomFit,
  Grid,
  SnapObjects,
  AlignLeft,
  AlignCenter,
  AlignRight,
  AlignTop,
  AlignMiddle,
  AlignBottom,
  DistributeH,
  DistributeV,
  SameWidth,
  SameHeight,
  SameSize,
};

QIcon ViewImage(TZmViewImage image);
