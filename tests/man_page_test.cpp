// The installed man page keeps up with the usage text and the README: every
// switch, variable, file and exit status they name is in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kestrune.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

// First cells of the rows of the README table under heading.
std::vector<std::string> TableKeys(const std::string& readme, const std::string& heading) {
  std::vector<std::string> keys;
  // The newlines on both sides make the heading match a whole line, so "Files" is not found inside
  // a longer title. With no such heading the list comes back empty, and the counts and checks in
  // the test below then fail.
  size_t at = readme.find("\n## " + heading + "\n");
  if (at == std::string::npos) return keys;
  // Starting one past the section's own heading keeps the search from finding that again. The last
  // section has no follower and runs to the end of the text.
  size_t end = readme.find("\n## ", at + 1);
  std::string section = readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // A row is a line that starts with a bar; its first cell lies between that bar and the next.
  // From "| KSK1 | text |" the cut is " KSK1 ", trimmed below to "KSK1".
  for (size_t line = section.find("\n|"); line != std::string::npos; line = section.find("\n|", line + 1)) {
    size_t cell = section.find('|', line + 2);
    std::string key = section.substr(line + 2, cell - line - 2);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!key.empty() && key.front() == ' ') key.erase(0, 1);
    // Leaves out the dashes under the table head and the head row itself, known by its first cell.
    // A table whose first column has another title needs that title added here.
    if (key.empty() || key[0] == '-' || key == "Variable" || key == "File" || key == "Status") continue;
    keys.push_back(key);
  }
  return keys;
}

// The names in a cell: "KSK1, KSK2, KSK3" and "KESTRUNE_LPT1 .. KESTRUNE_LPT5"
// name each one they list.
std::vector<std::string> Names(const std::string& key) {
  std::vector<std::string> names;
  std::string word;
  // The added blank ends the last word, which would otherwise not be stored.
  for (char c : key + " ") {
    if (c == ' ' || c == ',') {
      // Of a range only the two ends are returned: the dots are dropped and the names between them
      // are not made up.
      if (!word.empty() && word != "..") names.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return names;
}

// The man page's text with its font changes taken out.
std::string ManText() {
  std::string page = kstest::FileBytes(std::string(KS_SOURCE_DIR) + "/help/kestrune.1");
  std::string plain;
  for (size_t i = 0; i < page.size(); ++i) {
    // A font change is three characters, such as \fB: two are stepped over here and the third by
    // the loop's own increment.
    if (page[i] == '\\' && i + 2 < page.size() && page[i + 1] == 'f') {
      ++i;
      ++i;
      continue;
    }
    // Drops only the backslash, so "\-\-export" reads "--export" and can be compared with the
    // usage text.
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    plain += page[i];
  }
  return plain;
}

// The check runs one way, from the usage text and README to the page; an extra entry in the page
// goes unnoticed here.
TEST(ManPage, NamesEverySwitchVariableFileAndExitStatus) {
  std::string man = ManText();
  std::string readme = kstest::FileBytes(std::string(KS_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());
  EXPECT_NE(man.find(".TH KESTRUNE 1 "), std::string::npos);
  EXPECT_NE(man.find(std::string("kestrune ") + ks::kVersion), std::string::npos) << "the page names another version";

  int switches = 0;
  for (const std::string& line : ks::UsageText()) {
    if (line.size() < 4 || line.compare(0, 3, "  /") != 0) continue;
    std::string sw = line.substr(2, 2);
    ++switches;
    EXPECT_NE(man.find("\n.B " + sw + "\n"), std::string::npos) << sw << " has no entry";
  }
  // An exact count, so a changed usage layout cannot leave the loop with nothing to check. Adding
  // or removing a switch means changing it.
  EXPECT_EQ(switches, 11);

  // Every long option of the usage text has an entry of its own.
  int longOptions = 0;
  for (const std::string& line : ks::UsageText()) {
    for (size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
      // The name stops at the first of these characters: "--export=json" gives "--export".
      size_t end = line.find_first_of("[=, ):", at);
      std::string opt = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (opt.size() < 4) continue;
      ++longOptions;
      bool entry = false;
      // Only the start of the entry is compared, since an argument may follow the name on the same
      // line.
      for (const char* macro : {"\n.B ", "\n.BR ", "\n.BI "}) entry = entry || man.find(macro + opt) != std::string::npos;
      EXPECT_TRUE(entry) << opt << " has no entry";
    }
  }
  // Counts mentions, so an option named twice counts twice.
  EXPECT_GE(longOptions, 9);

  int listed = 0;
  for (const char* heading : {"Environment variables", "Files"}) {
    for (const std::string& key : TableKeys(readme, heading)) {
      for (const std::string& name : Names(key)) {
        ++listed;
        EXPECT_NE(man.find(name), std::string::npos) << name << " (README: " << heading << ")";
      }
    }
  }
  EXPECT_GE(listed, 12);
  std::vector<std::string> statuses = TableKeys(readme, "Exit status");
  EXPECT_FALSE(statuses.empty());
  for (const std::string& s : statuses) EXPECT_NE(man.find("\n.B " + s + "\n"), std::string::npos) << "status " << s;
}

// The entries of the SETTINGS section as the settings table gives them:
// every setting with an option row, by its label, with its values and what
// a new file holds.
std::string SettingsEntries() {
  kstest::World w;
  w.Defaults("name");
  w.st.baseName = "name";
  std::string out;
  std::vector<std::string> seen;
  for (const ks::SettingRow& r : ks::SettingsTable()) {
    if (r.label[0] == '\0') continue;
    std::string values, fresh;
    switch (r.kind) {
      case ks::SettingKind::kList: {
        // This entry has fixed wording and leaves the switch before the list is built.
        if (r.list == ks::listid::kGrouping) {
          values = "Chronological, or a key field by its heading";
          fresh = "Chronological";
          break;
        }
        const auto list = ks::OptionList(w.st, r.list);
        for (const ks::ListEntry& e : list) values += (values.empty() ? "" : ", ") + e.label;
        fresh = list[static_cast<size_t>(ks::FindEntry(list, static_cast<uint8_t>(r.value)))].label;
        break;
      }
      case ks::SettingKind::kNumber:
        values = std::to_string(r.min) + " to " + std::to_string(r.max);
        if (r.step != 1) values += ", in steps of " + std::to_string(r.step);
        // With a step other than 1 the table holds the number of steps: a value of 10 with step 5
        // is written as 50.
        fresh = std::to_string(r.step == 1 ? r.value : r.value * r.step);  // a count kept / step
        break;
      // A text setting leaves fresh empty, as a key does, so no "A new file" line is written for
      // it.
      case ks::SettingKind::kText:
        values = "up to " + std::to_string(r.bytes) + " characters";
        break;
      default:
        values = "a key, chosen by pressing it";
        break;
    }
    out += ".TP\n.B " + std::string(r.label) + "\n" + values + ".";
    if (!fresh.empty()) out += "\nA new file: " + fresh + ".";
    out += "\n";
  }
  return out;
}

// Compares the raw page, not ManText(), so wording, row order and line breaks must all match the
// table. On a missing section the failure message prints the text to put in.
TEST(ManPage, SettingsSectionListsTheSettingsTable) {
  const std::string page = kstest::FileBytes(std::string(KS_SOURCE_DIR) + "/help/kestrune.1");
  size_t at = page.find("\n.SH SETTINGS\n");
  ASSERT_NE(at, std::string::npos) << "no SETTINGS section; it would read:\n" << SettingsEntries();
  size_t first = page.find("\n.TP\n", at);
  size_t end = page.find("\n.SH ", at + 1);
  // Fails when the section has no entry, because the .TP found would then belong to a later
  // section or be npos.
  ASSERT_LT(first, end);
  // Skips the newline before the first .TP and keeps the one before the next .SH, which ends the
  // last entry.
  EXPECT_EQ(page.substr(first + 1, end - first), SettingsEntries());
}

}  // namespace

