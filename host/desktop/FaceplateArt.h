#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "host/desktop/KeyButtonTable.h"

namespace r50::desktop {

// The faceplate's pictures at one scale: the faceplate without its keys, each key's released and
// pressed image (opaque, the size of its button), and the window's shape. They come from the
// built-in vector artwork, drawn crisp at the scale times the screen's pixel ratio, or from a
// user's skin picture, enlarged pixel for pixel at the scale. The images carry their pixel
// ratio: an image of pixel ratio 2 has twice the pixels across of the window area it covers.
class FaceplateArt {
 public:
  static constexpr int kMaxScale = 4;

  // The built-in artwork from the program's resources, drawn with `pixelRatio` image pixels per
  // window pixel (the screen's device pixel ratio), so that a high-density screen shows it
  // without enlarging it.
  static std::optional<FaceplateArt> fromArtwork(int scale, qreal pixelRatio, QString* error);
  // A faceplate picture of 630 x 478 pixels whose background is the key colour 0xFF00FF. The
  // keys are the picture's own: released as drawn, pressed darkened and sunk by a pixel. The
  // path is the file system's own bytes, used as given whatever their encoding. A picture that
  // is not a regular file, or that is background all over, is refused. Its images have pixel
  // ratio 1: a high-density screen enlarges them.
  static std::optional<FaceplateArt> fromSkin(const std::string& path, int scale, QString* error);

  int scale() const { return scale_; }
  // Image pixels per window pixel.
  qreal pixelRatio() const { return pixelRatio_; }
  // The window's size: the faceplate at the scale, in window pixels.
  QSize size() const { return QSize(kFaceplateWidth * scale_, kFaceplateHeight * scale_); }
  // The pixels of the images that show a faceplate rectangle (scale 1): where a button's image
  // comes from in the faceplate image. Its edges are rounded, so that rectangles side by side
  // stay side by side at a ratio that is not whole.
  QRect imagePixels(const Rect& faceplateRect) const;
  // ARGB32 premultiplied; transparent outside the shape.
  const QImage& faceplate() const { return faceplate_; }
  const QImage& button(int index, bool pressed) const { return buttons_[index][pressed ? 1 : 0]; }
  // The window's visible area, in window pixels.
  const QRegion& shape() const { return shape_; }

 private:
  FaceplateArt() = default;
  // Fills shape_ from a picture of the faceplate in window pixels.
  void makeShape(const QImage& picture);

  int scale_ = 1;
  qreal pixelRatio_ = 1;
  QImage faceplate_;
  std::array<std::array<QImage, 2>, kKeyButtonCount> buttons_;
  QRegion shape_;
};

}  // namespace r50::desktop
