#pragma once

#include "servers/WindowIdentity.h"

namespace r50 {

// The windows that the servers and the toolkit open or recognise by name. The window classes
// that make them take their identities from here, so each is written once.
namespace WindowIds {
inline constexpr WindowIdentity EmptyPane{};
inline constexpr WindowIdentity FactoryTestSequencer{WindowCategory::Page, kToolkitGroup, 1};
inline constexpr WindowIdentity SoftwareUpdate{WindowCategory::Page, kToolkitGroup, 2};
inline constexpr WindowIdentity MainMenu{WindowCategory::Dialog, kToolkitGroup, 0};
inline constexpr WindowIdentity PagesSelector{WindowCategory::Dialog, kToolkitGroup, 1};
inline constexpr WindowIdentity MessageBox{WindowCategory::Dialog, kToolkitGroup, 2};
inline constexpr WindowIdentity AlarmPopup{WindowCategory::AlarmPopup, kToolkitGroup, 0};
// Service windows that key sequences open: the internal system information (from a message box
// of the pages selector) and the sonar debug page (from the pages selector itself, and from a
// message box of the sonar setup page "Sonar Features").
inline constexpr WindowIdentity SystemInformation{WindowCategory::Dialog, kToolkitGroup, 6};
inline constexpr WindowIdentity SonarFeatures{WindowCategory::Dialog, kToolkitGroup, 1001};
inline constexpr WindowIdentity SonarDebug{WindowCategory::Dialog, kToolkitGroup, 1014};
// The sonar alarms page, which WPT opens from a full-screen page.
inline constexpr WindowIdentity SonarAlarms{WindowCategory::Dialog, kToolkitGroup, 1010};
inline constexpr WindowIdentity CustomizeDialog{WindowCategory::Dialog, kToolkitGroup, 7};
// The page menu's item that opens the customize dialog.
inline constexpr WindowIdentity CustomizeItem{WindowCategory::MenuItem, kToolkitGroup, 7};
// The panes whose contents the user customizes: the depth box beside the chart and the data
// boxes, whose ids run from the first to the last.
inline constexpr WindowIdentity DepthBox{WindowCategory::Page, kToolkitGroup, 1005};
inline constexpr WindowIdentity FirstDataBox{WindowCategory::Page, kToolkitGroup, 2000};
inline constexpr WindowIdentity LastDataBox{WindowCategory::Page, kToolkitGroup, 2006};
// The factory test start modes open these over the stored page.
inline constexpr WindowIdentity DisplayTest{WindowCategory::Dialog, kToolkitGroup, 14};
inline constexpr WindowIdentity SonarTest{WindowCategory::Dialog, kToolkitGroup, 1015};
// Two dialogs that the factory test mode keeps shut.
inline constexpr WindowIdentity FactoryBlockedFirst{WindowCategory::Dialog, kToolkitGroup, 12};
inline constexpr WindowIdentity FactoryBlockedSecond{WindowCategory::Dialog, kToolkitGroup, 2011};
}  // namespace WindowIds

}  // namespace r50
