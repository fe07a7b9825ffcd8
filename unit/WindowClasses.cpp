/*
 * Maps each window identity the factory may be asked for to the function that makes that screen.
 * Each row covers a category and an inclusive range of ids. Single-identity screens take their
 * range from their own identity; chart and data pages cover a span of page ids. The factory reads
 * the rows through a span over this static table.
 */
#include "unit/WindowClasses.h"

#include "pages/chart/ChartPage.h"
#include "pages/chart/DepthBox.h"
#include "pages/data/DataBox.h"
#include "pages/system/AlarmPopup.h"
#include "pages/system/EmptyPage.h"
#include "pages/system/PagesSelector.h"
#include "pages/system/SoftwareUpdatePage.h"

namespace r50 {

namespace {

// The class of one window identity (category and id).
constexpr WindowClassRow one(const WindowIdentity& identity, SharedHandle<FormWindow> (*make)(const WindowArgs&)) {
  // First and last id are the same, so the row matches only this identity's id within its
  // category.
  return WindowClassRow{identity.category, identity.id, identity.id, make};
}

const WindowClassRow kUnitClasses[] = {
    one(EmptyPage::kIdentity, &EmptyPage::make),
    {WindowCategory::Page, ChartPage::kFirstId, ChartPage::kLastId, &ChartPage::make},
    one(DepthBox::kIdentity, &DepthBox::make),
    {WindowCategory::Page, DataBox::kFirstId, DataBox::kLastId, &DataBox::make},
    {WindowCategory::Page, SoftwareUpdatePage::kIdentity.id, SoftwareUpdatePage::kIdentity.id,
     &SoftwareUpdatePage::make, SoftwareUpdatePage::kLayouts},
    one(PagesSelector::kIdentity, &PagesSelector::make),
    one(AlarmPopup::kIdentity, &AlarmPopup::make),
};

}  // namespace

// The span refers to a static array, so it stays valid for the whole program.
std::span<const WindowClassRow> unitWindowClasses() { return kUnitClasses; }

}  // namespace r50
