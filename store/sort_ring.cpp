// Sorting the RecordRing: a quick backward pass when the ring is nearly in
// order, then a shaker sort with a gap pass on the first sort field.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/store.h"

namespace ks {

namespace {

bool IsKeyField(int f) { return f >= 1 && f <= 4; }

struct SortKeys {
  int r, s, t;
};

SortKeys ChooseKeys(const SettingsBlock& sb) {
  int r = GetByte(sb, pos::kSortField1), s = GetByte(sb, pos::kSortField2);
  if (!IsKeyField(r)) r = 6;
  if (!IsKeyField(s)) s = 6;
  if (r == s) s = 6;
  if (r == 6 && s == 6) s = 7;
  int t = 1;
  if (r != 6 && s != 6) t = 6;
  if (s == 6) t = 7;
  return {r, s, t};
}

// The main sort's keys, all of one width, side by side; the passes exchange
// only positions in `at` and the slots are moved into that order at the end.
struct Keyed {
  std::vector<unsigned char> keys;  // K of the slot originally at i, at i * width
  std::vector<int> at;              // at[i]: the original slot now at position i
  size_t width = 0, fWidth = 0;     // K's length and F's (F is K's first bytes)
  const unsigned char* K(int i) const { return keys.data() + static_cast<size_t>(at[static_cast<size_t>(i)]) * width; }
  int CompareK(int a, int b) const { return Compare(K(a), K(b), width); }
  int CompareF(int a, int b) const { return Compare(K(a), K(b), fWidth); }
  // Byte by byte as unsigned values, the order memcmp gives.
  static int Compare(const unsigned char* x, const unsigned char* y, size_t n) {
    return n ? std::memcmp(x, y, n) : 0;
  }
  void Swap(int a, int b) { std::swap(at[static_cast<size_t>(a)], at[static_cast<size_t>(b)]); }
};

// Insertion sort of v that gives up (v then holds the same elements in
// some order) once it has moved elements more than budget places in all.
template <typename Less>
bool SortedByInsertion(std::vector<int>& v, Less less, size_t budget) {
  size_t moved = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    const int x = v[i];
    size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) {
      if (++moved > budget) {
        v[j] = x;
        return false;
      }
      v[j] = v[j - 1];
    }
    v[j] = x;
  }
  return true;
}

// When no two slots with the same K differ, the ring has exactly one order
// by K, and every correct sort finds it: then one n log n sort puts the
// slots where the passes of SortRing would (which take quadratic time on a
// large ring out of order). Returns false, changing nothing, when slots
// that differ share a K: their order is the passes' own.
bool SortedIfUnique(Keyed& ks, const std::vector<std::string>& slot, int n) {
  std::vector<int> order(ks.at.begin() + 1, ks.at.begin() + 1 + n);
  const size_t w = ks.width;
  auto keyOf = [&](int i) { return ks.keys.data() + static_cast<size_t>(i) * w; };
  auto less = [&](int a, int b) {
    if (int c = Keyed::Compare(keyOf(a), keyOf(b), w)) return c < 0;
    return slot[static_cast<size_t>(a)] < slot[static_cast<size_t>(b)];
  };
  // A ring in order but for a few slots (the new record of a full ring
  // taken from the oldest slot, one record changed) is put in order by
  // insertion in about n steps; past a few moves per slot, by one n log n
  // sort. Both give the one order there is: slots that compare equal are
  // equal bytes.
  if (!SortedByInsertion(order, less, 4 * order.size())) std::sort(order.begin(), order.end(), less);
  for (size_t i = 1; i < order.size(); ++i) {
    const int a = order[i - 1], b = order[i];
    if (Keyed::Compare(keyOf(a), keyOf(b), w) == 0 && slot[static_cast<size_t>(a)] != slot[static_cast<size_t>(b)])
      return false;
  }
  std::copy(order.begin(), order.end(), ks.at.begin() + 1);
  return true;
}

// Compares n bytes from record position p of two slots (missing bytes are
// NULs, as field access reads them): <0, 0 or >0.
inline int CompareField(const std::string& a, const std::string& b, int p, int n) {
  if (n <= 0) return 0;
  // Both slots hold the whole field (the usual case): compared in one go.
  const size_t from = static_cast<size_t>(p - 1), len = static_cast<size_t>(n);
  if (p >= 1 && a.size() >= from + len && b.size() >= from + len) {
    // The pairs the ring is ordered by are two bytes: compared in place.
    if (len == 2) {
      const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data()) + from;
      const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data()) + from;
      return x[0] != y[0] ? x[0] - y[0] : x[1] - y[1];
    }
    return std::memcmp(a.data() + from, b.data() + from, len);
  }
  for (int i = 0; i < n; ++i) {
    size_t at = static_cast<size_t>(p - 1 + i);
    unsigned char x = at < a.size() ? static_cast<unsigned char>(a[at]) : 0;
    unsigned char y = at < b.size() ? static_cast<unsigned char>(b[at]) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Whether the n bytes from record position p of s are NULs (bytes past its
// end read as NULs, as CompareField reads them).
inline bool NulsAt(const std::string& s, int p, int n) {
  const long from = std::max(p - 1, 0);
  const long to = std::min(static_cast<long>(p) - 1 + n, static_cast<long>(s.size()));
  for (long at = from; at < to; ++at)
    if (s[static_cast<size_t>(at)] != '\0') return false;
  return true;
}

// DateSet over a slot's bytes, for the pass that looks at every slot: its
// date (n bytes from position p) compares above two NULs.
inline bool DateSetIn(const std::string& s, int p, int n) {
  if (p < 1 || n < 1) return false;
  if (n > 2) return true;
  for (size_t i = static_cast<size_t>(p - 1); i < s.size() && i < static_cast<size_t>(p - 1 + n); ++i)
    if (s[i] != '\0') return true;
  return false;
}

std::string_view From(const std::string& s, int p) {
  size_t at = static_cast<size_t>(std::max(p, 1) - 1);
  return at < s.size() ? std::string_view(s).substr(at) : std::string_view();
}

// The quick pass: one backward exchange pass over the dated slots, and the
// count of empty slots. Returns true when nothing was out of order.
bool QuickPass(State& st, const SortKeys& key, int& low) {
  const int rp = FieldAttr(st, key.r, kFtRecPos), rn = FieldAttr(st, key.r, kFtRecLen);
  const int sp = FieldAttr(st, key.s, kFtRecPos), sn = FieldAttr(st, key.s, kFtRecLen);
  const int tp = FieldAttr(st, key.t, kFtRecPos);
  // Field r, then field s, then everything from field t's start: the
  // first two have the same length in every slot, so comparing them one
  // after the other is comparing the joined keys.
  auto less = [&](const std::string& a, const std::string& b) {
    if (int c = CompareField(a, b, rp, std::max(rn, 0))) return c < 0;
    if (int c = CompareField(a, b, sp, std::max(sn, 0))) return c < 0;
    return From(a, tp) < From(b, tp);
  };
  bool done = true;
  bool gap = false;
  low = 1;
  int empty = 0;
  const int datePos = FieldAttr(st, kFDate, kFtRecPos), dateLen = FieldAttr(st, kFDate, kFtRecLen);
  for (int c = st.slotCount; c >= 2; --c) {
    std::string& here = st.slot[static_cast<size_t>(c)];
    std::string& below = st.slot[static_cast<size_t>(c - 1)];
    if (DateSetIn(here, datePos, dateLen) && less(here, below)) {
      std::swap(here, below);
      done = false;
      low = c - 1;
    }
    if (NulsAt(here, datePos, 8)) ++empty;  // no date or times
    // An empty slot above a record in use breaks the ring's order (empty
    // slots belong at the low end, or F5 would reuse a record while slots
    // are free). The pass itself moves only dated slots, so the main sort
    // gathers the empty ones.
    if (!RecordInUse(here) && RecordInUse(below)) {
      done = false;
      gap = true;
    }
  }
  if (gap) low = 1;
  if (st.slotCount >= 2 && From(st.slot[2], tp) < From(st.slot[1], tp)) low = 1;
  SetByte(st.sb, pos::kEmptySlots5, static_cast<uint8_t>(std::clamp(HalfEven(empty / 5.0), 0, 255)));
  return done;
}

}  // namespace

// The part of the ring already in place, as "###%": 100 * done / n rounded
// half to even, worked in whole numbers so that a half (N = 40, 200, ...)
// is exactly a half.
std::string SortProgressText(int done, int n) {
  if (n <= 0) return "  0%";
  long num = 100L * done, q = num / n, rest = num % n;
  if (2 * rest > n || (2 * rest == n && q % 2 == 1)) ++q;
  std::string t = std::to_string(q);
  if (t.size() < 3) t.insert(0, 3 - t.size(), ' ');
  return t + "%";
}

void SetRingOrder(SettingsBlock& sb) {
  SetByte(sb, pos::kSortField1, kRingOrderField1);
  SetByte(sb, pos::kSortField2, kRingOrderField2);
}

void SortRing(State& st, const StoreContext& sc) {
  const StoreEvents& ev = st.storeEvents;
  if (ev.trace) ev.trace(st, sc, "sr");
  // Never past the slots there are (a run over the archive as well holds
  // more than the ring's own).
  st.slotCount = std::clamp(st.slotCount, 0, static_cast<int>(st.slot.size()) - 1);
  const int n = st.slotCount;
  const SortKeys key = ChooseKeys(st.sb);

  bool done = false;
  int low = 1;
  if (GetByte(st.sb, pos::kSortField1) == kRingOrderField1 && GetByte(st.sb, pos::kSortField2) == kRingOrderField2) {
    if (ev.trace) ev.trace(st, sc, "sr1");
    done = QuickPass(st, key, low);
  }
  if (done) return;

  if (ev.sortBegins) ev.sortBegins(st, sc);
  // Every slot's field r and field s have the FieldTable's lengths, so every
  // K has one width and comparing the bytes is comparing the strings.
  const int tp = FieldAttr(st, key.t, kFtRecPos);
  Keyed ks;
  ks.at.resize(static_cast<size_t>(n) + 1);
  // K is field r, field s (each "" when the table has no such field) and six
  // bytes from field t's start, copied straight from the slot.
  auto span = [&](int field, size_t& from) {
    const int p = FieldAttr(st, field, kFtRecPos), len = FieldAttr(st, field, kFtRecLen);
    from = static_cast<size_t>(p - 1);
    return p < 1 || len < 1 ? size_t{0} : static_cast<size_t>(len);
  };
  size_t rFrom = 0, sFrom = 0;
  const size_t rLen = span(key.r, rFrom), sLen = span(key.s, sFrom);
  const size_t tFrom = static_cast<size_t>(std::max(tp, 1) - 1), tLen = 6;
  ks.fWidth = rLen;
  ks.width = rLen + sLen + tLen;
  ks.keys.assign((static_cast<size_t>(n) + 1) * ks.width, 0);
  for (int i = 1; i <= n; ++i) {
    const std::string& slot = st.slot[static_cast<size_t>(i)];
    unsigned char* k = ks.keys.data() + static_cast<size_t>(i) * ks.width;
    // Bytes past a short slot stay NULs. A few bytes each: the ring order's
    // pairs and six bytes are copied as such.
    auto copy = [&](size_t from, size_t len, size_t to) {
      const size_t have = from < slot.size() ? std::min(len, slot.size() - from) : 0;
      if (have == 2) std::memcpy(k + to, slot.data() + from, 2);
      else if (have == 6) std::memcpy(k + to, slot.data() + from, 6);
      else if (have > 0) std::memcpy(k + to, slot.data() + from, have);
    };
    copy(rFrom, rLen, 0);
    copy(sFrom, sLen, rLen);
    copy(tFrom, tLen, rLen + sLen);
    ks.at[static_cast<size_t>(i)] = i;
  }

  done = SortedIfUnique(ks, st.slot, n);
  // The part found in place before the sort, as the passes would first show it.
  if (done && ev.sortProgress && low < n && n > 0) ev.sortProgress(st, sc, low, n);
  int high = n;
  int gap = HalfEven((n - low) / 2.0);
  while (!done) {
    if (gap > 0) {
      gap = 0;
      int last = HalfEven((high - low) / 2.0 - 1);
      for (int i = 0; i <= last; ++i) {
        if (low + i >= 1 && high - i <= n && ks.CompareF(low + i, high - i) > 0) {
          ks.Swap(low + i, high - i);
          gap = HalfEven(i / 7.0);
        }
      }
    }
    if (gap > 0) {
      const int upTo = high - gap - 1;
      for (int i = low + 1; i <= upTo; ++i)
        if (ks.CompareF(i, i + gap) > 0) ks.Swap(i, i + gap);
    }
    const int bound = high - 1;
    for (int i = low; i <= bound; ++i) {
      if (ks.CompareK(i, i + 1) > 0) {
        ks.Swap(i, i + 1);
        high = i + 1;
      }
    }
    if (ev.sortProgress && low < high && n > 0) ev.sortProgress(st, sc, n - (high - low), n);
    done = true;
    const int stop = low + 1;  // loop bounds are taken once, before the loop
    for (int i = high; i >= stop; --i) {
      if (ks.CompareK(i, i - 1) < 0) {
        ks.Swap(i, i - 1);
        done = false;
        low = i - 1;
      }
    }
  }
  // The slots into that order along the cycles of the permutation: only
  // the slots that move are touched.
  std::vector<std::string>& slot = st.slot;
  for (int i = 1; i <= n; ++i) {
    int from = ks.at[static_cast<size_t>(i)];
    if (from == i || from < 0) continue;
    std::string first = std::move(slot[static_cast<size_t>(i)]);
    int j = i;
    while (from != i) {
      slot[static_cast<size_t>(j)] = std::move(slot[static_cast<size_t>(from)]);
      ks.at[static_cast<size_t>(j)] = -1;
      j = from;
      from = ks.at[static_cast<size_t>(j)];
    }
    slot[static_cast<size_t>(j)] = std::move(first);
    ks.at[static_cast<size_t>(j)] = -1;
  }
}

}  // namespace ks
