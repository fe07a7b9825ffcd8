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

// The faceplate under a button with the button's image drawn over it, clipped to the button.
QImage buttonImage(QSvgRenderer& svg, const QImage& faceplate, const KeyButton& button,
                   const char* element, int scale) {
  const QRect target = toQRect(button.bounds.scaled(scale));
  QImage image = faceplate.copy(target);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  painter.translate(-button.bounds.x, -button.bounds.y);
  painter.setClipRect(QRectF(button.bounds.x, button.bounds.y, button.bounds.width,
                             button.bounds.height));
  renderElement(svg, painter, QString::fromLatin1(element));
  return image;
}

}  // namespace

std::optional<FaceplateArt> FaceplateArt::fromArtwork(int scale, QString* error) {
  QSvgRenderer svg(QStringLiteral(":/faceplate/faceplate.svg"));
  if (!svg.isValid() || !svg.elementExists(QStringLiteral("faceplate"))) {
    if (error) *error = QStringLiteral("the faceplate artwork is missing from the program");
    return std::nullopt;
  }
  FaceplateArt art;
  art.scale_ = scale;
  art.faceplate_ = blank(kFaceplateWidth * scale, kFaceplateHeight * scale);
  {
    QPainter painter(&art.faceplate_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    renderElement(svg, painter, QStringLiteral("faceplate"));
  }
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const KeyButton& button = keyButtons()[i];
    art.buttons_[i][0] = buttonImage(svg, art.faceplate_, button, button.releasedImage, scale);
    art.buttons_[i][1] = buttonImage(svg, art.faceplate_, button, button.pressedImage, scale);
  }
  art.finish();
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
    const QRect target = toQRect(keyButtons()[i].bounds.scaled(scale));
    QImage released = art.faceplate_.copy(target);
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
  art.finish();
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

void FaceplateArt::finish() {
  const QImage pixels = faceplate_.convertToFormat(QImage::Format_ARGB32);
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
