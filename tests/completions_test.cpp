// The shell completions: each script loads without errors in its shell,
// names every long option of the usage text and every export format of the
// format table, and bash completes through its completion function: the
// options, the formats, the summary periods and the data files here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/kestrune.h"
#include "export/formats.h"
#include "support/fixture.h"

namespace {

const std::string kDir = std::string(KS_SOURCE_DIR) + "/completions/";

// Whether word stands in text as a word of its own.
bool HasWord(const std::string& text, const std::string& word) {
  auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    if ((at == 0 || !letter(text[at - 1])) && (at + word.size() >= text.size() || !letter(text[at + word.size()])))
      return true;
  return false;
}

bool Have(const std::string& shell) {
  return std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) == 0;
}

// What the command prints on standard output (its exit status in *status).
std::string Output(const std::string& command, int* status = nullptr) {
  const std::string file = testing::TempDir() + "/completion-" + std::to_string(getpid()) + ".out";
  const int rc = std::system((command + " >" + file + " 2>&1").c_str());
  if (status) *status = rc;
  return kstest::FileBytes(file);
}

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST(Completions, EachShellLoadsItsScript) {
  struct Case {
    const char* shell;
    const char* file;
  };
  for (Case c : {Case{"bash", "kestrune.bash"}, Case{"zsh", "_kestrune"}, Case{"fish", "kestrune.fish"}}) {
    if (!Have(c.shell)) continue;
    int status = 0;
    const std::string out = Output(std::string(c.shell) + " -n " + kDir + c.file, &status);
    EXPECT_EQ(status, 0) << c.shell << ": " << out;
  }
  // bash defines the function and binds it to the program.
  int status = 0;
  const std::string out = Output("bash -c 'source " + kDir + "kestrune.bash && complete -p kestrune'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("-F _kestrune"), std::string::npos) << out;
}

TEST(Completions, NameEveryLongOptionAndEveryExportFormat) {
  std::set<std::string> options;
  for (const std::string& line : ks::UsageText())
    for (size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
      const size_t end = line.find_first_of("[=, ):", at);
      const std::string opt = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (opt.size() >= 4) options.insert(opt);
    }
  ASSERT_GE(options.size(), 15u);
  // The usage text names every format too (a line cut at 80 columns would not).
  std::string usage;
  for (const std::string& line : ks::UsageText()) usage += line + "\n";
  for (const ks::RecordFormat& f : ks::RecordFormats())
    EXPECT_TRUE(HasWord(usage, std::string(f.name))) << "the usage text lacks " << f.name;
  for (const char* file : {"kestrune.bash", "_kestrune", "kestrune.fish"}) {
    const std::string script = kstest::FileBytes(kDir + file);
    ASSERT_FALSE(script.empty()) << file;
    const bool fish = std::string(file).find("fish") != std::string::npos;
    for (const std::string& opt : options) {
      const std::string written = fish ? "-l " + opt.substr(2) + " " : opt;
      EXPECT_NE(script.find(written), std::string::npos) << file << " lacks " << opt;
    }
    for (const ks::RecordFormat& f : ks::RecordFormats())
      EXPECT_TRUE(HasWord(script, std::string(f.name))) << file << " lacks " << f.name;
    for (const char* word : {"day", "week", "month", "auto", "always", "never", "stored"})
      EXPECT_TRUE(HasWord(script, word)) << file << " lacks " << word;
  }
}

// What bash's completion function offers for the word being completed.
std::string BashCompletes(const std::string& dir, const std::string& word) {
  return Output("cd " + dir + " && bash -c 'source " + kDir +
                "kestrune.bash; COMP_WORDS=(kestrune \"$0\"); COMP_CWORD=1; _kestrune; echo \"${COMPREPLY[*]}\"' '" +
                word + "'");
}

TEST(Completions, BashCompletesOptionsFormatsPeriodsAndDataFiles) {
  if (!Have("bash")) GTEST_SKIP() << "no bash";
  const std::string dir = testing::TempDir() + "/completions-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (const char* f : {"work.dat", "home.dat", "notes.txt"}) std::ofstream(dir + "/" + f) << "x";
  std::set<std::string> formats;
  for (const ks::RecordFormat& f : ks::RecordFormats()) formats.insert("--export=" + std::string(f.name));
  struct Case {
    std::string word;
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {"--exp", {"--export", "--export="}},
      {"--export=", formats},
      {"--export=j", {"--export=json"}},
      {"--summary=", {"--summary=day", "--summary=week", "--summary=month"}},
      {"--color=n", {"--color=never"}},
      {"--ke", {"--key1=", "--key2=", "--key3="}},
      {"", {"home", "work"}},
      {"w", {"work"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(BashCompletes(dir, c.word)), c.offered) << "'" << c.word << "'";
  std::filesystem::remove_all(dir);
}

}  // namespace
