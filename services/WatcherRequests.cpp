/*
 * Each function looks up the group manager client with find on every call and returns whatever
 * that request returns.
 */
#include "services/WatcherRequests.h"

#include "servers/GroupManagerRequests.h"

namespace r50 {

namespace GroupManagerRequests {

std::uint32_t setLayout(std::int32_t mode, std::int32_t page) { return GroupManagerClient::find().setLayout(mode, page); }

std::uint32_t refreshAll() { return GroupManagerClient::find().refreshAll(); }

std::uint32_t setLanguage(std::uint32_t language) { return GroupManagerClient::find().setLanguage(language); }

}  // namespace GroupManagerRequests

}  // namespace r50
