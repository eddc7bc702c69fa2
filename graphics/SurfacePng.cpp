/*
 * Turns a drawing surface into a PNG file. SaveSurfacePng passes the surface's RGB565 pixels to
 * EncodeRGB565Png, which widens them to 8-bit RGB triples and hands those to EncodeRGBPng. That
 * function calls libpng's simplified writer twice: once to learn the size, once to fill a buffer
 * of that size. Each step clears its output first and returns false on a bad size or an encoder
 * failure.
 */
#include "graphics/SurfacePng.h"

#include <png.h>

#include "base/File.h"
#include "graphics/DC.h"

bool EncodeRGBPng(std::span<const uint8_t> rgb, int32_t width, int32_t height, std::vector<uint8_t>& png)
{
  png.clear();
  // The product is taken in 64 bits so that large sizes cannot wrap; bytes beyond width * height *
  // 3 are ignored.
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 > rgb.size())
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the needed size; row stride 0 means rows packed at
  // width * 3 bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0)
    return false;
  png.resize(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    png.clear();
    return false;
  }
  // The second call sets size to the bytes actually written, which can be fewer than the first
  // estimate.
  png.resize(size);
  return true;
}

bool EncodeRGB565Png(std::span<const uint16_t> pixels, int32_t width, int32_t height, std::vector<uint8_t>& png)
{
  png.clear();
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > pixels.size())
    return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t v = pixels[i];
    const uint32_t r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
    // Replication maps full scale to 255 and 0 to 0: r5 = 31 gives 248 | 7 = 255, and r5 = 16
    // gives 128 | 4 = 132.
    rgb[3 * i] = static_cast<uint8_t>(r5 << 3 | r5 >> 2);
    rgb[3 * i + 1] = static_cast<uint8_t>(g6 << 2 | g6 >> 4);
    rgb[3 * i + 2] = static_cast<uint8_t>(b5 << 3 | b5 >> 2);
  }
  return EncodeRGBPng(rgb, width, height, png);
}

bool SaveSurfacePng(const TZmDC& dc, const std::string& path, std::string& error)
{
  std::vector<uint8_t> png;
  if (!EncodeRGB565Png(dc.Pixels(), dc.Width(), dc.Height(), png)) {
    error = "cannot encode the surface as PNG";
    return false;
  }
  return WriteFileAtomic(path, png, error);
}
