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

const WindowClassRow kUnitClasses[] = {
    {0, 0, 0, &EmptyPage::make},
    {0, ChartPage::kFirstId, ChartPage::kLastId, &ChartPage::make},
    {0, DepthBox::kId, DepthBox::kId, &DepthBox::make},
    {0, DataBox::kFirstId, DataBox::kLastId, &DataBox::make},
    {0, SoftwareUpdatePage::kIdentity.id, SoftwareUpdatePage::kIdentity.id, &SoftwareUpdatePage::make,
     SoftwareUpdatePage::kLayouts},
    {1, PagesSelector::kId, PagesSelector::kId, &PagesSelector::make},
    {2, AlarmPopup::kId, AlarmPopup::kId, &AlarmPopup::make},
};

}  // namespace

std::span<const WindowClassRow> unitWindowClasses() { return kUnitClasses; }

}  // namespace r50
