// Painting a scene to PNG, as the editor shows it.
#include <filesystem>
#include <memory>

#include "base/FrameBuffer.h"
#include "cli/Commands.h"
#include "devices/Model.h"
#include "graphics/Bitmap.h"
#include "graphics/DC.h"
#include "graphics/SurfacePng.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

// Paints into a context of the model's screen size, cleared to the model's background palette
// colour for the scene's option. It then draws either the editor's view of the scene or the
// compiled 1-bit background, and both paths end in a PNG.
static bool RenderOne(TZmHMI& root, TZmScene* scene, const std::string& out, bool background, std::string& error)
{
  const TZmModel* model = root.Model();
  TZmDC dc(model->Width(), model->Height());
  TZmComponent::PrepareContext(dc, model);
  uint16_t back = model->PaletteColor(static_cast<uint32_t>(model->BGColorIndex), scene->Option);
  dc.Clear(back);
  if (!background) {
    scene->PaintScene(dc, nullptr, 0, true);
    return SaveSurfacePng(dc, out, error);
  }
  // What the panel receives: the compiler's 1-bit background, shown in the
  // panel's two colours.
  scene->RenderBackground();
  std::span<const uint8_t> bits = scene->Background->Bytes();
  if (bits.empty()) {
    error = "the panel model's colour format has no 1-bit background";
    return false;
  }
  // Set bits are drawn in palette entry 1, and clear bits keep the background colour from the
  // clear above.
  uint16_t ink = model->PaletteColor(1, scene->Option);
  int32_t w = dc.Width(), h = dc.Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      size_t byte, bit;
      if (model->ColorFormat == 7) {  // a byte per column of eight rows
        // Each band of eight rows is w bytes long. In a 100-pixel-wide screen, pixel (5, 10) reads
        // byte 1*100+5 = 105, bit 2.
        byte = static_cast<size_t>(y / 8) * w + x;
        bit = y % 8;
      } else {  // rows of whole bytes, least significant bit first
        // Each row takes FrameBufferStride(w, 1, 8) bytes. Pixel (10, 3) reads byte 3*stride+1,
        // bit 2.
        byte = static_cast<size_t>(y) * static_cast<size_t>(FrameBufferStride(w, 1, 8)) + static_cast<size_t>(x / 8);
        bit = x % 8;
      }
      // Bytes past the buffer's end count as clear, so a short buffer leaves those pixels in the
      // background colour.
      if (byte < bits.size() && (bits[byte] >> bit) & 1) dc.SetPixel(x, y, ink);
    }
  return SaveSurfacePng(dc, out, error);
}

// The project must load, and its model ID must resolve to an installed model, because RenderOne
// uses Model() without checking it.
static bool LoadForRender(TZmHMI& root, const std::string& path, std::string& error)
{
  if (!LoadProject(root, path, error)) return false;
  if (!root.Model()) {
    error = "the project's panel model (ID " + std::to_string(root.ModelID) + ") is not installed";
    return false;
  }
  return true;
}

bool RenderScene(const std::string& path, int32_t sceneId, const std::string& out, bool background, std::string& error)
{
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  if (!LoadForRender(*root, path, error)) return false;
  TZmScene* scene = root->SceneGroups->FindScene(sceneId);
  if (!scene) {
    error = "the project has no screen " + std::to_string(sceneId);
    return false;
  }
  return RenderOne(*root, scene, out, background, error);
}

bool RenderAllScenes(const std::string& path, const std::string& folder, bool background, std::ostream& report,
                     std::string& error)
{
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  if (!LoadForRender(*root, path, error)) return false;
  try {
    // create_directories throws on failure, and the exception is turned into the folder name plus
    // the system's message. An existing folder is not an error.
    std::filesystem::create_directories(folder);
  } catch (const std::filesystem::filesystem_error& e) {
    error = folder + ": " + e.code().message();
    return false;
  }
  // Every scene of every group is written, each file named by its scene ID. The first failure
  // stops the loop, and files already written stay in place.
  for (TZmSceneGroup* g : root->SceneGroups->Groups)
    for (TZmScene* s : g->Scenes) {
      std::string file = folder + "/screen-" + std::to_string(s->ID) + ".png";
      if (!RenderOne(*root, s, file, background, error)) return false;
      report << "Wrote " << file << " (" << s->GetDisplayName() << ")\n";
    }
  return true;
}
