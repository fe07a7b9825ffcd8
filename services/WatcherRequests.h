#pragma once

#include <cstdint>

#include "kernel/ComponentId.h"
#include "kernel/Message.h"

namespace r50 {

// The group manager's requests (component 11) that the sonar watchers and Reset Options send:
// SetLayout (code 1), RefreshAll (13) and SetLanguage (19), posted to the manager found in the
// component directory with the 12000 ms send time-out. Results are those of the send (nobody
// looks at them); without a group manager every post fails.
namespace GroupManagerRequests {
inline constexpr std::uint16_t kSetLayout = 1;
inline constexpr std::uint16_t kRefreshAll = 13;
inline constexpr std::uint16_t kSetLanguage = 19;
inline constexpr std::int32_t kSendTimeoutMs = 12000;

std::uint32_t setLayout(std::int32_t mode, std::int32_t page);
std::uint32_t refreshAll();
std::uint32_t setLanguage(std::uint32_t language);
}  // namespace GroupManagerRequests

// SetLayout: mode id and page id of the stored layout.
class LayoutRequestMessage final : public Message {
 public:
  LayoutRequestMessage(std::int32_t modeId, std::int32_t pageId)
      : Message(GroupManagerId, GroupManagerRequests::kSetLayout), mode(modeId), page(pageId) {}
  std::int32_t mode;
  std::int32_t page;
};

// A request of one word (SetLanguage: the language index).
class WordRequestMessage final : public Message {
 public:
  WordRequestMessage(std::uint16_t operation, std::uint32_t word) : Message(GroupManagerId, operation), value(word) {}
  std::uint32_t value;
};

}  // namespace r50
