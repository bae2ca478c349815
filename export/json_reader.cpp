// A small JSON reader for the files --import takes: objects, arrays,
// strings (kept in UTF-8), numbers, true, false and null.
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "export/formats.h"
#include "platform/cp437.h"

namespace ks {

namespace {

// A recursive-descent reader over one string_view: Value() picks the kind from the next character,
// then hands over to String(), Number() or Literal(), or calls itself for members and items. They
// share the cursor at, which only moves forward, and the first failure stays in error while false
// travels up through the callers. ParseJson() builds one whole tree; ParseJsonArray() walks the
// outer brackets itself, so that each item can be handed out and dropped before the next is read.
constexpr int kMaxDepth = 64;

struct JsonParser {
  std::string_view text;
  size_t at = 0;
  std::string error;
  size_t values = 0;  // read so far, and how many may be
  size_t maxValues = SIZE_MAX;

  // Keeps the first reason only, and returns false so that a caller can fail and return in one
  // statement.
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
  void Blanks() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  }
  // What follows the word is not looked at: "truex" passes here and is refused by the caller,
  // which then finds no comma, bracket or end.
  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return Fail("unexpected text");
    at += word.size();
    return true;
  }
  // The length is checked once up front, so the four reads stay inside the text; "00e9" gives 233.
  bool Hex4(unsigned long& v) {
    if (at + 4 > text.size()) return Fail("a broken \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text[at++];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return Fail("a broken \\u escape");
      v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return true;
  }
  // Expects at on the opening quote and appends to out, so callers pass an empty string.
  bool String(std::string& out) {
    ++at;  // the opening quote
    while (at < text.size()) {
      char c = text[at++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 32) return Fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= text.size()) break;
      char e = text[at++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long v = 0;
          if (!Hex4(v)) return false;
          if (v >= 0xD800 && v < 0xDC00 && text.substr(at, 2) == "\\u") {
            at += 2;
            unsigned long lo = 0;
            if (!Hex4(lo)) return false;
            if (lo >= 0xDC00 && lo < 0xE000) v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
            else v = '?';
          } else if (v >= 0xD800 && v < 0xE000) {
            // A low half with no high half before it, or a high half with no escape after it,
            // stands for no character.
            v = '?';
          }
          AppendUtf8(out, static_cast<char32_t>(v));
          break;
        }
        default: return Fail("an unknown escape in a string");
      }
    }
    return Fail("a string without its closing quote");
  }
  bool Number(double& v) {
    size_t from = at;
    if (at < text.size() && text[at] == '-') ++at;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                                text[at] == 'e' || text[at] == 'E' || text[at] == '+' || text[at] == '-'))
      ++at;
    // strtod needs a terminating zero, which a view into the text does not have.
    std::string n(text.substr(from, at - from));
    char* end = nullptr;
    v = std::strtod(n.c_str(), &end);
    // The run above is taken greedily, so "1-2" is caught by strtod stopping early. An empty run
    // needs its own test, as end then equals the start. An overflow such as 1e999 passes as
    // infinity; the importer's expense check refuses it.
    if (n.empty() || end != n.c_str() + n.size()) return Fail("a broken number");
    return true;
  }
  // Expects a fresh v, since it appends to text, items and members; after false, v may be partly
  // filled.
  bool Value(JsonValue& v, int depth) {
    // Each level is a nested call, so the limit bounds the stack: depth 64 is read, 65 is refused.
    if (depth > kMaxDepth) return Fail("nesting too deep");
    // Containers count as well as their contents, member names do not: [1,2,3] is four values.
    if (++values > maxValues) return Fail("more than " + std::to_string(maxValues) + " values in one item");
    Blanks();
    if (at >= text.size()) return Fail("the text ends too early");
    char c = text[at];
    if (c == '"') {
      v.kind = JsonValue::kString;
      return String(v.text);
    }
    if (c == '{') {
      v.kind = JsonValue::kObject;
      ++at;
      Blanks();
      if (at < text.size() && text[at] == '}') {
        ++at;
        return true;
      }
      for (;;) {
        Blanks();
        // Also reached after a comma, so {"a":1,} is refused here.
        if (at >= text.size() || text[at] != '"') return Fail("a member without a quoted name");
        std::string name;
        if (!String(name)) return false;
        Blanks();
        if (at >= text.size() || text[at] != ':') return Fail("a member without \":\"");
        ++at;
        JsonValue member;
        if (!Value(member, depth + 1)) return false;
        v.members.push_back(JsonMember{std::move(name), std::move(member)});
        Blanks();
        if (at < text.size() && text[at] == ',') {
          ++at;
          continue;
        }
        if (at < text.size() && text[at] == '}') {
          ++at;
          return true;
        }
        return Fail("an object without its closing \"}\"");
      }
    }
    if (c == '[') {
      v.kind = JsonValue::kArray;
      ++at;
      Blanks();
      if (at < text.size() && text[at] == ']') {
        ++at;
        return true;
      }
      for (;;) {
        JsonValue item;
        if (!Value(item, depth + 1)) return false;
        v.items.push_back(std::move(item));
        Blanks();
        if (at < text.size() && text[at] == ',') {
          ++at;
          continue;
        }
        if (at < text.size() && text[at] == ']') {
          ++at;
          return true;
        }
        return Fail("an array without its closing \"]\"");
      }
    }
    if (c == 't') {
      v.kind = JsonValue::kBool;
      v.truth = true;
      return Literal("true");
    }
    if (c == 'f') {
      v.kind = JsonValue::kBool;
      return Literal("false");
    }
    if (c == 'n') {
      v.kind = JsonValue::kNull;
      return Literal("null");
    }
    // Any other character lands here too and fails as a number with no digits.
    v.kind = JsonValue::kNumber;
    return Number(v.number);
  }
};

}  // namespace

const JsonValue* JsonValue::Member(std::string_view name) const {
  // Members keep the file's order and duplicates, so the first of two equal names wins. A value
  // that is no object has no members and gives nullptr.
  for (const JsonMember& m : members)
    if (m.name == name) return &m.value;
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
  JsonParser p;
  p.text = text;
  out = JsonValue();
  bool ok = p.Value(out, 0);
  if (ok) {
    p.Blanks();
    if (p.at != text.size()) ok = p.Fail("text after the end");
  }
  // at counts from 0, the message from 1.
  if (!ok) error = p.error + " (at byte " + std::to_string(p.at + 1) + ")";
  return ok;
}

// Items before a syntax error have already gone to each() when false is returned, so the caller
// must be ready to discard them.
bool ParseJsonArray(std::string_view text, size_t maxValues, const std::function<bool(const JsonValue&)>& each,
                    std::string& error) {
  JsonParser p;
  p.text = text;
  p.maxValues = maxValues;
  auto failed = [&] {
    error = p.error + " (at byte " + std::to_string(p.at + 1) + ")";
    return false;
  };
  p.Blanks();
  if (p.at >= text.size() || text[p.at] != '[') return p.Fail("no JSON array"), failed();
  ++p.at;
  p.Blanks();
  if (p.at < text.size() && text[p.at] == ']') {
    ++p.at;
  } else {
    for (;;) {
      JsonValue item;
      // Restarting the count makes maxValues a limit per item, not for the whole file.
      p.values = 0;
      // Depth 1, as the outer array is level 0, which gives the same nesting limit as ParseJson().
      if (!p.Value(item, 1)) return failed();
      if (!each(item)) return true;
      p.Blanks();
      if (p.at < text.size() && text[p.at] == ',') {
        ++p.at;
        continue;
      }
      if (p.at < text.size() && text[p.at] == ']') {
        ++p.at;
        break;
      }
      p.Fail("an array without its closing \"]\"");
      return failed();
    }
  }
  p.Blanks();
  if (p.at != text.size()) return p.Fail("text after the end"), failed();
  return true;
}

}  // namespace ks
