#include "host/desktop/FaceplateArt.h"

#include "host/PrintableText.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/desktop/ShapeRegion.h"

namespace r50::desktop {

namespace {

QRect toQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

QImage blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Draws one element of the artwork where the document places it, at the painter's scale.
void renderElement(QSvgRenderer& svg, QPainter& painter, const QString& id) {
  svg.render(&painter, id, svg.boundsOnElement(id));
}

// The faceplate element drawn with `factor` image pixels per faceplate pixel into an image of
// `size` pixels.
QImage renderFaceplate(QSvgRenderer& svg, QSize size, qreal factor) {
  QImage image = blank(size.width(), size.height());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(factor, factor);
  renderElement(svg, painter, QStringLiteral("faceplate"));
  return image;
}

// The faceplate's `pixels` with the button's image drawn over them, clipped to the button;
// `factor` image pixels per faceplate pixel.
QImage buttonImage(QSvgRenderer& svg, const QImage& faceplate, const KeyButton& button,
                   const char* element, qreal factor, const QRect& pixels) {
  QImage image = faceplate.copy(pixels);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(-pixels.topLeft());
  painter.scale(factor, factor);
  painter.setClipRect(QRectF(button.bounds.x, button.bounds.y, button.bounds.width,
                             button.bounds.height));
  renderElement(svg, painter, QString::fromLatin1(element));
  return image;
}

}  // namespace

QRect FaceplateArt::imagePixels(const Rect& faceplateRect) const {
  const qreal factor = scale_ * pixelRatio_;
  const int left = qRound(faceplateRect.x * factor);
  const int top = qRound(faceplateRect.y * factor);
  return QRect(left, top, qRound(faceplateRect.right() * factor) - left,
               qRound(faceplateRect.bottom() * factor) - top);
}

std::optional<FaceplateArt> FaceplateArt::fromArtwork(int scale, qreal pixelRatio, QString* error) {
  QSvgRenderer svg(QStringLiteral(":/faceplate/faceplate.svg"));
  if (!svg.isValid() || !svg.elementExists(QStringLiteral("faceplate"))) {
    if (error) *error = QStringLiteral("the faceplate artwork is missing from the program");
    return std::nullopt;
  }
  FaceplateArt art;
  art.scale_ = scale;
  art.pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1;
  const qreal factor = scale * art.pixelRatio_;
  art.faceplate_ = renderFaceplate(
      svg, art.imagePixels({0, 0, kFaceplateWidth, kFaceplateHeight}).size(), factor);
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const KeyButton& button = keyButtons()[i];
    const QRect pixels = art.imagePixels(button.bounds);
    for (int pressed : {0, 1}) {
      art.buttons_[i][pressed] =
          buttonImage(svg, art.faceplate_, button,
                      pressed ? button.pressedImage : button.releasedImage, factor, pixels);
      // Set only now: a painter on an image with a pixel ratio would scale by it again.
      art.buttons_[i][pressed].setDevicePixelRatio(art.pixelRatio_);
    }
  }
  // The shape is in window pixels whatever the ratio: taken from the faceplate drawn at the
  // scale alone, so that its anti-aliased edge falls as it does at ratio 1.
  art.makeShape(art.pixelRatio_ == 1 ? art.faceplate_ : renderFaceplate(svg, art.size(), scale));
  art.faceplate_.setDevicePixelRatio(art.pixelRatio_);
  return art;
}

std::optional<FaceplateArt> FaceplateArt::fromSkin(const std::string& path, int scale, QString* error) {
  // The name as the messages show it: control characters and bytes that are not text escaped.
  const QString shown = QString::fromStdString(host::printableText(path));
  auto refuse = [&](const QString& reason) {
    if (error) *error = QStringLiteral("cannot read the skin '%1': %2").arg(shown, reason);
    return std::nullopt;
  };
  // Opened by its own bytes, which a file name need not hold as text, and without waiting, so
  // that a pipe in place of the picture is refused rather than waited on.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return refuse(QString::fromLocal8Bit(std::strerror(errno)));
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return refuse(file.errorString());
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    return refuse(QStringLiteral("it is not a regular file"));
  }
  QImageReader reader(&file);
  QImage picture = reader.read();
  if (picture.isNull()) return refuse(reader.errorString());
  if (picture.width() != kFaceplateWidth || picture.height() != kFaceplateHeight) {
    if (error) {
      *error = QStringLiteral("the skin '%1' is %2 x %3 pixels; a faceplate picture is %4 x %5")
                   .arg(shown)
                   .arg(picture.width())
                   .arg(picture.height())
                   .arg(kFaceplateWidth)
                   .arg(kFaceplateHeight);
    }
    return std::nullopt;
  }
  // The key colour becomes transparent, so that only the faceplate is ever painted.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (ShapeRegion::isBackground(row[x])) row[x] = 0;
    }
  }
  FaceplateArt art;
  art.scale_ = scale;
  art.faceplate_ = picture.scaled(picture.width() * scale, picture.height() * scale,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < kKeyButtonCount; ++i) {
    QImage released = art.faceplate_.copy(art.imagePixels(keyButtons()[i].bounds));
    QImage pressed = released;
    if (i != kProductButton) {
      // Sunk by one faceplate pixel and darkened, so a press shows on any picture.
      pressed.fill(QColor(8, 8, 8));
      QPainter painter(&pressed);
      painter.drawImage(0, scale, released);
      painter.fillRect(pressed.rect(), QColor(0, 0, 0, 90));
    }
    art.buttons_[i] = {released, pressed};
  }
  art.makeShape(art.faceplate_);
  // With no faceplate pixel the window would have no visible area at all.
  if (art.shape_.isEmpty()) {
    if (error) {
      *error = QStringLiteral("the skin '%1' has no faceplate: all of it is the background colour "
                              "0xFF00FF or transparent")
                   .arg(shown);
    }
    return std::nullopt;
  }
  return art;
}

void FaceplateArt::makeShape(const QImage& picture) {
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
  // Pixels at least half covered belong to the window; the rest of the anti-aliased edge is
  // outside.
  QImage solid = pixels;
  for (int y = 0; y < solid.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(solid.scanLine(y));
    for (int x = 0; x < solid.width(); ++x) {
      if (qAlpha(row[x]) < 128) row[x] = 0;
    }
  }
  const std::vector<Rect> rects = ShapeRegion::opaqueRuns(
      reinterpret_cast<const std::uint32_t*>(solid.constBits()), solid.width(), solid.height(),
      static_cast<int>(solid.bytesPerLine() / 4));
  std::vector<QRect> qrects;
  qrects.reserve(rects.size());
  for (const Rect& r : rects) qrects.push_back(toQRect(r));
  shape_ = QRegion();
  shape_.setRects(qrects.data(), static_cast<int>(qrects.size()));
}

}  // namespace r50::desktop
