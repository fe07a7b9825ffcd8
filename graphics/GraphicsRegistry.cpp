/*
 * Carries out the registry's Surface, stored-image, colour and light operations, most of them
 * under lock_. A Surface is charged to budget_ and may borrow the shared screen buffer or the
 * LCD's own pixel area instead of owning memory. Stored images live in 100 ImageGroups: storeImage
 * keeps a slot's ColourId bytes as its source and renders them through the current palette and
 * pixelMap_, and renders them again when the palette is switched or the user palette rewritten,
 * while storeByteImage keeps only pixels. After each store, shareIdentical points slots with equal
 * pixels at one PixelMap. Colours go from ColourId to ColourIndex through the palette, then to a
 * pixel value through pixelMap_.
 */
#include "graphics/GraphicsRegistry.h"

#include <algorithm>
#include <cstring>

#include "foundation/Checksums.h"
#include "platform/LcdPanel.h"
#include "kernel/Kernel.h"

namespace r50 {

namespace {
// Only the low 16 bits of the byte sum are kept; shareIdentical uses the checksum as a quick
// filter before the full pixel comparison, so unequal images may share a value.
std::uint16_t checksumOf(const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint16_t>(byteSum(bytes, static_cast<std::int32_t>(count)));
}
}  // namespace

// The screen buffer of kScreenBytes (320 * 320 / 2 = 51200 bytes) is made once here; if that fails
// it stays null and screen Surfaces fall back to their own memory.
GraphicsRegistry::GraphicsRegistry(platform::LcdPanel* lcd)
    : lcd_(lcd), palettes_(builtInPalettes()), pixelMap_(initialPixelMapTable()) {
  screenBuffer_ = SharedArray<std::uint8_t>::make(kScreenBytes);
}

// A function-local static, so the registry is built on the first call and C++ constructs it once
// even with concurrent callers; it passes no LCD, so lcd() defers to the kernel.
GraphicsRegistry& graphicsRegistry() {
  static GraphicsRegistry registry;
  return registry;
}

// Looked up on every call rather than cached, so a kernel that appears after the registry is built
// is still used; null means presenting and light changes reach no panel.
platform::LcdPanel* GraphicsRegistry::lcd() {
  if (lcd_ != nullptr) return lcd_;
  return Kernel::exists() ? Kernel::instance().lcd() : nullptr;
}

// ---- Surfaces ----

std::uint32_t GraphicsRegistry::createSurface(int width, int height, bool hasMask, int kind,
                                              SurfaceHandle& out) {
  // Cleared first so that every failure return leaves `out` empty.
  out.reset();
  // Sizes must fit int16 because surfaceSize reports them as int16; the check needs no shared
  // state, so it runs before the lock.
  if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) return GraphicsBadSlot;
  Mutex::Guard guard(lock_);
  // frameBytes is the pixel plane alone and only decides whether a borrowed buffer is large
  // enough; `bytes`, which may include the mask, is what the budget is charged.
  const std::size_t frameBytes = static_cast<std::size_t>(PixelMap::bytesPerRowFor(width)) *
                                 static_cast<std::size_t>(height);
  // Where the pixels live: the shared screen buffer, the LCD's own pixel area, or own memory.
  std::uint8_t* borrowed = nullptr;
  bool holdsScreen = false;
  std::uint32_t bytes = PixelMap::memoryBytesFor(width, height, hasMask);
  // takeScreen is tested last so the screen is claimed only when the other conditions hold. A
  // screen request that fails any of them, including takeScreen refusing, falls through to own
  // memory, and a held screen is charged kScreenBytes whatever the Surface's size.
  if (kind == SurfaceScreen && frameBytes <= kScreenBytes && !screenBuffer_.isNull() &&
      budget_.takeScreen()) {
    borrowed = screenBuffer_.data();
    holdsScreen = true;
    bytes = kScreenBytes;
  } else if (kind == SurfaceLcdPixels && frameBytes <= platform::LcdPanel::kFrameBytes &&
             lcd() != nullptr) {
    borrowed = lcd()->pixelBuffer();
    // Pixels in the LCD's own area cost nothing against the budget.
    bytes = 0;
  }
  // A refused charge must also give back the screen claimed above, or it would stay claimed with
  // no Surface holding it.
  if (!budget_.charge(bytes)) {
    if (holdsScreen) budget_.returnScreen();
    return GraphicsBadSlot;
  }
  // Every failure after a successful charge goes through here to undo both the charge and the
  // screen claim; it returns GraphicsBadSlot so callers can return its result directly.
  auto giveBack = [&] {
    budget_.release(bytes);
    if (holdsScreen) budget_.returnScreen();
    return GraphicsBadSlot;
  };
  PixelMap pixels = borrowed != nullptr ? PixelMap::borrow(borrowed, width, height)
                                        : PixelMap::make(width, height);
  if (!pixels.valid()) return giveBack();
  SharedArray<std::uint32_t> mask;
  if (hasMask) {
    // One bit per pixel, each row rounded up to whole 32-bit words: width 33 and height 10 give 2
    // words per row, 20 words in all.
    mask = SharedArray<std::uint32_t>::make(static_cast<std::size_t>((width + 31) / 32) *
                                            static_cast<std::size_t>(height));
    if (mask.isNull()) return giveBack();
  }
  // The Surface is given the charged bytes, the budget and the screen flag along with its pixels
  // and mask.
  SurfaceHandle surface = makeShared<Surface>(std::move(pixels), hasMask, std::move(mask), bytes,
                                              &budget_, holdsScreen);
  if (!surface) return giveBack();
  out = std::move(surface);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::surfaceSize(const SurfaceHandle& surface, std::int16_t& width,
                                            std::int16_t& height) {
  Mutex::Guard guard(lock_);
  // A null or invalid handle reports -1 by -1.
  if (!surface || !surface->valid()) {
    width = height = -1;
    return GraphicsBadSlot;
  }
  width = static_cast<std::int16_t>(surface->width());
  height = static_cast<std::int16_t>(surface->height());
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::presentSurface(const SurfaceHandle& surface) {
  Mutex::Guard guard(lock_);
  // Only a whole screen frame can be shown; anything else would be read past its end.
  if (!surface || !surface->valid() || surface->width() != kScreenWidth ||
      surface->height() != kScreenHeight) {
    return GraphicsBadSlot;
  }
  // With no panel nothing is shown, yet the result is still GraphicsOk.
  if (platform::LcdPanel* panel = lcd()) panel->present(surface->pixels().bytes());
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::screenInfo(ScreenInfo& out) {
  Mutex::Guard guard(lock_);
  // Fixed values; grayLevels 16 matches the 0..15 pixel values setGray stores.
  out = ScreenInfo{0, 16, kScreenWidth, kScreenHeight, 20, 10, 1.0};
  return GraphicsOk;
}

// ---- Stored images ----

const ImageGroup* GraphicsRegistry::group(int group) const {
  // Takes no lock: only the group number is checked, and the returned address is fixed for the
  // registry's life.
  return validGroup(group) ? &groups_[static_cast<std::size_t>(group)] : nullptr;
}

std::uint32_t GraphicsRegistry::resizeGroup(int group, int slotCount, int aliasCount) {
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  // Memory missing for the larger arrays leaves the group as it was.
  return groups_[static_cast<std::size_t>(group)].resize(slotCount, aliasCount) ? GraphicsOk : GraphicsBadSlot;
}

std::uint32_t GraphicsRegistry::setAlias(int group, int slot, std::int32_t imageNumber) {
  if (!validGroup(group)) return GraphicsBadAliasGroup;
  Mutex::Guard guard(lock_);
  ImageGroup& g = groups_[static_cast<std::size_t>(group)];
  // Alias image numbers start at ImageGroup::kAliasBase and k indexes the group's alias table, so
  // kAliasBase + 2 gives k = 2, accepted only if aliasCount() is above 2.
  const std::int32_t k = imageNumber - ImageGroup::kAliasBase;
  if (imageNumber < ImageGroup::kAliasBase || k >= g.aliasCount()) return GraphicsBadSlot;
  g.setAlias(k, slot);
  return GraphicsOk;
}

void GraphicsRegistry::setHotspot(ImageSlot& slot, std::uint32_t hotspot) {
  // The low half is X and the high half Y, each read as a signed 16-bit value: 0x0005FFFE gives X
  // = -2, Y = 5.
  slot.hotspotX = static_cast<std::int16_t>(hotspot & 0xFFFF);
  slot.hotspotY = static_cast<std::int16_t>(hotspot >> 16);
}

// Renders the slot's ColourId source, sourceWidth * sourceHeight bytes row by row, into a new
// PixelMap and swaps it in; because a new map is made, slots that shared the old map through
// shareIdentical keep the old picture.
void GraphicsRegistry::renderSlot(ImageSlot& slot) {
  SharedHandle<PixelMap> image = PixelMap::makeShared(slot.sourceWidth, slot.sourceHeight);
  if (!image) return;  // the old picture stays
  const Palette& palette = palettes_[static_cast<std::size_t>(paletteNumber_)];
  const std::uint8_t* source = slot.source.data();
  for (int y = 0; y < slot.sourceHeight; ++y) {
    for (int x = 0; x < slot.sourceWidth; ++x) {
      const std::uint8_t id = *source++;
      // Ids beyond the palette's kPaletteColours entries fall back to ColourIndex 0.
      const ColourIndex index = id < kPaletteColours ? palette[id] : 0;
      image->setPixel(x, y, pixelMap_[index]);
    }
  }
  slot.image = image;
}

// Scans every slot of all 100 groups, so each store costs a full pass; a slot with the same
// checksum and the same pixels is pointed at the stored slot's PixelMap, and slots already sharing
// it are skipped by the pointer test.
void GraphicsRegistry::shareIdentical(int group, int slot) {
  const ImageSlot& stored = groups_[static_cast<std::size_t>(group)].slot(slot);
  if (!stored.image) return;
  for (int g = 0; g < kGroupCount; ++g) {
    ImageGroup& other = groups_[static_cast<std::size_t>(g)];
    for (int s = 0; s < other.count(); ++s) {
      if (g == group && s == slot) continue;
      ImageSlot& candidate = other.slot(s);
      if (candidate.image && candidate.checksum == stored.checksum &&
          candidate.image != stored.image && candidate.image->samePixels(*stored.image)) {
        candidate.image = stored.image;
      }
    }
  }
}

std::uint32_t GraphicsRegistry::storeImage(int group, int slot, const ByteImage& image,
                                           std::uint32_t hotspot) {
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  ImageGroup& g = groups_[static_cast<std::size_t>(group)];
  if (slot < 0 || slot >= g.count()) return GraphicsBadSlot;
  // An empty size or null data is a no-op: the slot stays as it was and the result is GraphicsOk.
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr) return GraphicsOk;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  auto source = SharedArray<std::uint8_t>::make(count);
  if (source.isNull()) return GraphicsBadSlot;
  // The caller's bytes are copied, so the source stays available for re-rendering after the
  // caller's buffer is gone.
  std::memcpy(source.data(), image.data, count);
  // Works on a copy of the slot and writes it back only after rendering succeeds, so a failure
  // leaves the stored slot unchanged.
  ImageSlot updated = g.slot(slot);
  updated.source = source;
  updated.sourceWidth = image.width;
  updated.sourceHeight = image.height;
  updated.checksum = checksumOf(source.data(), count);
  setHotspot(updated, hotspot);
  // Cleared so the check below sees a renderSlot failure, since renderSlot keeps the old picture
  // when it cannot allocate.
  updated.image.reset();
  renderSlot(updated);
  if (!updated.image) return GraphicsBadSlot;
  g.slot(slot) = updated;
  // Runs after the write-back because shareIdentical reads the stored slot.
  shareIdentical(group, slot);
  return GraphicsOk;
}

// Writes straight into the slot: the bytes are ColourIndex values mapped once through pixelMap_,
// the source is dropped so palette changes never re-render this slot, and the checksum is taken
// over the rendered pixel bytes.
std::uint32_t GraphicsRegistry::storeByteImage(int group, int slot, const ByteImage& image,
                                               std::uint32_t hotspot) {
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  ImageGroup& g = groups_[static_cast<std::size_t>(group)];
  if (slot < 0 || slot >= g.count()) return GraphicsBadSlot;
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr) return GraphicsOk;
  SharedHandle<PixelMap> pixels = PixelMap::makeShared(image.width, image.height);
  if (!pixels) return GraphicsBadSlot;
  const std::uint8_t* bytes = image.data;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) pixels->setPixel(x, y, pixelMap_[*bytes++]);
  }
  ImageSlot& stored = g.slot(slot);
  stored.image = pixels;
  stored.source.reset();
  stored.sourceWidth = stored.sourceHeight = 0;
  setHotspot(stored, hotspot);
  stored.checksum = checksumOf(pixels->bytes(), pixels->byteCount());
  shareIdentical(group, slot);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::imageSize(int group, int slot, std::int16_t& width, std::int16_t& height) {
  // Zeroed first, so errors and a slot with no image both report 0 by 0; an empty slot still gives
  // GraphicsOk.
  width = height = 0;
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  const ImageGroup& g = groups_[static_cast<std::size_t>(group)];
  if (slot < 0 || slot >= g.count()) return GraphicsBadSlot;
  if (const PixelMap* image = g.slot(slot).image.get()) {
    width = image->width();
    height = image->height();
  }
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::getImage(int group, int slot, SharedHandle<PixelMap>& out) {
  out.reset();
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  const ImageGroup& g = groups_[static_cast<std::size_t>(group)];
  if (slot < 0 || slot >= g.count()) return GraphicsBadSlot;
  // May hand back an empty handle with GraphicsOk when the slot holds no image.
  out = g.slot(slot).image;
  return GraphicsOk;
}

// The group pointer comes from group(); slotOf resolves a slot number or an alias, and a negative
// result, an empty slot or an invalid PixelMap gives false with `image` empty and the hotspot
// outputs unchanged.
bool GraphicsRegistry::findImage(const ImageGroup* group, std::int32_t imageNumber,
                                 SharedHandle<PixelMap>& image, std::int16_t& hotspotX,
                                 std::int16_t& hotspotY) {
  image.reset();
  if (group == nullptr) return false;
  Mutex::Guard guard(lock_);
  const int slot = group->slotOf(imageNumber);
  if (slot < 0) return false;
  const ImageSlot& stored = group->slot(slot);
  if (!stored.image || !stored.image->valid()) return false;
  image = stored.image;
  hotspotX = stored.hotspotX;
  hotspotY = stored.hotspotY;
  return true;
}

std::uint32_t GraphicsRegistry::clearGroup(int group) {
  if (!validGroup(group)) return GraphicsBadGroup;
  Mutex::Guard guard(lock_);
  groups_[static_cast<std::size_t>(group)].clear();
  return GraphicsOk;
}

// ---- Colours ----

std::uint32_t GraphicsRegistry::colourOfId(ColourId id, ColourIndex& out) {
  Mutex::Guard guard(lock_);
  // Ids outside 0..kPaletteColours-1 give ColourIndex 0; the result is always GraphicsOk.
  out = id >= 0 && id < kPaletteColours ? palettes_[static_cast<std::size_t>(paletteNumber_)][static_cast<std::size_t>(id)] : 0;
  return GraphicsOk;
}

std::uint8_t GraphicsRegistry::pixelOfId(ColourId id) {
  Mutex::Guard guard(lock_);
  const ColourIndex index =
      id >= 0 && id < kPaletteColours ? palettes_[static_cast<std::size_t>(paletteNumber_)][static_cast<std::size_t>(id)] : 0;
  return pixelMap_[index];
}

std::uint8_t GraphicsRegistry::pixelOfIndex(ColourIndex index) {
  Mutex::Guard guard(lock_);
  return pixelMap_[index];
}

void GraphicsRegistry::copyPixelMapTable(std::uint8_t (&out)[256]) {
  Mutex::Guard guard(lock_);
  std::copy(pixelMap_.begin(), pixelMap_.end(), out);
}

std::uint32_t GraphicsRegistry::setGray(ColourIndex index, std::uint8_t level) {
  Mutex::Guard guard(lock_);
  // Keeps the top four bits: level 200 stores 12, which grayOf reports back as 192. Images already
  // rendered keep their pixels; the new value applies only to images rendered later.
  pixelMap_[index] = static_cast<std::uint8_t>(level / 16);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::grayOf(ColourIndex index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  Mutex::Guard guard(lock_);
  r = g = b = static_cast<std::uint8_t>(16 * pixelMap_[index]);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::setCustomPalette(const std::uint8_t* colours, std::size_t count) {
  Mutex::Guard guard(lock_);
  // At most kPaletteColours entries are copied and a null array copies none; entries past `count`
  // keep their previous colours.
  count = std::min<std::size_t>(count, kPaletteColours);
  if (colours == nullptr) count = 0;
  // Palette 3 is the user palette this call rewrites.
  Palette& user = palettes_[3];
  std::copy(colours, colours + count, user.begin());
  // Images shown in the user palette follow its new colours.
  if (paletteNumber_ == 3 && count > 0) {
    for (ImageGroup& g : groups_) {
      for (int s = 0; s < g.count(); ++s) {
        if (!g.slot(s).source.isNull()) renderSlot(g.slot(s));
      }
    }
  }
  return GraphicsOk;
}

std::int32_t GraphicsRegistry::paletteNumber() {
  Mutex::Guard guard(lock_);
  return paletteNumber_;
}

// ---- Display settings and light ----

std::uint32_t GraphicsRegistry::applyDisplaySettings(const DisplaySettings& settings) {
  Mutex::Guard guard(lock_);
  // Only a valid palette number different from the current one switches and re-renders the slots
  // that keep a source; an out-of-range number is ignored while contrast, brightness and light
  // still apply.
  if (settings.palette >= 0 && settings.palette < kPaletteCount && settings.palette != paletteNumber_) {
    paletteNumber_ = settings.palette;
    for (ImageGroup& g : groups_) {
      for (int s = 0; s < g.count(); ++s) {
        if (!g.slot(s).source.isNull()) renderSlot(g.slot(s));
      }
    }
  }
  platform::LcdPanel* panel = lcd();
  if (panel != nullptr) {
    panel->setContrast(settings.contrast);
    panel->setBrightness(settings.brightness);
  }
  // The backlight follows brightness only when it differs from the previous applied value, never
  // on the first call: a first apply with brightness 0 leaves the light alone, a later 3 turns it
  // on, and another 3 leaves any setLight choice in place.
  if (appliedBefore_ && settings.brightness != appliedBrightness_) {
    lightOn_ = settings.brightness >= 1 ? 1 : 0;
    if (panel != nullptr) panel->setBacklight(lightOn_);
  }
  appliedBefore_ = true;
  appliedBrightness_ = settings.brightness;
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::setLight(std::uint8_t on) {
  Mutex::Guard guard(lock_);
  // Any non-zero value counts as on; the state is stored even with no panel.
  lightOn_ = on != 0 ? 1 : 0;
  if (platform::LcdPanel* panel = lcd()) panel->setBacklight(lightOn_);
  return GraphicsOk;
}

std::uint8_t GraphicsRegistry::getLight() {
  Mutex::Guard guard(lock_);
  return lightOn_;
}

std::uint32_t GraphicsRegistry::toggleLight() {
  Mutex::Guard guard(lock_);
  return setLight(lightOn_ == 0 ? 1 : 0);
}

}  // namespace r50
