// The time-record store: SettingsBlock, TimeRecord fields through the
// FieldTable, packed encodings, the data file and the RecordRing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/cp437.h"
#include "platform/data_lock.h"
#include "platform/files.h"
#include "store/basics.h"
#include "store/settings_layout.h"
#include "store/store_context.h"

namespace ks {


// Eight header strings; h[0] exists and is unused.
struct SettingsBlock {
  std::array<std::string, 9> h;
};

// FieldTable attributes.
enum : int {
  kFtStart = 1,    // screen start column
  kFtSep = 2,      // separator column
  kFtEnd = 3,      // screen end column
  kFtNext = 4,     // next field in Tab order
  kFtPrev = 5,     // previous field in Tab order
  kFtSepChar = 6,  // separator character code (126 none)
  kFtRecPos = 7,   // start position in the TimeRecord
  kFtRecLen = 8,   // length in the TimeRecord
};

// Whether a text field's separator character goes into its records: a
// printable one that is not "~" (no separator) nor a blank, or a letter.
inline bool SeparatorStored(int ch) {
  return (ch >= 33 && ch <= 125) || (ch >= 0 && ch <= 255 && IsCp437Letter(static_cast<uint8_t>(ch)));
}

// Field numbers.
enum : int {
  kFKey1 = 1, kFKey2 = 2, kFKey3 = 3, kFUser = 4,
  kFExpense = 5, kFDate = 6, kFStart = 7, kFStop = 8, kFTotal = 9,
};

struct FieldTable {
  int16_t a[10][9] = {};  // [field 0..9][attribute 0..8]; row 0 and column 0 stay 0
};

// Command-line switches (and the base name given before them).
struct Switches {
  bool usage = false;        // "/?"
  bool quiet = false;        // "/X"
  bool popDown = false;      // "/P"
  bool manual = false;       // "/M"
  bool open = false;         // "/O"
  bool keys = false;         // "/K"
  bool noOpen = false;       // "/N"
  bool stopMatching = false; // "/S"
  bool close = false;        // "/C"
  bool diskSwap = false;     // "/E"
  bool debug = false;        // "/D"
  bool version = false;      // --version
  std::string baseArg;       // the command-line name, "" when none
  // The long options for scripts: they run instead of the data screen.
  bool report = false;       // --report[=FILE]
  std::string reportFile;    //   "" for standard output
  bool exportRecords = false;  // --export[=FORMAT]
  std::string exportFormat;  //   "" for the stored layout, csv, tsv, fixed or json
  std::string from, to;      // --from=DATE, --to=DATE (YYYY-MM-DD)
  // --key1=, --key2=, --key3=: LOW..HIGH, VALUE, LOW.. or ..HIGH; "" for
  // every value.
  std::string key1, key2, key3;
  std::string ranges;        // --ranges=stored: the screens' stored ranges
  bool archive = false;      // --archive: the archived records as well
  bool purge = false;        // --purge: empty the exported slots
  bool import = false;       // --import=FILE
  std::string importFile;
  bool summary = false;      // --summary[=day|week|month]
  std::string summaryPeriod; //   "" for week
  bool json = false;         // --json: with --summary, one JSON object
  std::string color;         // --color=auto|always|never ("" auto)
  bool status = false;       // --status[=FORMAT]: the line for prompts
  std::string statusFormat;  //   "" for the default line
};

// The part of the program's state that would travel with the program from
// one process to the next (a resident run carries it): settings, slots,
// their count, the switches and the help state (inside the settings).
struct ProgramImage {
  SettingsBlock sb;
  std::vector<std::string> slot = std::vector<std::string>(kMaxSlots + 1);  // slot[1..slotCount]
  int slotCount = 50;        // slots in the ring (the "Record count")
  FieldTable ft;
  Switches sw;
  std::string key;            // the key the main loop acts on next
  std::string envKey[4];      // KSK1..KSK3 as formatted for KeyFields 1..3
  bool newFile = false;       // the data file had no record 1
  bool resident = false;      // gone resident: Esc asks the kernel to unload
  int popDownReady = 0;       // -1 once resident operation is prepared
  int firstRow = 5;           // record list rows (the first and last list row settings)
  int lastRow = 20;
  int halfPage = 6;
  // Records that left the ring without a delete command since the last
  // store: the next store appends them to the archive first.
  std::vector<std::string> leaving;
  // The archive that could not take a record ("" while it could): the end
  // of the run names it in one line. A store that failed on it kept the
  // old data file (archiveStoreFailed); otherwise the records it would
  // have taken stayed in the ring.
  std::string archiveFailed;
  int archiveError = 0;
  bool archiveStoreFailed = false;
  // A quiet run's answer to whether the archive (archiveChecked) can be
  // written: its start-up check and its one new record ask it a moment
  // apart, with nothing of the run's own in between.
  std::string archiveChecked;
  int archiveCheckedError = 0;
  // "Billing constant" and "Billing key" share one setting: the value of
  // each kind as the Data Definition screen last held it, so that going
  // back to a kind gives back its value (kind: the kind those were read
  // under).
  struct {
    uint8_t kind = 0;
    float constant = 0, key = 0;
  } billingKept;
};

struct State;

// What the store tells whoever shows its work: it never draws or ends the
// program itself. Any of them may be left empty (the store then works
// without a word); ShowStoreWork (ui/ui.h) fills in the screen's. Each is
// handed the context the store was given, whose host it shows on.
struct StoreEvents {
  using Context = const StoreContext&;
  void (*trace)(State&, Context, std::string_view tag) = nullptr;       // the routine trace
  void (*status)(State&, Context, const std::string& text) = nullptr;      // a status line
  void (*statusMore)(State&, Context, const std::string& text) = nullptr;  // added to it
  void (*sortBegins)(State&, Context) = nullptr;  // a sort that moves records starts
  void (*sortProgress)(State&, Context, int inPlace, int n) = nullptr;
  void (*slotRead)(State&, Context, int slot) = nullptr;  // slot 1..slotCount read at start-up
  // A store failed with the error number (nothing was stored): the screen
  // shows why and ends the program.
  void (*storeFailed)(State&, Context, int error) = nullptr;
};

// The facts of this process alone: where it runs from, its data file's
// name and lock, whether the slots were read, and how it ends.
struct ProcessFacts {
  std::string progDir;        // the program's directory, ending in "/"
  std::string exePath;        // the running executable
  std::string baseName;       // base name of every data file name
  bool slotsRead = false;     // the slots hold this run's records
  int exitStatus = 0;
  // The last failed guarded file operation: its error number, the file or
  // device it concerned and the system's text for the failure ("" when the
  // failure was the program's own, such as a name it cannot map).
  int failedError = 0;
  std::string failedName;
  std::string failedText;
  DataLock dataLock;          // the data file lock held by this run
  StoreEvents storeEvents;    // who shows the store's work
  int kernelLink = -1;        // the UI's socket to the resident kernel, -1 none
  // While a settings row is being edited: stores the value as it stands, so
  // that a run ended inside the editor (the window closed) keeps it.
  std::function<void(State&)> storeRowEdit;
  // A note for the help area that an editor leaves for its screen to show
  // after the key (a typed number brought within its limits).
  std::string helpNote;
  // The records the start-of-run check closed at 24 hours (left running on
  // an earlier day), each as "date start key" for the user to be told.
  std::vector<std::string> closedAtDayEnd;
  // The memory the data file was last read into or stored from: the next
  // store builds its image there, on pages already in use.
  std::string storeImage;
};

// The program's state for one run: created once and passed by reference.
struct State : ProgramImage, ProcessFacts {};

// Registers a routine-trace tag through the store's events (nothing when
// no one shows the store's work).
inline void StoreTrace(State& st, const StoreContext& sc, std::string_view tag) {
  if (st.storeEvents.trace) st.storeEvents.trace(st, sc, tag);
}

// --- Settings access (positions in settings_layout.h) ---
uint8_t GetByte(const SettingsBlock& sb, SPos p);        // 0 past the string's end
void SetByte(SettingsBlock& sb, SPos p, uint8_t v);      // pads the string as needed
std::string GetBytes(const SettingsBlock& sb, SPos p, int n);
void SetBytes(SettingsBlock& sb, SPos p, std::string_view v);
int GetWord(const SettingsBlock& sb, SPos p);             // 16-bit signed, low byte first
void SetWord(SettingsBlock& sb, SPos p, int v);
int GetPair(const SettingsBlock& sb, SPos p);             // UnpackInt255
void SetPair(SettingsBlock& sb, SPos p, int v);           // PackInt255
float GetSingle(const SettingsBlock& sb, SPos p);
void SetSingle(SettingsBlock& sb, SPos p, float v);
inline void MarkChanged(State& st) { SetByte(st.sb, pos::kChanged, val::kChangedStore); }

// --- HelpStore record bases ---
// Record distances from the help base.
inline constexpr int kWelcomeOffset = 292;
inline constexpr int kQuickStartOffset = 318;
inline constexpr int kSampleOffset = 373;
inline constexpr int kManualOffset = 389;
// The help base the block gets when the file is large enough: records are
// then numbered from a point inside the file, so a large executable (a
// debugging build) still keeps every base within a settings pair.
inline constexpr long kDefaultHelpBase = 1630;
// Writes the bases (help, welcome, quick-start, sample, manual, manual
// position) for the help base into the settings.
void SetHelpBases(SettingsBlock& sb, int base);

// --- Encodings ---
std::string PackInt255(int v);                 // v <= 0 gives two NULs
int UnpackInt255(std::string_view two);        // see the layout notes for negatives
std::string PackWord(int v);
int UnpackWord(std::string_view two);
std::string PackSingle(float v);
float UnpackSingle(std::string_view four);
int DayNumber(int year, int month, int day);   // (y-1980)*384 + (m-1)*32 + d
int TicksOf(int hours, int minutes, int seconds);  // seconds / 20 truncated
inline constexpr int kTicksPerDay = 4320;          // ticks are numbered 1..4320
inline constexpr int kTicksPerHalfDay = kTicksPerDay / 2;

// --- FieldTable and field access ---
int FieldAttr(const State& st, int field, int attr);
// A record's fields by name over its bytes: a slot, a record being built,
// or a range bound (header strings 3 and 4 hold the record layout). The
// bytes stay the only copy; every field is found through the FieldTable.
class ConstRecordView {
 public:
  ConstRecordView(const FieldTable& ft, const std::string& bytes) : ft_(ft), bytes_(bytes) {}
  // The field's bytes in place: shorter (or empty) past the end of a short
  // record, empty for a field of no length.
  std::string_view Bytes(int field) const {
    const int p = Pos(field), n = Len(field);
    if (p < 1 || n < 1) return {};
    const size_t from = static_cast<size_t>(p - 1);
    if (from >= bytes_.size()) return {};
    return std::string_view(bytes_).substr(from, static_cast<size_t>(n));
  }
  // The field's bytes, those past the end of a short record as NULs.
  std::string Field(int field) const;
  // The same bytes without a copy when the record holds the whole field (the
  // usual case); otherwise they are made in spare, which the view then shows.
  std::string_view Padded(int field, std::string& spare) const;
  // A packed pair field's value (UnpackInt255 of Field), read in place.
  int Pair(int field) const;
  int Date() const { return Pair(kFDate); }
  int Start() const { return Pair(kFStart); }
  int Stop() const { return Pair(kFStop); }
  int Total() const { return Pair(kFTotal); }
  float Expense() const { return UnpackSingle(Field(kFExpense)); }

 protected:
  // Record position (1-based), 0 for none; and length.
  int Pos(int field) const { return static_cast<unsigned>(field) > 9u ? 0 : ft_.a[field][kFtRecPos]; }
  int Len(int field) const { return static_cast<unsigned>(field) > 9u ? 0 : ft_.a[field][kFtRecLen]; }
  const FieldTable& ft_;
  const std::string& bytes_;
};

class RecordView : public ConstRecordView {
 public:
  RecordView(const FieldTable& ft, std::string& bytes) : ConstRecordView(ft, bytes), own_(bytes) {}
  // Cut or NUL-padded to the field's length; a short record grows to hold it.
  void SetField(int field, std::string_view value);
  void SetDate(int v) { SetField(kFDate, PackInt255(v)); }
  void SetStart(int v) { SetField(kFStart, PackInt255(v)); }
  void SetStop(int v) { SetField(kFStop, PackInt255(v)); }
  void SetTotal(int v) { SetField(kFTotal, PackInt255(v)); }
  void SetExpense(float v) { SetField(kFExpense, PackSingle(v)); }

 private:
  std::string& own_;
};

void BuildFieldTable(State& st);
std::string GetField(const State& st, int slot, int field);
void SetField(State& st, int slot, int field, std::string_view value);
int RecDate(const State& st, int slot);
int RecStart(const State& st, int slot);
int RecStop(const State& st, int slot);
int RecTotal(const State& st, int slot);
float RecExpense(const State& st, int slot);
void SetRecDate(State& st, int slot, int v);
void SetRecStart(State& st, int slot, int v);
void SetRecStop(State& st, int slot, int v);
void SetRecTotal(State& st, int slot, int v);
void SetRecExpense(State& st, int slot, float v);
// The fill of key positions not yet typed: a new record's primary key holds
// it until the user keys one. Reports and exports show it as a blank.
inline constexpr uint8_t kPlaceholder = 177;
bool SlotInUse(const State& st, int slot);     // greater than L NULs
// The same over a record's bytes: more than L of them, or one that is not NUL.
inline bool RecordInUse(std::string_view s) {
  if (s.size() > static_cast<size_t>(kRecordLen)) return true;
  for (char c : s)
    if (c != '\0') return true;
  return false;
}
// Whether a record's date, start and stop bytes hold values the program
// stores: each a base-255 pair, the date unset or a day of 1980 to 2050, the
// start and stop unset or times of day; t gets the values. A record that
// fails holds bytes damaged outside the program: it takes no time from
// others, has no total and counts in no report, summary or export, while
// its bytes stay as they are.
struct RecordTimes {
  int date = 0, start = 0, stop = 0;
};
// A packed pair as the program writes it: both bytes base-255 digits (a
// missing byte is a NUL); v gets its value.
inline bool StoredPair(std::string_view two, int& v) {
  const unsigned char hi = two.size() > 0 ? static_cast<unsigned char>(two[0]) : 0;
  const unsigned char lo = two.size() > 1 ? static_cast<unsigned char>(two[1]) : 0;
  v = hi * 255 + lo;
  return hi < 255 && lo < 255;
}
// Inline: it runs for every record of every pass over the ring.
inline bool TimesPossible(std::string_view date, std::string_view start, std::string_view stop, RecordTimes& t) {
  if (!StoredPair(date, t.date) || !StoredPair(start, t.start) || !StoredPair(stop, t.stop)) return false;
  if (t.start > kTicksPerDay || t.stop > kTicksPerDay) return false;
  if (t.date == 0) return true;
  const int year = t.date / 384 + 1980, month = t.date % 384 / 32 + 1, day = t.date % 32;
  return year <= 2050 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}
bool SlotTimesPossible(const State& st, int slot);  // an empty slot's are
bool DateSet(const State& st, int slot);
std::string EmptyRecord();                     // L NULs

// --- Data file ---
// The new-file values of every setting (base name into header string 2).
void NewFileDefaults(State& st);
// Writes the setting's new-file value (its text, or its one byte); a
// setting of more bytes without a text is left alone.
void PutNewFileValue(SettingsBlock& sb, const SettingRow& row);
// Opens base + ".dat" as file 3 (created with mode 0600 when missing) and
// reads the headers; sets st.newFile. Returns 0, or the error number of an
// open or read that failed (a record past the end of the file is no
// failure): the caller ends the run with OpenFailureText.
int LoadDataFile(State& st, const StoreContext& sc);
// The same for a run that only reads: the file is opened read-only and
// never created (a missing file is error 53).
int LoadDataFileToRead(State& st, const StoreContext& sc);
// "Could not open file: <<name>> reason #n".
std::string OpenFailureText(const std::string& name, int error);
// The values rewritten at every start.
void ApplyStartupValues(State& st);
// Fills slots 1..slotCount from the file, with the progress count unless quiet; a
// slot past the end of the file is empty. Returns 0, or the error number of
// a read that failed: the slots then do not count as read.
int ReadSlots(State& st, const StoreContext& sc);
// The slots' bytes as ReadSlots would put them, handed to take one by one
// (slot number, its L bytes, valid during the call) without making the
// slots: for a run that keeps only some of them. Returns 0 or the error
// number of a read that failed.
int VisitSlots(State& st, const StoreContext& sc, const std::function<void(int, std::string_view)>& take);
// Writes the whole file when the changed flag is set; a failure is reported
// (storeEvents.storeFailed: on the screen, the error message and the end).
// Returns the error number (0 = stored).
int StoreDataFile(State& st, const StoreContext& sc);
// As StoreDataFile, but the stored file holds only the records written (the
// old file's later records are dropped): used when the record count falls.
int StoreDataFileEmptied(State& st, const StoreContext& sc);
// The data file's name: header string 2 (the base name), trimmed, + ".dat".
std::string DataFileName(const State& st);
// Header string 6 of a new file: 20 blanks, base + ".exp", blanks; 80 long.
std::string DefaultExportHeader(const std::string& baseName);
// The store itself, without the error display and end: writes the complete
// new file beside the old one and renames it over the old one, so a failure
// (its error number is returned) leaves the old file as it was. keepTail
// keeps the old file's records after the ones written.
int WriteDataFile(State& st, const StoreContext& sc, bool keepTail);
// --- Opening the data file as a run does ---
// What an open found: 0 or the error number of the lock, open or read that
// failed; inUse when another run holds the data file (nothing was read).
struct OpenResult {
  int error = 0;
  bool inUse = false;
  bool locked = false;  // the lock is held: an error is the file's, not the lock's
};
// Takes the data file's lock for this run (nothing when it is held). A
// quiet run waits up to kDataLockWaitMs for another run to give it back.
// Once it is held, the new files of a store that was killed are removed.
OpenResult LockDataFile(State& st, const StoreContext& sc);
// Removes the new files a killed store left beside the data file; only the
// holder of the lock may (nobody else can be writing one).
void RemoveStoreLeftovers(State& st, const StoreContext& sc);
// The same for the data file name the lock was just taken on, in the file
// the lock found behind it (no second look-up).
void RemoveTakenLeftovers(State& st, const StoreContext& sc, const std::string& name);
// The record count from the settings (held within the allowed counts), the
// FieldTable and the slots: ReadSlots for the loaded headers.
int ReadRing(State& st, const StoreContext& sc);
// The data file as last stored, without the lock (a store replaces it
// whole, so this sees one complete version): the new-file values, the
// headers read-only with the upgrade defaults, the ring; the file is closed
// again. A missing file is error 53. Returns 0 or the error number.
int OpenForReading(State& st, const StoreContext& sc);
enum class StartValues { kAlways, kNewFileOnly };
struct OpenSteps {
  // The values rewritten at every start: a run of the program always, a
  // tool that changes the file only in a new one (an existing file keeps
  // its screen state).
  StartValues startValues = StartValues::kAlways;
  // The slots as well; start-up reads them itself later (ReadRing), after
  // the welcome screen.
  bool records = true;
};
// For a run that will store the file: the new-file values, the lock, the
// headers (the file opened read-write, made when missing) with the upgrade
// defaults, the start-up values, the ring. The file stays open.
OpenResult OpenForChanging(State& st, const StoreContext& sc, const OpenSteps& steps = {});
// Every record's total brought up to date by the total-time rules, in
// slot order (a record's total depends on the records after it).
void BringTotalsUpToDate(State& st);
// Texts of the store on the status line.
inline constexpr const char* kStoreStartText = "Storing the data file...";
inline constexpr const char* kStoreDoneText = " done.";
inline constexpr const char* kStoreNoChangeText = "No changes to store.";

// --- Archive ---
inline constexpr const char* kArchiveExtension = ".arc";
// The archive's name: header string 2 (the base name), trimmed, + ".arc".
std::string ArchiveFileName(const State& st);
// Notes the slot's record, when in use, for the archive: called before a
// record is cleared or overwritten without a delete command.
void ArchiveSlot(State& st, int slot);
// Appends the records (as the data file writes them, 80 bytes each) to the
// archive and makes them durable. Records the archive already ends with
// (an append whose store died before the data file was replaced) are not
// appended again. The archive is made with mode 0600 when
// missing; a link, or anything but a regular file, is refused (75). Returns
// the error number; a failed append leaves the archive as it was.
int AppendToArchive(FileSystem& fs, const std::string& name, const std::vector<std::string>& records);
// 0 when a record could be appended to the archive now (a regular file
// that can be written, or none yet), else the error number: a link, a
// FIFO, a directory or a device is "not a regular file" (75), a file that
// takes no writing (read-only, immutable) its own error.
int ArchiveWritable(FileSystem& fs, const std::string& name);
// When the archive cannot take a record now: notes why in st.archiveFailed
// and st.archiveError (the end of the run says it once) and returns true.
// A record that would go there stays in the ring instead.
bool ArchiveBlocked(State& st, const StoreContext& sc);
// Which of the archive's records a read keeps: those of the days
// first..last (DayNumbers; 0 leaves that end open), until the records read
// into number most.
struct ArchiveDays {
  int first = 0, last = 0;
  size_t most = SIZE_MAX;
};
// What a read of the archive found besides the records it kept.
struct ArchiveCount {
  int damaged = 0;    // records left out for a date, start or stop no data file holds
  bool more = false;  // a record of the days was left for want of room: the read stopped there
};
// Reads the archive's whole records (their first L bytes) after those in
// records, in the archive's order: a record whose date, start or stop no
// data file holds (a damaged archive) is left out and counted, and only
// those of the days asked for are kept; a missing archive holds none.
// Returns the error number.
int ReadArchive(FileSystem& fs, const std::string& name, std::vector<std::string>& records,
                const ArchiveDays& days = {}, ArchiveCount* count = nullptr);
// True when the record's date is a day of 1980 to 2050, its start a time
// of day and its stop a time of day or empty (it runs), as the program
// stores them.
bool PlausibleRecord(const std::string& rec);

// --- RecordRing ---
void InsertAt(State& st, int p);
void RemoveAt(State& st, int p);
void PurgeThrough(State& st, int p);
void SortRing(State& st, const StoreContext& sc);
// The sort-field settings that ask for the ring's own order (date, then
// start), with the quick pass for a ring that is nearly in order.
inline constexpr uint8_t kRingOrderField1 = 5, kRingOrderField2 = 6;
void SetRingOrder(SettingsBlock& sb);
// The sort's progress text: 100 * inPlace / n, half to even, as "###%".
std::string SortProgressText(int inPlace, int n);
bool OldestSlotInUse(const State& st);   // slot 1's date is set
// --- Report range bounds (header 3 low, header 4 high) ---
// Widens field's bounds to take in slot's value (a low bound only to a
// value that is not all NULs).
void WidenRange(State& st, int slot, int field);
// n positions from record position from: low bounds "z", high bounds
// CHR(14), so that the widening that follows finds the values present.
void FillRanges(State& st, int from, int n);
// F3 for one field: its bounds become the smallest and largest values of
// the ring.
void ResetFieldRange(State& st, int field);
// The date's high bound becomes the latest start date of the ring (when a
// record has one): the CHR(14) fill is no date below every day, it lies
// above every day before May 1989.
void TakeLatestDate(State& st);
// True while the low bounds of the four text fields all still hold CHR(3)
// (a new file).
bool RangesUnset(const State& st);

// Applies a new "Record count" (already stored in the settings) to the ring; a
// smaller count stores the file first (dropping the oldest slots).
// False when the ring keeps its count: a smaller count would drop records
// the archive cannot take (or the store failed).
bool ResizeRing(State& st, const StoreContext& sc, int newCount);

}  // namespace ks
