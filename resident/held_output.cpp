// The output held while the program is up, and the queries taken out of it.
#include "resident/held_output.h"

#include <malloc.h>

#include <cstring>

namespace ks {

void HeldOutput::Add(const char* data, size_t n) {
  if (overflow) return;
  if (bytes.size() + n > kLimit) {
    Clear();
    overflow = true;
    return;
  }
  bytes.append(data, n);
}

void HeldOutput::Clear() {
  bool large = bytes.capacity() > 64 * 1024;
  std::string().swap(bytes);
  overflow = false;
  if (large) malloc_trim(0);
}

std::string HeldOutput::TakeForTerminal() {
  std::string out = WithoutQueries(bytes);
  Clear();
  return out;
}

namespace {

// A control sequence CSI [private] params [intermediates] final that asks
// the terminal for an answer.
bool CsiAsks(char priv, std::string_view params, std::string_view inter, char final) {
  if (inter.empty()) {
    if (priv == 0 && final == 't') {                       // the window's reports, not its moves
      long op = 0;
      for (char c : params.substr(0, params.find(';'))) op = op * 10 + (c - '0');
      return op == 11 || op == 13 || op == 14 || op == 15 || op == 16 || op == 18 || op == 19 || op == 20 || op == 21;
    }
    if (final == 'c' || final == 'n') return true;         // device attributes, status and cursor reports
    if (priv == '>' && final == 'q') return true;          // terminal name and version
    return priv == '?' && final == 'u';                    // keyboard protocol flags
  }
  if (inter == "$" && final == 'p') return true;           // mode reports
  if (priv == 0 && inter == "*" && final == 'y') return true;  // checksum reports
  return false;
}

}  // namespace

std::string WithoutQueries(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const void* esc = std::memchr(s.data() + i, 0x1b, s.size() - i);
    size_t at = esc ? static_cast<size_t>(static_cast<const char*>(esc) - s.data()) : s.size();
    out.append(s, i, at - i);
    if (at >= s.size()) break;
    if (at + 1 >= s.size()) {
      out.append(s, at, std::string_view::npos);
      break;
    }
    char kind = s[at + 1];
    size_t end = at + 2;  // just past the sequence
    bool asks = false;
    if (kind == '[') {
      char priv = 0;
      if (end < s.size() && s[end] >= 0x3c && s[end] <= 0x3f) priv = s[end++];
      size_t paramsFrom = end;
      while (end < s.size() && s[end] >= 0x30 && s[end] <= 0x3f) ++end;
      std::string_view params = s.substr(paramsFrom, end - paramsFrom);
      size_t interFrom = end;
      while (end < s.size() && s[end] >= 0x20 && s[end] <= 0x2f) ++end;
      if (end >= s.size()) {  // cut off: kept as it came
        out.append(s, at, std::string_view::npos);
        break;
      }
      char final = s[end++];
      asks = CsiAsks(priv, params, s.substr(interFrom, end - 1 - interFrom), final);
    } else if (kind == ']' || kind == 'P') {
      // A string up to BEL (OSC) or ST.
      size_t body = end;
      while (end < s.size() && !(kind == ']' && s[end] == 0x07) && !(s[end] == 0x1b && end + 1 < s.size() && s[end + 1] == '\\'))
        ++end;
      std::string_view text = s.substr(body, end - body);
      if (end < s.size()) end += s[end] == 0x07 ? 1 : 2;
      if (kind == ']') asks = text.find(";?") != std::string_view::npos || text == "?";
      else asks = text.rfind("$q", 0) == 0 || text.rfind("+q", 0) == 0;
    } else if (kind == 'Z') {
      asks = true;  // identify
    }
    if (!asks) out.append(s, at, end - at);
    i = end;
  }
  return out;
}

}  // namespace ks
