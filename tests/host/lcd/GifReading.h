#pragma once

// Reads back the GIFs the screen recorder writes, with giflib, and plays them: every frame
// drawn over the ones before it, as a viewer shows them.
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace r50::test {

struct GifFrame {
  int delay = 0;                     // hundredths of a second
  std::vector<std::uint32_t> image;  // the whole screen after this frame, 0xFFRRGGBB
};

struct PlayedGif {
  bool ok = false;
  std::string problem;
  int width = 0, height = 0;
  bool loops = false;  // carries the looping application block
  std::vector<GifFrame> frames;

  int totalDelay() const {
    int total = 0;
    for (const GifFrame& frame : frames) total += frame.delay;
    return total;
  }
};

inline PlayedGif playGif(const std::string& path) {
  PlayedGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    out.problem = "cannot open: " + std::string(GifErrorString(error));
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.problem = "cannot read: " + std::string(GifErrorString(gif->Error));
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        out.loops = true;
      }
    }
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) {
      out.problem = "frame " + std::to_string(i) + " has no delay";
      DGifCloseFile(gif, &error);
      return out;
    }
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType& c = map->Colors[image.RasterBits[y * d.Width + x]];
        screen[(d.Top + y) * out.width + d.Left + x] =
            0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    out.frames.push_back({control.DelayTime, screen});
  }
  // The looping block is read as the first frame's leading extension or on its own.
  for (int e = 0; e < gif->ExtensionBlockCount; ++e) {
    const ExtensionBlock& block = gif->ExtensionBlocks[e];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11) out.loops = true;
  }
  DGifCloseFile(gif, &error);
  out.ok = true;
  return out;
}

}  // namespace r50::test
