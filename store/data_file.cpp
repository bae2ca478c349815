// Loading the data file at start-up: the header records, the upgrade
// defaults and the record slots.
#include <algorithm>
#include <functional>

#include "platform/files.h"
#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

// Settings written before these existed get their values now.
void ApplyUpgradeDefaults(State& st) {
  SettingsBlock& sb = st.sb;
  if (GetByte(sb, pos::kDecimalChar) != 0) return;
  for (const SettingRow& r : SettingsTable())
    if (r.upgrade) PutNewFileValue(sb, r);
  sb.h[6] = DefaultExportHeader(Trim(sb.h[2]));
}

// The complete record slots after the headers of the open data file.
int SlotsInFile(const FileTable& files) {
  long length = FileLength(files, kDataFileNo);
  long slots = length > 0 ? length / kFileRecLen - kHeaderRecords : 0;
  return static_cast<int>(std::clamp<long>(slots, 0, kMaxSlots));
}

}  // namespace

std::string DataFileName(const State& st) {
  std::string base = st.sb.h[2].empty() ? st.baseName : st.sb.h[2];
  return Trim(base + ".dat");
}

std::string OpenFailureText(const std::string& name, int error) {
  return "Could not open file: <<" + name + ">> reason #" + std::to_string(error);
}

static int ReadHeaders(State& st, const StoreContext& sc);

int LoadDataFile(State& st, const StoreContext& sc) {
  std::string name = DataFileName(st);
  FileClose(sc.files, kDataFileNo);
  // Time records are personal: a new file is readable by its owner only.
  int err = FileOpenRandom(sc.files, kDataFileNo, name, false, kFileRecLen, 0600);
  if (err) return err;
  return ReadHeaders(st, sc);
}

int LoadDataFileToRead(State& st, const StoreContext& sc) {
  FileClose(sc.files, kDataFileNo);
  int err = FileOpenRandom(sc.files, kDataFileNo, DataFileName(st), true, kFileRecLen);
  if (err) return err;
  return ReadHeaders(st, sc);
}

static int ReadHeaders(State& st, const StoreContext& sc) {
  // The headers and every slot the file can hold (and a partial record
  // after them) in one read: ReadSlots takes the slots from it.
  int err = FileReadAhead(sc.files, kDataFileNo,
                          static_cast<size_t>(kHeaderRecords + kMaxSlots + 1) * kFileRecLen);
  if (err) return err;

  // Only a record past the end is missing; any other failed read would
  // turn records into empty slots that the next store writes over them.
  std::string rec;
  err = FileReadRecord(sc.files, kDataFileNo, 1, rec);
  if (err && err != kErrPastEnd) return err;
  st.newFile = err != 0;
  if (!st.newFile) st.sb.h[1] = rec;
  st.sb.h[1].resize(80, '\0');
  SetByte(st.sb, pos::kHeaderCount, kHeaderRecords);
  for (int k = 3; k <= kHeaderRecords; ++k) {
    err = FileReadRecord(sc.files, kDataFileNo, k, rec);
    if (err == 0) st.sb.h[k] = TrimRightBlanks(rec);
    else if (err != kErrPastEnd) return err;
  }

  SetByte(st.sb, pos::kReserved4, val::kReservedBlank);
  SetByte(st.sb, pos::kReserved72, 0);
  st.sb.h[7].assign(6, '\0');
  SetByte(st.sb, pos::kVideoMode, 3);  // start-up sets 7 for a terminal without colours
  ApplyUpgradeDefaults(st);

  // A record count below 20 slots (a damaged or foreign file) is held to
  // the nearest allowed count.
  int count5 = GetByte(st.sb, pos::kRecordCount5);
  count5 = std::clamp(count5, kMinSlots / 5, kMaxSlots / 5);
  // The records on disk are the truth: a count below the complete slots the
  // file holds (one wrong byte) would leave the newest of them unread, and
  // a later store would write fewer. The count then covers every one of
  // them (up to the slot limit), and the change is noted for the store.
  const int held = SlotsInFile(sc.files);
  if (held > 5 * count5) {
    count5 = std::min((held + 4) / 5, kMaxSlots / 5);
    MarkChanged(st);
  }
  SetByte(st.sb, pos::kRecordCount5, static_cast<uint8_t>(count5));
  return 0;
}

namespace {

// The slots' bytes one by one to take(slot, bytes), as VisitSlots says.
template <typename Take>
int EachSlot(State& st, const StoreContext& sc, Take&& take) {
  st.slotCount = std::clamp(st.slotCount, 0, kMaxSlots);
  long length = FileLength(sc.files, kDataFileNo);
  long nrec = 0;
  if (length > 0) {
    // Records in the file, rounded to the nearest (a half record to even).
    nrec = length / kFileRecLen;
    long rest = length % kFileRecLen;
    if (rest * 2 > kFileRecLen || (rest * 2 == kFileRecLen && nrec % 2 == 1)) ++nrec;
  }
  // The whole records in one read (served from the bytes the headers were
  // read with, not copied again); a partial last record on its own.
  std::string spare, rec;
  std::string_view span;
  long inSpan = 0;
  if (nrec > kHeaderRecords && st.slotCount > 0) {
    int err = FileViewSpan(sc.files, kDataFileNo, kHeaderRecords + 1, st.slotCount, spare, span);
    if (err && err != kErrPastEnd) return err;
    if (!err) inSpan = static_cast<long>(span.size()) / kFileRecLen;
  }
  static const char kEmpty[kRecordLen] = {};
  for (int i = 1; i <= st.slotCount; ++i) {
    long r = kHeaderRecords + i;
    std::string_view bytes(kEmpty, kRecordLen);
    if (i <= inSpan) {
      bytes = span.substr(static_cast<size_t>(i - 1) * kFileRecLen, kRecordLen);
    } else if (r <= nrec) {
      int err = FileReadRecord(sc.files, kDataFileNo, r, rec);
      if (err && err != kErrPastEnd) return err;
      if (!err) bytes = std::string_view(rec).substr(0, kRecordLen);
    }
    take(i, bytes);
  }
  return 0;
}

}  // namespace

int VisitSlots(State& st, const StoreContext& sc, const std::function<void(int, std::string_view)>& take) {
  return EachSlot(st, sc, take);
}

int ReadSlots(State& st, const StoreContext& sc) {
  st.slotsRead = false;
  if (st.slot.size() < static_cast<size_t>(kMaxSlots + 1)) st.slot.resize(kMaxSlots + 1);
  // Each slot copied once, from the bytes as read.
  int err = EachSlot(st, sc, [&st, &sc](int i, std::string_view bytes) {
    // A slot without room yet (a first read) is made at its size at once.
    std::string& slot = st.slot[static_cast<size_t>(i)];
    if (slot.capacity() >= bytes.size()) slot.assign(bytes);
    else slot = std::string(bytes);
    if (st.storeEvents.slotRead) st.storeEvents.slotRead(st, sc, i);
  });
  if (err) return err;
  st.storeImage = FileTakeAhead(sc.files, kDataFileNo);
  st.slotsRead = true;
  return 0;
}

}  // namespace ks
