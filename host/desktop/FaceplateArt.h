#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "host/desktop/KeyButtonTable.h"

namespace r50::desktop {

// The faceplate's pictures at one scale: the faceplate without its keys, each key's released and
// pressed image (opaque, the size of its button), and the window's shape. They come from the
// built-in vector artwork, drawn crisp at the scale, or from a user's skin picture, enlarged
// pixel for pixel.
class FaceplateArt {
 public:
  static constexpr int kMaxScale = 4;

  // The built-in artwork from the program's resources.
  static std::optional<FaceplateArt> fromArtwork(int scale, QString* error);
  // A faceplate picture of 630 x 478 pixels whose background is the key colour 0xFF00FF. The
  // keys are the picture's own: released as drawn, pressed darkened and sunk by a pixel. The
  // path is the file system's own bytes, used as given whatever their encoding. A picture that
  // is not a regular file, or that is background all over, is refused.
  static std::optional<FaceplateArt> fromSkin(const std::string& path, int scale, QString* error);

  int scale() const { return scale_; }
  // ARGB32 premultiplied; transparent outside the shape.
  const QImage& faceplate() const { return faceplate_; }
  const QImage& button(int index, bool pressed) const { return buttons_[index][pressed ? 1 : 0]; }
  // The window's visible area, in window pixels.
  const QRegion& shape() const { return shape_; }

 private:
  FaceplateArt() = default;
  // Fills shape_ from faceplate_ and takes each released image from the faceplate where a key
  // has none of its own.
  void finish();

  int scale_ = 1;
  QImage faceplate_;
  std::array<std::array<QImage, 2>, kKeyButtonCount> buttons_;
  QRegion shape_;
};

}  // namespace r50::desktop
