#pragma once
// Names of message ids for log lines only; what an id carries is each client's business.
#include <cstdint>

constexpr int32_t kPacketNameCount = 379;

// The id's name, or "Unknown Action %d" formatted into one shared buffer that stays valid until
// the next unknown id is formatted. Main thread only.
const char* GetPacketName(int32_t id);
