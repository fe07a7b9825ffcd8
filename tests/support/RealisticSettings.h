#pragma once

#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "storage/DataStorage.h"

namespace r50::test {

// A pane or menu entry as the page configuration stores it: the window identity in the 12 data
// bytes, the position and the size packed in the two words.
inline StorageElement paneElement(std::uint32_t category, std::uint32_t group, std::uint32_t id,
                                  std::uint16_t x = 0, std::uint16_t y = 0, std::uint16_t width = 0,
                                  std::uint16_t height = 0) {
  StorageElement element;
  const std::uint32_t identity[3] = {category, group, id};
  for (int i = 0; i < 12; ++i) {
    element.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(identity[i / 4] >> (8 * (i % 4)));
  }
  element.first = static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16;
  element.second = static_cast<std::uint32_t>(width) | static_cast<std::uint32_t>(height) << 16;
  return element;
}

// What a unit holds after some use: the default page configuration (two full-screen pages for
// the test and update screens, the two menus, the "Sonar" mode with its four pages; current
// group 3) and 40 settings records of the sizes the owners store, a few of them with several
// slots. `variant` changes a few values, for a store that differs from the first.
inline void fillRealisticStore(DataStorage& ds, int variant = 0) {
  ds.addElement(6, 0, paneElement(0, 8, 1, 0, 0, 320, 320));
  ds.addElement(7, 0, paneElement(0, 8, 2, 0, 0, 320, 320));
  for (std::uint32_t entry : {2, 3, 1017, 1016, 1001, 1002, 1003, 1000, 4, 6, 8, 1}) {
    ds.addElement(0, 1, paneElement(4, 8, entry));
  }
  for (std::uint32_t entry : {1001, 1002, 1003, 1000}) ds.addElement(0, 6, paneElement(4, 8, entry));

  ds.setGroupName(3, String("Sonar"));
  ds.setGroupAttribute(3, 10);
  ds.setGroupValue(3, variant == 0 ? 0 : 3);
  struct Page {
    int item;
    const char* name;
    std::uint16_t value;
  };
  for (const Page& page : {Page{0, "Full Sonar Chart", 10}, Page{1, "Split Zoom Sonar Chart", 20},
                           Page{3, "Digital Data", 40}, Page{5, "Glowplot", 50}}) {
    ds.removeItem(3, page.item);
    ds.setItemName(3, page.item, String(page.name));
    ds.setItemAttributeB(3, page.item, page.value);
    ds.setItemAttributeA(3, page.item, 0);
  }
  ds.addElement(3, 0, paneElement(0, 8, 1001, 0, 0, 320, 320));
  ds.addElement(3, 1, paneElement(0, 8, 1003, 0, 0, 320, 320));
  ds.addElement(3, 3, paneElement(0, 8, 1005, 0, 0, 90, 92));
  for (std::uint16_t box = 0; box < 5; ++box) {
    ds.addElement(3, 3, paneElement(0, 8, 2001u + box + (box == 4 ? 1 : 0), 0,
                                    static_cast<std::uint16_t>(92 + 46 * box), 90, box == 3 ? 45 : 46));
  }
  ds.addElement(3, 3, paneElement(0, 8, 1000, 90, 0, 230, 320));
  ds.addElement(3, 5, paneElement(0, 8, 1006, 106, 0, 214, 320));
  ds.addElement(3, 5, paneElement(0, 8, 1002, 0, 0, 106, 320));
  ds.setCurrentGroup(3);

  // Records: id, slots, bytes per slot; the content is a pattern that depends on all three.
  struct Record {
    int id, slots, length;
  };
  const Record records[] = {
      {1, 1, 8},   {2, 1, 12},  {3, 2, 16},  {4, 1, 4},   {5, 1, 24},  {6, 1, 6},   {7, 1, 20},
      {8, 1, 3},   {9, 1, 17},  {10, 1, 6},  {11, 1, 32}, {12, 1, 10}, {13, 1, 8},  {14, 1, 2},
      {15, 3, 40}, {20, 1, 64}, {21, 1, 48}, {22, 1, 36}, {23, 1, 12}, {24, 1, 4},  {30, 1, 18},
      {31, 1, 22}, {32, 1, 26}, {40, 4, 60}, {41, 1, 9},  {42, 1, 11}, {50, 1, 30}, {51, 1, 30},
      {60, 1, 4},  {61, 1, 4},  {62, 1, 8},  {63, 1, 8},  {64, 1, 4},  {70, 2, 44}, {71, 1, 16},
      {80, 1, 5},  {85, 1, 1},  {86, 1, 12}, {90, 1, 50}, {99, 1, 14},
  };
  for (const Record& r : records) {
    for (int slot = 0; slot < r.slots; ++slot) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(r.length));
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(r.id * 7 + slot * 13 + static_cast<int>(i) * 3 + variant * 5);
      }
      if (r.id == 85) bytes[0] = 0;  // demo mode off
      ds.store(r.id, slot, bytes.data(), bytes.size());
    }
  }
  if (variant != 0) ds.remove(99);
}

// The store's flash image (the bytes after a bank's checksum word).
inline std::vector<std::uint8_t> imageOf(const DataStorage& ds) {
  std::vector<std::uint8_t> image(DataStorage::kImageBytes);
  ds.writeImage(image.data());
  return image;
}

}  // namespace r50::test
