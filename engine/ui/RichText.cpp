/*
 * Turns a string with style tags into lines of styled spans in two steps. FindTags scans the text
 * once and marks the tags that pair up, then ParseRichText walks those pairs with a stack of
 * styles and hands the text between them to a Builder, which breaks it at newlines and joins
 * neighbours of equal style. The second step relies on the pairs being nested: an opening tag
 * pushes one style and its partner pops it, so the base style stays at the bottom.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/text/NumberText.h"

namespace engine {

namespace {

enum class TagKind { Bold, Color, Size };

struct Tag {
  std::size_t begin = 0;  // offset of '<'
  std::size_t end = 0;    // one past '>'
  TagKind kind = TagKind::Bold;
  bool closing = false;
  Color color;
  float size = 0;
  bool matched = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two hex digits per channel: "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0, and
// alpha keeps its preset 1. The length check holds the loop to three or four rounds, so ch is not
// overrun.
std::optional<Color> ParseHexColor(std::string_view s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; 1 + 2 * i < s.size(); ++i) {
    const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::optional<float> ParseSize(std::string_view s) {
  float v = 0;
  if (!ParseNumber(s, v) || v <= 0) return std::nullopt;
  return v;
}

// The tag whose text is inner (between '<' and '>'), if it is one we know.
std::optional<Tag> ParseTag(std::string_view inner) {
  Tag t;
  if (!inner.empty() && inner[0] == '/') {
    t.closing = true;
    inner.remove_prefix(1);
    if (inner == "b")
      t.kind = TagKind::Bold;
    else if (inner == "color")
      t.kind = TagKind::Color;
    else if (inner == "size")
      t.kind = TagKind::Size;
    else
      return std::nullopt;
    return t;
  }
  if (inner == "b") {
    t.kind = TagKind::Bold;
    return t;
  }
  if (inner.starts_with("color=")) {
    auto c = ParseHexColor(inner.substr(6));
    if (!c) return std::nullopt;
    t.kind = TagKind::Color;
    t.color = *c;
    return t;
  }
  if (inner.starts_with("size=")) {
    auto s = ParseSize(inner.substr(5));
    if (!s) return std::nullopt;
    t.kind = TagKind::Size;
    t.size = *s;
    return t;
  }
  return std::nullopt;
}

// Every well-formed tag in order, each flagged when it has a partner. A closing
// tag pairs with the innermost open tag of its kind; open tags between the two
// never close and stay text, which keeps the pairs properly nested.
std::vector<Tag> FindTags(std::string_view text) {
  std::vector<Tag> tags;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    const std::size_t close = text.find('>', i + 1);
    // With no '>' left, no later '<' can end either.
    if (close == std::string_view::npos) break;
    // A '<' inside the candidate means this '<' is literal; retry from the inner one.
    const std::size_t inner = text.find('<', i + 1);
    if (inner < close) continue;
    auto tag = ParseTag(text.substr(i + 1, close - i - 1));
    if (!tag) continue;
    tag->begin = i;
    tag->end = close + 1;
    tags.push_back(*tag);
    if (!tag->closing) {
      // An index, not a pointer, because tags may move its storage as it grows.
      open.push_back(tags.size() - 1);
    } else {
      auto partner = std::find_if(open.rbegin(), open.rend(),
                                  [&](std::size_t k) { return tags[k].kind == tag->kind; });
      if (partner != open.rend()) {
        tags[*partner].matched = true;
        tags.back().matched = true;
        // Drops the partner and whatever opened after it. For b, size, /b, /size in that order,
        // the /b also drops size, so /size finds no partner and both size tags stay text.
        open.erase(std::prev(partner.base()), open.end());
      }
    }
    i = close;
  }
  return tags;
}

class Builder {
 public:
  void Append(std::string_view s, const TextStyle& style) {
    // A trailing newline leaves an empty last line: "a\n" gives two lines, the second without
    // spans.
    while (!s.empty()) {
      const std::size_t nl = s.find('\n');
      AppendToLine(s.substr(0, nl), style);
      if (nl == std::string_view::npos) break;
      lines_.emplace_back();
      s.remove_prefix(nl + 1);
    }
  }
  // Takes away the line that AppendToLine writes to, so nothing may be appended afterwards.
  std::vector<TextLine> Take() { return std::move(lines_); }

 private:
  void AppendToLine(std::string_view s, const TextStyle& style) {
    if (s.empty()) return;
    TextLine& line = lines_.back();
    // With a bold base, a bold tag changes nothing and its text joins the span before it.
    if (!line.empty() && line.back().style == style)
      line.back().text.append(s);
    else
      line.push_back({std::string(s), style});
  }
  // Starts with one line, so back() is valid and an empty text gives one empty line.
  std::vector<TextLine> lines_{1};
};

}  // namespace

std::vector<TextLine> ParseRichText(std::string_view text, const TextStyle& base, bool rich) {
  Builder out;
  if (!rich) {
    out.Append(text, base);
    return out.Take();
  }
  std::vector<TextStyle> stack{base};
  std::size_t at = 0;
  for (const Tag& tag : FindTags(text)) {
    if (!tag.matched) continue;  // stays in the text
    out.Append(text.substr(at, tag.begin - at), stack.back());
    at = tag.end;
    if (tag.closing) {
      stack.pop_back();
      continue;
    }
    TextStyle s = stack.back();
    switch (tag.kind) {
      case TagKind::Bold:
        s.bold = true;
        break;
      case TagKind::Color:
        // The factor is the base alpha, not that of an enclosing colour tag, so nested colours do
        // not fade each other: tag alpha 0.5 on base 0.5 gives 0.25 at any depth.
        s.color = {tag.color.r, tag.color.g, tag.color.b, tag.color.a * base.color.a};
        break;
      case TagKind::Size:
        s.size = tag.size;
        break;
    }
    stack.push_back(s);
  }
  out.Append(text.substr(at), stack.back());
  return out.Take();
}

}  // namespace engine
