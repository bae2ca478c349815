// An import file that fills a ring of 50 slots, for the tests of records
// leaving the ring.
#pragma once

#include <cstdio>
#include <string>

namespace kstest {

// 50 records: two from a year and a half ago (the older in slot 1, which
// only a new record reuses; the other expires at start), the rest
// yesterday, keyed "Keep" but for the last, keyed lastKey.
inline std::string FullRingJson(const char* lastKey = "Keep") {
  std::string j = "[{\"key1\":\"Old1\",\"start\":\"2025-06-01T08:00:00\",\"end\":\"2025-06-01T09:00:00\"},"
                  "{\"key1\":\"Old2\",\"start\":\"2025-06-02T08:00:00\",\"end\":\"2025-06-02T09:00:00\"}";
  for (int i = 0; i < 48; ++i) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  ",{\"key1\":\"%s\",\"start\":\"2026-12-19T%02d:%02d:00\",\"end\":\"2026-12-19T%02d:%02d:40\"}",
                  i == 47 ? lastKey : "Keep", 6 + i / 4, (i % 4) * 15, 6 + i / 4, (i % 4) * 15 + 10);
    j += buf;
  }
  return j + "]";
}

}  // namespace kstest
