#pragma once

#include <cstdint>

namespace r50 {

// The group manager's requests that the sonar watchers and Reset Options send: SetLayout,
// RefreshAll and SetLanguage, posted to the manager found in the component directory (without
// one every post fails). Results are those of the send; nobody looks at them.
namespace GroupManagerRequests {
std::uint32_t setLayout(std::int32_t mode, std::int32_t page);
std::uint32_t refreshAll();
std::uint32_t setLanguage(std::uint32_t language);
}  // namespace GroupManagerRequests

}  // namespace r50
