// Build tool: packs the help texts, welcome text, quick start, sample records
// and manual into the HelpStore block (80-byte code page 437 records) and
// writes it to a file or appends it to the program's executable.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Packs a directory of UTF-8 texts into one run of 80-byte code page 437 records, and writes it to
// a file of its own or onto the end of an executable. BuildBlock reads each text through ReadText,
// checks its form and adds padded records in a fixed order. The marker record comes first but is
// filled in last, because it holds the number of records after it. When appending, ImageLength
// uses that count to find a block already at the end, which is cut off before the new one is
// added. Failures print a message and travel up as false or exit code 1, and the output is not
// touched until the whole block has been built.
constexpr size_t kWidth = 80;
// The messages in PackMessages spell this out as 97, so they have to change with it. The same goes
// for kPageLines and the 57 in PackManual.
constexpr int kMessages = 97;
constexpr size_t kWelcomeLines = 26;
constexpr size_t kQuickStartLines = 54;
constexpr size_t kSampleLines = 16;
constexpr size_t kPageLines = 57;
// The trailing blank belongs to the marker, and the decimal record count follows it directly.
// ImageLength looks for exactly this text, so a block written under a different marker is not
// recognised and stays in the executable.
constexpr const char* kMarker = "KESTRUNE HELPSTORE 1 ";
constexpr const char* kPageSeparator = "<<page>>";

// The few characters above ASCII that the texts may use, with their code
// page 437 bytes. Arrows are the PC glyphs of the low control codes.
struct Glyph {
  char32_t unicode;
  unsigned char cp437;
};
// A character without an entry makes ToCp437 refuse its line. The arrows map to bytes below 32,
// which the texts cannot hold directly because control characters are refused.
constexpr Glyph kGlyphs[] = {
    {U'\u00B7', 0xFA}, {U'\u2592', 0xB1}, {U'\u2591', 0xB0}, {U'\u2593', 0xB2},
    {U'\u2588', 0xDB}, {U'\u25A0', 0xFE}, {U'\u2550', 0xCD}, {U'\u2551', 0xBA},
    {U'\u2554', 0xC9}, {U'\u2557', 0xBB}, {U'\u255A', 0xC8}, {U'\u255D', 0xBC},
    {U'\u2560', 0xCC}, {U'\u2563', 0xB9}, {U'\u2566', 0xCB}, {U'\u2569', 0xCA},
    {U'\u256C', 0xCE}, {U'\u2564', 0xD1}, {U'\u2567', 0xCF}, {U'\u2500', 0xC4},
    {U'\u2502', 0xB3}, {U'\u250C', 0xDA}, {U'\u2510', 0xBF}, {U'\u2514', 0xC0},
    {U'\u2518', 0xD9}, {U'\u251C', 0xC3}, {U'\u2524', 0xB4}, {U'\u252C', 0xC2},
    {U'\u2534', 0xC1}, {U'\u253C', 0xC5}, {U'\u00E9', 0x82}, {U'\u00E8', 0x8A},
    {U'\u00E0', 0x85}, {U'\u00E7', 0x87}, {U'\u00FC', 0x81}, {U'\u00F6', 0x94},
    {U'\u00E4', 0x84}, {U'\u00F1', 0xA4}, {U'\u00A3', 0x9C}, {U'\u00B0', 0xF8},
    {U'\u00B1', 0xF1}, {U'\u00AB', 0xAE}, {U'\u00BB', 0xAF}, {U'\u2191', 0x18},
    {U'\u2193', 0x19}, {U'\u2192', 0x1A}, {U'\u2190', 0x1B}, {U'\u2195', 0x12},
    {U'\u25BA', 0x10}, {U'\u25C4', 0x11},
};

struct TextFile {
  std::string name;                // as shown in messages
  std::vector<std::string> lines;  // code page 437, not yet padded
};

// Only prints; the caller still has to return false or 1 to stop the run.
void Fail(const std::string& what) { std::fprintf(stderr, "helpstore_pack: %s\n", what.c_str()); }

// The line counts from 1, so callers pass a vector index as i + 1.
std::string Where(const std::string& file, size_t line) { return file + ":" + std::to_string(line) + ": "; }

// Decodes one UTF-8 line into code page 437; false with a message on a
// character the table does not hold or on malformed UTF-8.
bool ToCp437(const std::string& in, std::string& out, std::string& why) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      // ReadText removes the CR of a CR LF ending beforehand, so only a CR elsewhere in the line
      // is refused here.
      if (c < 32 || c == 127) {
        why = c == '\t' ? "tab character (use spaces)" : "control character " + std::to_string(c);
        return false;
      }
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The number of continuation bytes that the lead byte announces; -1 marks a continuation byte
    // (0x80 to 0xBF) standing where a character should start.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= in.size()) {
      why = "malformed UTF-8";
      return false;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // further bytes. For C3 A9 this gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9, which
    // the table turns into 0x82.
    char32_t u = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(in[i + k]);
      if ((n & 0xC0) != 0x80) {
        why = "malformed UTF-8";
        return false;
      }
      u = (u << 6) | (n & 0x3F);
    }
    bool found = false;
    for (const Glyph& g : kGlyphs) {
      if (g.unicode == u) {
        out += static_cast<char>(g.cp437);
        found = true;
        break;
      }
    }
    // A byte order mark at the start of a file ends up here too, as U+FEFF.
    if (!found) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
      why = std::string("character ") + hex + " has no place in the help texts' code page 437 table";
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Reads a UTF-8 text file as code page 437 lines (CR LF or LF endings).
bool ReadText(const std::filesystem::path& path, const std::string& shown, TextFile& tf) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(shown + ": cannot be read");
    return false;
  }
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tf.name = shown;
  tf.lines.clear();
  size_t start = 0;
  size_t lineNo = 0;
  // A newline at the very end adds no empty line: "a\nb\n" and "a\nb" both give two lines, which
  // matters to ExactCount.
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string raw = all.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    ++lineNo;
    std::string cp, why;
    if (!ToCp437(raw, cp, why)) {
      Fail(Where(shown, lineNo) + why);
      return false;
    }
    // Measured after conversion, so it counts screen columns and not UTF-8 bytes. Pad relies on
    // this limit.
    if (cp.size() > kWidth) {
      Fail(Where(shown, lineNo) + "line has " + std::to_string(cp.size()) + " columns; at most 80");
      return false;
    }
    tf.lines.push_back(cp);
    start = end + 1;
  }
  return true;
}

// Needs at most 80 characters: the subtraction is unsigned and would wrap round for a longer text.
std::string Pad(const std::string& s) { return s + std::string(kWidth - s.size(), ' '); }

// The welcome, quick start and sample records follow each other without a separator, so a wrong
// count would shift everything behind it.
bool ExactCount(const TextFile& tf, size_t want) {
  if (tf.lines.size() == want) return true;
  Fail(tf.name + ": " + std::to_string(tf.lines.size()) + " lines; exactly " + std::to_string(want) +
       " are needed");
  return false;
}

// messages.txt: "@N" and then exactly three text lines, N = 1..97 in order;
// blank lines may stand between messages.
bool PackMessages(const TextFile& tf, std::vector<std::string>& block) {
  // The number the next "@N" must carry; after the loop it is one more than the messages read.
  int expect = 1;
  size_t i = 0;
  while (i < tf.lines.size()) {
    const std::string& l = tf.lines[i];
    if (l.empty()) {
      ++i;
      continue;
    }
    if (expect > kMessages) {
      Fail(Where(tf.name, i + 1) + "more than 97 messages");
      return false;
    }
    if (l != "@" + std::to_string(expect)) {
      Fail(Where(tf.name, i + 1) + "expected \"@" + std::to_string(expect) + "\", found \"" + l + "\"");
      return false;
    }
    // The third text line sits at index i + 3, which must exist. Blank lines count as text here,
    // so a message may contain them.
    if (i + 3 >= tf.lines.size()) {
      Fail(Where(tf.name, i + 1) + "message " + std::to_string(expect) + " has fewer than 3 lines");
      return false;
    }
    for (size_t k = 1; k <= 3; ++k) {
      // A text line starting with "@" is taken for the next message's header, so no message text
      // can begin with that character.
      if (!tf.lines[i + k].empty() && tf.lines[i + k][0] == '@') {
        Fail(Where(tf.name, i + k + 1) + "message " + std::to_string(expect) + " has fewer than 3 lines");
        return false;
      }
      block.push_back(Pad(tf.lines[i + k]));
    }
    i += 4;
    while (i < tf.lines.size() && tf.lines[i].empty()) ++i;
    // Blank lines were skipped just above, so the line has a first character. Text after a gap
    // still counts as a fourth line of the same message.
    if (i < tf.lines.size() && tf.lines[i][0] != '@') {
      Fail(Where(tf.name, i + 1) + "message " + std::to_string(expect) + " has more than 3 lines");
      return false;
    }
    ++expect;
  }
  // Catches too few messages; too many are stopped inside the loop.
  if (expect != kMessages + 1) {
    Fail(tf.name + ": " + std::to_string(expect - 1) + " messages; exactly 97 are needed");
    return false;
  }
  return true;
}

// Accepts 00:00 to 23:59 with two digits on each side: "09:05" passes, "9:05" and "24:00" do not.
bool IsTime(const std::string& s) {
  if (s.size() != 5 || s[2] != ':') return false;
  for (int k : {0, 1, 3, 4})
    if (s[k] < '0' || s[k] > '9') return false;
  int h = (s[0] - '0') * 10 + (s[1] - '0');
  int m = (s[3] - '0') * 10 + (s[4] - '0');
  return h < 24 && m < 60;
}

// samples.txt: keys and remarks in columns 1-50, the expense as a number in
// 51-56 (or blanks), start "hh:mm" in 58-62 and stop "hh:mm" in 64-68.
bool CheckSamples(const TextFile& tf) {
  for (size_t i = 0; i < tf.lines.size(); ++i) {
    // Padding first lets the fixed columns below be cut out of a short line as well.
    std::string l = Pad(tf.lines[i]);
    std::string expense = l.substr(50, 6);
    size_t digits = 0, points = 0, first = expense.find_first_not_of(' ');
    // Runs from the first non-blank to the end of the field, so the number must be right aligned:
    // "  12.5" gives 3 digits and 1 point, while the blanks after "12.5  " are refused. An
    // all-blank field skips the loop and passes. Setting digits to 99 makes the check below fail
    // whatever follows.
    for (size_t k = first == std::string::npos ? 6 : first; k < 6; ++k) {
      if (expense[k] >= '0' && expense[k] <= '9') ++digits;
      else if (expense[k] == '.') ++points;
      else digits = 99;
    }
    if (digits > 6 || points > 1 || (first != std::string::npos && digits == 0)) {
      Fail(Where(tf.name, i + 1) + "columns 51-56 must hold a number or blanks");
      return false;
    }
    // Indexes are one less than the columns: 56 and 62 are the blanks before the two times, and
    // nothing may follow column 68.
    if (!IsTime(l.substr(57, 5)) || !IsTime(l.substr(63, 5)) || l[56] != ' ' || l[62] != ' ' ||
        l.find_first_not_of(' ', 68) != std::string::npos) {
      Fail(Where(tf.name, i + 1) + "start must be \"hh:mm\" in columns 58-62 and stop in 64-68");
      return false;
    }
  }
  return true;
}

// The text ends in column 76 however many digits the page number has: "* page 5" gets 68 blanks in
// front and "* page 12" gets 67.
std::string Footer(int page) {
  std::string f = "* page " + std::to_string(page);
  return Pad(std::string(76 - f.size(), ' ') + f);
}

// manual.txt: pages separated by a line "<<page>>"; each page gets its footer
// and a page-break record.
bool PackManual(const TextFile& tf, std::vector<std::string>& block) {
  std::vector<std::string> page;
  int pageNo = 1;
  size_t pageStart = 1;
  // Closes the collected page: checks its size, adds its records and starts the next number.
  // lineNo serves only the empty-page message, since a page that is too long is reported at its
  // first line.
  auto flush = [&](size_t lineNo) {
    if (page.empty()) {
      Fail(Where(tf.name, lineNo) + "page " + std::to_string(pageNo) + " is empty");
      return false;
    }
    if (page.size() > kPageLines) {
      Fail(Where(tf.name, pageStart) + "page " + std::to_string(pageNo) + " has " +
           std::to_string(page.size()) + " lines; at most 57");
      return false;
    }
    for (const std::string& l : page) block.push_back(Pad(l));
    block.push_back(Footer(pageNo));
    // The fill byte is above 128, so the record meets the page-break test described further down,
    // which text lines are kept from meeting.
    block.push_back(std::string(kWidth, static_cast<char>(0xEC)));
    page.clear();
    ++pageNo;
    return true;
  };
  for (size_t i = 0; i < tf.lines.size(); ++i) {
    const std::string& l = tf.lines[i];
    // The whole line must match; with a trailing blank it would be packed as ordinary text.
    if (l == kPageSeparator) {
      if (!flush(i + 1)) return false;
      // The separator is line i + 1 counted from 1, so the next page begins at i + 2.
      pageStart = i + 2;
      continue;
    }
    // The manual printer takes a line that begins above code 128 for a page
    // break and one holding "* page" for a footer.
    if (!l.empty() && static_cast<unsigned char>(l[0]) > 128) {
      Fail(Where(tf.name, i + 1) + "a line may not begin with a character above code 128 (indent it)");
      return false;
    }
    if (l.find("* page") != std::string::npos) {
      Fail(Where(tf.name, i + 1) + "\"* page\" is reserved for page footers");
      return false;
    }
    page.push_back(l);
  }
  // The last page has no separator after it. An empty file, or one ending in a separator, fails
  // here as an empty page.
  return flush(tf.lines.size());
}

// These lines bypass ReadText, so they must be plain ASCII of at most 80 characters.
const char* kPlaceholderManual[] = {
    "Kestrune manual",
    "",
    "The manual has not been written into this build yet.  Press F1 on any screen",
    "for the help message of the place you are at; Esc leaves this viewer.",
};

bool BuildBlock(const std::filesystem::path& dir, std::vector<std::string>& block) {
  TextFile messages, welcome, quick, samples, manual;
  auto shown = [&](const char* f) { return (dir / f).string(); };
  if (!ReadText(dir / "messages.txt", shown("messages.txt"), messages)) return false;
  if (!ReadText(dir / "welcome.txt", shown("welcome.txt"), welcome) || !ExactCount(welcome, kWelcomeLines))
    return false;
  if (!ReadText(dir / "quickstart.txt", shown("quickstart.txt"), quick) || !ExactCount(quick, kQuickStartLines))
    return false;
  if (!ReadText(dir / "samples.txt", shown("samples.txt"), samples) || !ExactCount(samples, kSampleLines) ||
      !CheckSamples(samples))
    return false;
  std::error_code ec;
  // The manual is the one text that may be absent. With the error code, a failed check does not
  // throw but counts as missing.
  if (std::filesystem::exists(dir / "manual.txt", ec)) {
    if (!ReadText(dir / "manual.txt", shown("manual.txt"), manual)) return false;
  } else {
    std::fprintf(stderr, "helpstore_pack: warning: %s is missing; packing a one-page placeholder manual\n",
                 shown("manual.txt").c_str());
    manual.name = shown("manual.txt");
    manual.lines.assign(std::begin(kPlaceholderManual), std::end(kPlaceholderManual));
  }

  // With the present counts the messages fill records 1 to 291, the dots 292, the welcome text 293
  // to 318, the quick start 319 to 372, the samples 373 to 388 and the second dots 389; the manual
  // starts at 390. Changing a count moves all that follows.
  block.assign(1, std::string());  // the marker, filled in last
  if (!PackMessages(messages, block)) return false;
  block.push_back(std::string(kWidth, '.'));
  for (const std::string& l : welcome.lines) block.push_back(Pad(l));
  for (const std::string& l : quick.lines) block.push_back(Pad(l));
  for (const std::string& l : samples.lines) block.push_back(Pad(l));
  block.push_back(std::string(kWidth, '.'));
  if (!PackManual(manual, block)) return false;
  // The count leaves out the marker itself, and ImageLength compares it on the same terms.
  block[0] = Pad(kMarker + std::to_string(block.size() - 1));
  return true;
}

bool ReadAll(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Length of the executable without a block appended earlier: the first
// marker, scanning back on 80-byte boundaries, whose count reaches exactly
// to the end of the file.
size_t ImageLength(const std::string& data) {
  // AppendBlock always leaves a multiple of 80 bytes, so a file of another length does not end in
  // a block.
  if (data.size() % kWidth != 0) return data.size();
  size_t total = data.size() / kWidth;
  const std::string marker = kMarker;
  // The test decrements r before the body uses it, so the unsigned index runs from total - 1 down
  // to 0 without wrapping.
  for (size_t r = total; r-- > 0;) {
    if (data.compare(r * kWidth, marker.size(), marker) != 0) continue;
    std::string rest = data.substr(r * kWidth + marker.size(), kWidth - marker.size());
    size_t end = rest.find(' ');
    std::string digits = rest.substr(0, end);
    // At most nine digits keep the sum below from overflowing, and only blanks may follow them.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        rest.find_first_not_of(' ', digits.size()) != std::string::npos)
      continue;
    size_t count = 0;
    for (char d : digits) count = count * 10 + static_cast<size_t>(d - '0');
    // In a file of 1000 records, a marker at record 600 must say 399; the length returned is then
    // 600 * 80 = 48000 bytes.
    if (count == total - r - 1) return r * kWidth;
  }
  return data.size();
}

std::string Join(const std::vector<std::string>& block) {
  std::string out;
  out.reserve(block.size() * kWidth);
  for (const std::string& r : block) out += r;
  return out;
}

// Writes bytes to path, replacing it or appended to it.
int WriteBytes(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test after it also catches an error that only shows on the
  // last write.
  out.close();
  if (!out) {
    Fail(path + ": cannot be written");
    return 1;
  }
  return 0;
}

int WriteBlock(const std::string& path, const std::vector<std::string>& block) {
  return WriteBytes(path, Join(block), std::ios::trunc);
}

int AppendBlock(const std::string& exe, const std::vector<std::string>& block) {
  std::string data;
  if (!ReadAll(exe, data)) {
    Fail(exe + ": cannot be read");
    return 1;
  }
  size_t image = ImageLength(data);
  std::error_code ec;
  // Cuts off the earlier block so that repeated runs replace it and do not stack up; without one,
  // the length stays as it was.
  std::filesystem::resize_file(exe, image, ec);
  if (ec) {
    Fail(exe + ": cannot be truncated: " + ec.message());
    return 1;
  }
  // Zero bytes bring the block to an 80-byte boundary, where ImageLength looks for it: an image of
  // 1000 bytes gets 40. Padding from an earlier run is still part of the image, so it is not added
  // twice.
  std::string tail(image % kWidth == 0 ? 0 : kWidth - image % kWidth, '\0');
  tail += Join(block);
  return WriteBytes(exe, tail, std::ios::app);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised only as the first argument.
  bool append = !args.empty() && args[0] == "--append";
  if (append) args.erase(args.begin());
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: helpstore_pack <textdir> <out.bin>\n"
                 "       helpstore_pack --append <textdir> <executable>\n");
    // Wrong usage exits with 2, a failed build or write with 1.
    return 2;
  }
  std::vector<std::string> block;
  if (!BuildBlock(args[0], block)) return 1;
  return append ? AppendBlock(args[1], block) : WriteBlock(args[1], block);
}
