/*
 * Declares the scene's drawing primitives, each a TZmGraphic that shares the Pen and Brush
 * pointers and the style and colour handling of the base. Each subclass gives a distinct class
 * type code from 0 to 8, an image index and a text ID, and the shapes that can be filled choose
 * between two of each with Filled(). TZmArc keeps a start and end angle that TZmPie and TZmChord
 * inherit. TZmPolyline keeps its own point streams beside an OrgRect and a private Refit step.
 */
#pragma once
// Shapes: the static drawing primitives of a scene. They have no record of
// their own; the compiler paints them into the scene's background.
#include <cstdint>

#include "model/Component.h"

class TZmPen;
class TZmBrush;

// No subclass overrides WriteROM, so every shape declared here writes nothing through a record of
// its own.
class TZmGraphic : public TZmComponent {
public:
  const char* ClassName() const override { return "TZmGraphic"; }
  void Initialize() override;
  void Serialize(TZmSerialization& s) override;
  void WriteROM(TZmCompiler&) override {}
  void ChangeColorFormat(int32_t from, int32_t to) override;
  ~TZmGraphic() override;
  // Picks the icon and type text of the fillable shapes: a filled TZmRect reports image 13 and
  // text 7405, an unfilled one 12 and 7003.
  bool Filled() const;

  // Both start null, so nothing may dereference them before they are set.
  TZmPen* Pen = nullptr;
  TZmBrush* Brush = nullptr;

protected:
  // Pen and brush into the context; identity colours with a collector.
  void SelectStyles(TZmDC& dc, TZmComponentRefs* collector, bool registerIt);
};

class TZmPoint : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmPoint"; }
  uint32_t ClassTypeCode() const override { return 0; }
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  // Only point, line and arc override the handles; the other shapes keep the base component's
  // handles and handle moves.
  int32_t GetHandles(TZmHandlePoint points[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t margin) override;
  void MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy) override;
  int32_t GetImageIndex() override { return 6; }
  int32_t GetTypeTextID() override { return 7000; }
};

class TZmLine : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmLine"; }
  uint32_t ClassTypeCode() const override { return 1; }
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetHandles(TZmHandlePoint points[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t margin) override;
  void MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy) override;
  int32_t GetImageIndex() override { return 7; }
  int32_t GetTypeTextID() override { return 7001; }
  // Start and end points as drawn.
  void Ends(TZmHandlePoint& start, TZmHandlePoint& end) const;
};

class TZmEllipse : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmEllipse"; }
  uint32_t ClassTypeCode() const override { return 2; }
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override;
  int32_t GetTypeTextID() override;
  // True only when SpanOf gives exactly the same value across and down the rectangle; with no
  // tolerance, a one-unit difference makes it an ellipse.
  bool IsCircle() const { return SpanOf(Rect.Left, Rect.Right) == SpanOf(Rect.Top, Rect.Bottom); }
};

class TZmRect : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmRect"; }
  uint32_t ClassTypeCode() const override { return 3; }
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override { return Filled() ? 13 : 12; }
  int32_t GetTypeTextID() override { return Filled() ? 7405 : 7003; }
};

class TZmRoundRect : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmRoundRect"; }
  uint32_t ClassTypeCode() const override { return 4; }
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override { return Filled() ? 15 : 14; }
  int32_t GetTypeTextID() override { return Filled() ? 7406 : 7004; }
};

class TZmArc : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmArc"; }
  uint32_t ClassTypeCode() const override { return 5; }
  void Construct() override;
  void Serialize(TZmSerialization& s) override;
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetHandles(TZmHandlePoint points[kMaxHandles], uint16_t kinds[kMaxHandles], int32_t margin) override;
  void MoveHandle(TZmDC* dc, int32_t handle, int32_t dx, int32_t dy) override;
  int32_t GetImageIndex() override { return 16; }
  int32_t GetTypeTextID() override { return 7005; }
  TZmHandlePoint AnglePoint(uint32_t angle) const;

  uint32_t StartAngle = 0;
  uint32_t EndAngle = 0;
};

// Pie and chord inherit the angles, handles, serialization and AnglePoint of TZmArc, and change
// only the painting, type code, icon and text.
class TZmPie : public TZmArc {
public:
  const char* ClassName() const override { return "TZmPie"; }
  uint32_t ClassTypeCode() const override { return 6; }
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override { return Filled() ? 18 : 17; }
  int32_t GetTypeTextID() override { return Filled() ? 7407 : 7006; }
};

class TZmChord : public TZmArc {
public:
  const char* ClassName() const override { return "TZmChord"; }
  uint32_t ClassTypeCode() const override { return 7; }
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override { return Filled() ? 20 : 19; }
  int32_t GetTypeTextID() override { return Filled() ? 7408 : 7007; }
};

class TZmPolyline : public TZmGraphic {
public:
  const char* ClassName() const override { return "TZmPolyline"; }
  uint32_t ClassTypeCode() const override { return 8; }
  void Serialize(TZmSerialization& s) override;
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void Paint(TZmDC& dc, TZmComponentRefs* collector, int32_t mode, bool registerIt) override;
  int32_t GetImageIndex() override { return Filled() ? 22 : 21; }
  int32_t GetTypeTextID() override { return Filled() ? 7409 : 7008; }
  void SetPoints(const std::vector<TZmDCPoint>& points);
  // Both return vectors by value, so changing what they return leaves the shape unchanged;
  // SetPoints is the way to change the points.
  std::vector<TZmDCPoint> SourcePoints() const;
  std::vector<TZmDCPoint> DrawnPoints() const;

  TZmRectValue OrgRect;
  TZmStream Points;
  TZmStream DrawPoints;

private:
  void Refit();
};
